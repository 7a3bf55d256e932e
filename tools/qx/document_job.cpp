// PDF and SVG documents as print jobs: a page is printed at its own size
// (1:1, as engineers expect of a drawing) on the driver paper of that size when
// there is one, turned as the page is, or scaled onto the paper with --fit.
#include "tools/qx/document_job.h"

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

// The driver paper of a page's size (either way round), or null.
const settings::DriverPaper* PaperOfPage(const document::PageSize& page) {
  const double w = page.width * kMicrometresPerPoint;
  const double h = page.height * kMicrometresPerPoint;
  for (const settings::DriverPaper& p : settings::DriverPapers()) {
    if ((Near(w, p.width) && Near(h, p.length)) || (Near(w, p.length) && Near(h, p.width))) {
      return &p;
    }
  }
  return nullptr;
}

void ChoosePaper(const DocumentRequest& request, const document::PageSize& first,
                 std::vector<unsigned char>& settings) {
  DEVMODEW& dm = Public(settings);
  if (!request.paperSet) {
    if (const settings::DriverPaper* p = PaperOfPage(first)) {
      dm.dmPaperSize = p->code;
      dm.dmFields |= DM_PAPERSIZE;
    }
  }
  if (!request.orientationSet && first.width != first.height) {
    dm.dmOrientation = first.width > first.height ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm.dmFields |= DM_ORIENTATION;
  }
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
  const std::uint16_t options =
      settings::GetU16(settings.data() + sizeof(DEVMODEW), settings::priv::kPrintOptions);
  layout.centre = (options & settings::kOptCenter) != 0;
  return layout.dpi > 0 && layout.width > 0 && layout.height > 0;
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
  ChoosePaper(request, sizes[static_cast<std::size_t>(first - 1)], settings);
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
