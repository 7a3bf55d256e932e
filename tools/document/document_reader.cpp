// Opening a document with MuPDF, choosing each page's place on the device and
// running its pages into the call device.
#include "tools/document/document_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tools/document/call_device.h"

namespace document {

namespace {

// A MuPDF context with the document handlers, and an open document.
struct OpenDocument {
  fz_context* ctx = nullptr;
  fz_document* doc = nullptr;
  int pages = 0;
  std::string error;
  std::string lastMessage;

  explicit OpenDocument(const std::string& path) {
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
      error = "cannot start the document reader";
      return;
    }
    // MuPDF's own messages are kept, not printed: the reader reports in its words.
    fz_set_error_callback(ctx, KeepMessage, &lastMessage);
    fz_set_warning_callback(ctx, KeepMessage, &lastMessage);
    if (!Open(path.c_str())) {
      error = path + ": not a document that can be read (PDF or SVG)";
      if (!lastMessage.empty()) error += ": " + lastMessage;
    }
  }
  static void KeepMessage(void* user, const char* message) {
    *static_cast<std::string*>(user) = message;
  }
  ~OpenDocument() {
    if (ctx == nullptr) return;
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
  }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;

  bool Open(const char* path) {
    fz_document* d = nullptr;
    int n = 0;
    fz_var(d);
    fz_var(n);
    fz_try(ctx) {
      fz_register_document_handlers(ctx);
      d = fz_open_document(ctx, path);
      n = fz_count_pages(ctx, d);
    }
    fz_catch(ctx) {
      fz_drop_document(ctx, d);
      return false;
    }
    doc = d;
    pages = n;
    return true;
  }

  bool Bounds(int index, fz_rect& box) {
    fz_page* page = nullptr;
    fz_var(page);
    bool ok = true;
    fz_var(ok);
    fz_try(ctx) {
      page = fz_load_page(ctx, doc, index);
      box = fz_bound_page(ctx, page);
    }
    fz_always(ctx) { fz_drop_page(ctx, page); }
    fz_catch(ctx) { ok = false; }
    return ok;
  }

  // Runs page `index` through `dev` with `ctm`. False when the page cannot be
  // read; what was drawn before the failure stays with the device.
  bool Run(int index, fz_device* dev, fz_matrix ctm) {
    fz_page* page = nullptr;
    fz_var(page);
    bool ok = true;
    fz_var(ok);
    fz_try(ctx) {
      page = fz_load_page(ctx, doc, index);
      fz_run_page(ctx, page, dev, ctm, nullptr);
      fz_close_device(ctx, dev);
    }
    fz_always(ctx) { fz_drop_page(ctx, page); }
    fz_catch(ctx) { ok = false; }
    return ok;
  }
};

// Whether a page of pw x ph points goes on the printable area a quarter turned:
// when it fits (or, scaled to fit, comes out larger) only that way.
bool Turned(double pw, double ph, const Layout& layout) {
  if (pw <= 0 || ph <= 0 || pw == ph) return false;
  const double w = layout.width;
  const double h = layout.height;
  if (layout.fit) return std::min(w / ph, h / pw) > std::min(w / pw, h / ph);
  const double s = layout.dpi / 72.0;
  const bool fits = pw * s <= w && ph * s <= h;
  const bool fitsTurned = ph * s <= w && pw * s <= h;
  if (fits || fitsTurned) return !fits;
  // Fitting neither way, the page keeps the most of itself lying as the paper does.
  return (pw > ph) != (w > h);
}

// The page's transform: points to device pixels at the layout's resolution (or
// scaled onto the printable area), turned to lie as the printable area does, on
// the sheet where the page is the sheet's size, else at the printable area's top
// left corner or centred.
fz_matrix PageTransform(const fz_rect& box, const Layout& layout) {
  double pw = box.x1 - box.x0;
  double ph = box.y1 - box.y0;
  const bool turn = layout.turnToFit && Turned(pw, ph, layout);
  fz_matrix m = fz_translate(-box.x0, -box.y0);
  if (turn) {
    // A quarter turn clockwise: the page's left edge becomes the top.
    m = fz_concat(m, fz_make_matrix(0, 1, -1, 0, static_cast<float>(ph), 0));
    std::swap(pw, ph);
  }
  double scale = layout.dpi / 72.0;
  if (layout.fit && pw > 0 && ph > 0) scale = std::min(layout.width / pw, layout.height / ph);
  double dx = 0;
  double dy = 0;
  const bool sheet = !layout.fit && layout.paperWidth > 0 && layout.paperHeight > 0 &&
                     std::fabs(pw * scale - layout.paperWidth) <= layout.paperWidth * 0.02 &&
                     std::fabs(ph * scale - layout.paperHeight) <= layout.paperHeight * 0.02;
  if (sheet) {
    dx = -layout.offsetX;
    dy = -layout.offsetY;
  } else if (layout.centre || layout.fit) {
    dx = (layout.width - pw * scale) / 2;
    dy = (layout.height - ph * scale) / 2;
  }
  m = fz_concat(m, fz_scale(static_cast<float>(scale), static_cast<float>(scale)));
  return fz_concat(m, fz_translate(static_cast<float>(dx), static_cast<float>(dy)));
}

bool ReadNumber(const std::string& text, std::size_t& at, int& value) {
  const char* begin = text.data() + at;
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  if (ec != std::errc() || end == begin) return false;
  at += static_cast<std::size_t>(end - begin);
  return true;
}

}  // namespace

