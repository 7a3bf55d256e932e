// PDF and SVG documents as print jobs: a page is printed at its own size
// (1:1, as engineers expect of a drawing) on the driver paper of that size when
// there is one, turned as the page is, or scaled onto the paper with --fit.
#include "tools/qx/document_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/engine/device_context.h"
#include "platform/platform.h"
#include "settings/paper_tables.h"
#include "settings/settings_record.h"
#include "tools/document/document_reader.h"

namespace qx {

namespace {

constexpr double kMicrometresPerPoint = 25400.0 / 72.0;
// A page matches a paper when both sides lie within this share of it.
constexpr double kPaperTolerance = 0.02;

DEVMODEW& Public(std::vector<unsigned char>& settings) {
  return *reinterpret_cast<DEVMODEW*>(settings.data());
}

bool Near(double a, double b) { return std::fabs(a - b) <= b * kPaperTolerance; }

// The driver papers a page could go on at its own size: the paper of its size
// (either way round) when there is one, else every paper at least as large,
// smallest first.
std::vector<const settings::DriverPaper*> PapersForPage(const document::PageSize& page) {
  const double w = std::min(page.width, page.height) * kMicrometresPerPoint;
  const double h = std::max(page.width, page.height) * kMicrometresPerPoint;
  std::vector<const settings::DriverPaper*> larger;
  for (const settings::DriverPaper& p : settings::DriverPapers()) {
    const double pw = std::min(p.width, p.length);
    const double ph = std::max(p.width, p.length);
    if (Near(w, pw) && Near(h, ph)) return {&p};
    if (pw >= w && ph >= h) larger.push_back(&p);
  }
  std::sort(larger.begin(), larger.end(), [](const auto* a, const auto* b) {
    return std::int64_t{a->width} * a->length < std::int64_t{b->width} * b->length;
  });
  return larger;
}

bool ReadLayout(const std::u16string& printer, const std::vector<unsigned char>& settings,
                document::Layout& layout, std::string& error) {
  auto dc = platform::engine::DeviceContext::Open(
      printer, reinterpret_cast<const DEVMODEW*>(settings.data()));
  if (dc == nullptr) {
    error =
        "the driver cannot open a device context (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  const GDIINFO& caps = dc->Capabilities();
  layout.dpi = static_cast<int>(caps.ulLogPixelsX);
  layout.width = static_cast<LONG>(caps.ulHorzRes);
  layout.height = static_cast<LONG>(caps.ulVertRes);
  layout.paperWidth = caps.szlPhysSize.cx;
  layout.paperHeight = caps.szlPhysSize.cy;
  layout.offsetX = caps.ptlPhysOffset.x;
  layout.offsetY = caps.ptlPhysOffset.y;
  const std::uint16_t options =
      settings::GetU16(settings.data() + sizeof(DEVMODEW), settings::priv::kPrintOptions);
  layout.centre = (options & settings::kOptCenter) != 0;
  return layout.dpi > 0 && layout.width > 0 && layout.height > 0;
}

// Whether a page fits the printable area at its own size, either way round (a
// page of a paper's own size is allowed the paper's margins).
bool Holds(const document::Layout& layout, const document::PageSize& page) {
  const double scale = layout.dpi / 72.0 * (1 - kPaperTolerance);
  const double w = std::min(page.width, page.height) * scale;
  const double h = std::max(page.width, page.height) * scale;
  return std::min(layout.width, layout.height) >= w && std::max(layout.width, layout.height) >= h;
}

// The paper for a page printed at its own size: the first candidate paper whose
// printable area the printer makes large enough (a paper it does not offer
// comes back as its default paper and is passed over). The settings keep their
// paper when none fits.
void ChoosePaper(const std::u16string& printer, const document::PageSize& page,
                 std::vector<unsigned char>& settings) {
  DEVMODEW& dm = Public(settings);
  const DEVMODEW kept = dm;
  for (const settings::DriverPaper* paper : PapersForPage(page)) {
    dm.dmPaperSize = paper->code;
    dm.dmFields |= DM_PAPERSIZE;
    std::string ignored;
    document::Layout layout;
    if (ReadLayout(printer, settings, layout, ignored) && Holds(layout, page)) return;
  }
  dm = kept;
}

}  // namespace

bool IsDocumentFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char head[5] = {};
  std::size_t n = std::fread(head, 1, 4, f);
  std::fclose(f);
  if (n == 4 && std::memcmp(head, "%PDF", 4) == 0) return true;
  const bool svgName = path.size() > 4 && (path.compare(path.size() - 4, 4, ".svg") == 0 ||
                                           path.compare(path.size() - 4, 4, ".SVG") == 0);
  return svgName && n >= 1 && (head[0] == '<' || static_cast<unsigned char>(head[0]) == 0xEF);
}

bool ReadDocumentJob(const DocumentRequest& request, const std::u16string& printer,
                     std::vector<unsigned char>& settings, jobscript::Job& job,
                     std::string& error) {
  std::vector<document::PageSize> sizes;
  if (!document::ReadPageSizes(request.file, sizes, error)) return false;
  if (sizes.empty()) {
    error = request.file + ": the document has no pages";
    return false;
  }
  document::ReadOptions options;
  if (!request.pages.empty() &&
      !document::ParsePageList(request.pages, static_cast<int>(sizes.size()), options.pages,
                               error)) {
    return false;
  }
  const int first = options.pages.empty() ? 1 : options.pages.front();
  const document::PageSize page = sizes[static_cast<std::size_t>(first - 1)];
  if (!request.paperSet && !request.fit) ChoosePaper(printer, page, settings);
  if (!ReadLayout(printer, settings, options.layout, error)) return false;
  options.layout.fit = request.fit;
  document::ReadResult read = document::ReadDocument(request.file, options, job);
  if (!read.ok) {
    error = read.error;
    return false;
  }
  return true;
}

}  // namespace qx
