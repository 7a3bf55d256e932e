// qx printer caps.
#include "tools/qx/printer_caps.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/base/text.h"
#include "platform/spooler/spooler.h"
#include "tools/qx/command.h"
#include "tools/qx/ui_library.h"
#include "ui/host/device_capabilities.h"

namespace qx {

namespace {

using nlohmann::ordered_json;

// The capabilities that answer with one number, by their names.
struct NumberRow {
  // Capability index passed to the driver with no output buffer.
  WORD index;
  const char* name;
};
// clang-format off
constexpr NumberRow kNumbers[] = {
    {DC_FIELDS,        "DC_FIELDS"},
    {DC_MINEXTENT,     "DC_MINEXTENT"},
    {DC_MAXEXTENT,     "DC_MAXEXTENT"},
    {DC_DUPLEX,        "DC_DUPLEX"},
    {DC_SIZE,          "DC_SIZE"},
    {DC_EXTRA,         "DC_EXTRA"},
    {DC_VERSION,       "DC_VERSION"},
    {DC_DRIVER,        "DC_DRIVER"},
    {DC_TRUETYPE,      "DC_TRUETYPE"},
    {DC_ORIENTATION,   "DC_ORIENTATION"},
    {DC_COPIES,        "DC_COPIES"},
    {DC_COLLATE,       "DC_COLLATE"},
    {DC_PRINTRATE,     "DC_PRINTRATE"},
    {DC_PRINTRATEUNIT, "DC_PRINTRATEUNIT"},
    {DC_PRINTERMEM,    "DC_PRINTERMEM"},
    {DC_STAPLE,        "DC_STAPLE"},
    {DC_PRINTRATEPPM,  "DC_PRINTRATEPPM"},
    {DC_COLORDEVICE,   "DC_COLORDEVICE"},
};
// clang-format on

// An answer as a signed number: -1 for a capability the driver does not answer.
long long Signed(DWORD answer) { return static_cast<LONG>(answer); }

// A list capability: the count first, then the items into a buffer of that many.
template <typename Item>
std::vector<Item> List(UiLibrary& ui, WORD index, std::size_t itemsPerEntry = 1) {
  // The first call, with no buffer, gives the count. 0xFFFFFFFF (not answered) or a count above
  // 4096 gives an empty list rather than an allocation.
  DWORD count = ui.Capability(index, nullptr);
  if (count == 0xFFFFFFFF || count > 4096) return {};
  // Each entry may span several items. For example, 3 resolutions take 6 LONGs, and a name takes a
  // fixed number of WCHARs.
  std::vector<Item> items(count * itemsPerEntry);
  // The second call must report the same count, or the items are dropped.
  if (ui.Capability(index, items.data()) != count) return {};
  return items;
}

std::vector<std::string> Names(const std::vector<WCHAR>& columns, std::size_t width) {
  std::vector<std::string> names;
  // Names lie in fixed-width columns of `width` characters. A trailing partial column is not read.
  for (std::size_t at = 0; at + width <= columns.size(); at += width) {
    names.push_back(platform::WideToUtf8(platform::WideView(columns.data() + at, width)));
  }
  return names;
}

ordered_json Capabilities(UiLibrary& ui) {
  ordered_json j;
  // Every single-number capability is recorded as a signed value, so an unanswered one shows as
  // -1.
  for (const NumberRow& row : kNumbers) j[row.name] = Signed(ui.Capability(row.index, nullptr));
  j["DC_PAPERS"] = List<WORD>(ui, DC_PAPERS);
  // Paper names, sizes and codes are separate lists that are matched up by index when printed.
  j["DC_PAPERNAMES"] = Names(List<WCHAR>(ui, DC_PAPERNAMES, kPaperNameChars), kPaperNameChars);
  ordered_json sizes = ordered_json::array();
  for (const POINT& p : List<POINT>(ui, DC_PAPERSIZE)) sizes.push_back({{"x", p.x}, {"y", p.y}});
  j["DC_PAPERSIZE"] = sizes;
  j["DC_BINS"] = List<WORD>(ui, DC_BINS);
  j["DC_BINNAMES"] = Names(List<WCHAR>(ui, DC_BINNAMES, kBinNameChars), kBinNameChars);
  ordered_json resolutions = ordered_json::array();
  std::vector<LONG> pairs = List<LONG>(ui, DC_ENUMRESOLUTIONS, 2);
  // The items are taken as x,y pairs. With an odd count, the leftover item is skipped.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    resolutions.push_back({pairs[i], pairs[i + 1]});
  }
  j["DC_ENUMRESOLUTIONS"] = resolutions;
  // DC_PERSONALITY writes into this zeroed 32-character buffer. Its answer count is not checked.
  WCHAR personality[32] = {};
  ui.Capability(DC_PERSONALITY, personality);
  j["DC_PERSONALITY"] = platform::WideToUtf8(platform::WideView(personality, 32));
  DWORD nup = 0;
  // Only the returned value is recorded, not what the driver wrote into `nup`.
  j["DC_NUP"] = Signed(ui.Capability(DC_NUP, &nup));
  j["DC_MEDIAREADY"] = Names(List<WCHAR>(ui, DC_MEDIAREADY, kPaperNameChars), kPaperNameChars);
  return j;
}

void PrintText(const ordered_json& j) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Scalars are printed first in table order. Arrays are printed afterwards in their own
    // sections.
    if (!it->is_array()) {
      std::string value = it->is_string() ? it->get<std::string>() : it->dump();
      if (it.key() == "DC_MINEXTENT" || it.key() == "DC_MAXEXTENT") {
        // Width in the low word, length in the high word, tenths of a millimetre.
        long long extent = it->get<long long>();
        // Example: 2100 * 65536 + 1428 prints as "1428 x 2100". An unanswered -1 prints as "65535
        // x 65535".
        value = std::to_string(extent & 0xFFFF) + " x " + std::to_string((extent >> 16) & 0xFFFF);
      }
      std::printf("%-20s %s\n", it.key().c_str(), value.c_str());
    }
  }
  std::printf("papers (%zu)\n", j["DC_PAPERS"].size());
  for (std::size_t i = 0; i < j["DC_PAPERS"].size(); ++i) {
    // The lists may differ in length. A paper with no size prints "?", and one with no name prints
    // an empty name.
    const ordered_json& size = j["DC_PAPERSIZE"].size() > i ? j["DC_PAPERSIZE"][i] : ordered_json();
    std::string name =
        j["DC_PAPERNAMES"].size() > i ? j["DC_PAPERNAMES"][i].get<std::string>() : "";
    std::printf("  %5d  %-24s %s x %s\n", j["DC_PAPERS"][i].get<int>(), name.c_str(),
                size.is_null() ? "?" : size["x"].dump().c_str(),
                size.is_null() ? "?" : size["y"].dump().c_str());
  }
  std::printf("bins (%zu)\n", j["DC_BINS"].size());
  for (std::size_t i = 0; i < j["DC_BINS"].size(); ++i) {
    std::string name = j["DC_BINNAMES"].size() > i ? j["DC_BINNAMES"][i].get<std::string>() : "";
    std::printf("  %5d  %s\n", j["DC_BINS"][i].get<int>(), name.c_str());
  }
  std::printf("resolutions");
  for (const auto& r : j["DC_ENUMRESOLUTIONS"]) {
    std::printf(" %sx%s", r[0].dump().c_str(), r[1].dump().c_str());
  }
  std::printf("\nloaded papers");
  for (const auto& name : j["DC_MEDIAREADY"]) std::printf(" %s", name.get<std::string>().c_str());
  std::printf("\n");
}

}  // namespace

int ShowPrinterCaps(const std::string& printer, bool json) {
  std::u16string name = platform::Utf8ToWide(printer);
  // The printer is looked up before its settings library is loaded, so a wrong name gets its own
  // message.
  if (!platform::FindPrinter(name)) return Fail("printer: no printer named " + printer);
  UiLibrary ui(name);
  if (!ui.Loaded())
    return Fail("printer: the settings library of " + printer + " cannot be loaded");
  // DC_SIZE serves as a probe: 0xFFFFFFFF there is taken to mean that no capability can be
  // answered.
  if (ui.Capability(DC_SIZE, nullptr) == 0xFFFFFFFF) {
    return Fail("printer: the driver cannot answer for " + printer +
                " (its description cannot be loaded)");
  }
  ordered_json j = Capabilities(ui);
  if (json) {
    // The "printer" key comes first, and update appends the capabilities after it in their order.
    ordered_json out = {{"printer", printer}};
    out.update(j);
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    PrintText(j);
  }
  return 0;
}

}  // namespace qx