bool ParsePageList(const std::string& text, int count, std::vector<int>& pages,
                   std::string& error) {
  pages.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    int first = 0;
    if (!ReadNumber(text, at, first)) {
      error = "page list \"" + text + "\": a page number was expected at position " +
              std::to_string(at + 1);
      return false;
    }
    int last = first;
    if (at < text.size() && text[at] == '-') {
      ++at;
      last = count;
      if (at < text.size() && text[at] != ',' && !ReadNumber(text, at, last)) {
        error = "page list \"" + text + "\": a page number was expected after \"-\"";
        return false;
      }
    }
    if (first < 1 || last > count || first > last) {
      error = "page list \"" + text + "\": the document has pages 1 to " + std::to_string(count);
      return false;
    }
    for (int p = first; p <= last; ++p) pages.push_back(p);
    if (at < text.size()) {
      if (text[at] != ',') {
        error = "page list \"" + text + "\": unexpected \"" + text[at] + "\"";
        return false;
      }
      ++at;
    }
  }
  if (pages.empty()) {
    error = "page list is empty";
    return false;
  }
  return true;
}

bool ReadPageSizes(const std::string& path, std::vector<PageSize>& sizes, std::string& error) {
  OpenDocument d(path);
  if (!d.error.empty()) {
    error = d.error;
    return false;
  }
  sizes.clear();
  for (int i = 0; i < d.pages; ++i) {
    fz_rect box;
    if (!d.Bounds(i, box)) {
      error = path + ": page " + std::to_string(i + 1) + " cannot be read";
      return false;
    }
    sizes.push_back({box.x1 - box.x0, box.y1 - box.y0});
  }
  return true;
}

ReadResult ReadDocument(const std::string& path, const ReadOptions& options, jobscript::Job& job) {
  ReadResult result;
  OpenDocument d(path);
  if (!d.error.empty()) {
    result.error = d.error;
    return result;
  }
  result.pageCount = d.pages;
  std::vector<int> pages = options.pages;
  if (pages.empty()) {
    for (int p = 1; p <= d.pages; ++p) pages.push_back(p);
  }
  jobscript::JobCall start;
  start.kind = jobscript::CallKind::kStartDocument;
  job.calls.push_back(start);
  for (int p : pages) {
    if (p < 1 || p > d.pages) {
      result.error = path + ": there is no page " + std::to_string(p);
      return result;
    }
    fz_rect box;
    if (!d.Bounds(p - 1, box)) {
      result.error = path + ": page " + std::to_string(p) + " cannot be read";
      return result;
    }
    jobscript::JobCall call;
    call.kind = jobscript::CallKind::kStartPage;
    call.origin.line = p;
    job.calls.push_back(call);
    ++job.pages;
    fz_device* dev = NewCallDevice(d.ctx, job, options.layout.width, options.layout.height, p);
    const bool ran = d.Run(p - 1, dev, PageTransform(box, options.layout));
    fz_drop_device(d.ctx, dev);
    if (!ran) {
      result.error = path + ": page " + std::to_string(p) + " cannot be read whole";
      return result;
    }
    call.kind = jobscript::CallKind::kEndPage;
    job.calls.push_back(call);
  }
  jobscript::JobCall end;
  end.kind = jobscript::CallKind::kEndDocument;
  job.calls.push_back(end);
  result.ok = true;
  return result;
}

}  // namespace document
