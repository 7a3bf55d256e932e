// Sibling files copied from the driver folder into the system folder.
#include "ui/host/sibling_files.h"

#include <vector>

#include "platform/platform.h"
#include "settings/features.h"
#include "ui/host/printer_access.h"

namespace ui {
namespace {

constexpr std::uint32_t kFunctionDeviceExchange = 0x8;

// The siblings of every printer, in the order they are copied, and the
// PrinterFunction bits of which one must be set (0: always).
struct SiblingRow {
  const char16_t* name;
  std::uint32_t anyOf;
};
// clang-format off
constexpr SiblingRow kCommonSiblings[] = {
    {u"MDRVINF.DLL",  0x200 | 0x800000},
    {u"PenKitGL.DLL", 0x800000},
    {u"PenKitGL.cnt", 0},
    {u"PenKitGL.hlp", 0},
    {u"MOBJC64.dll",  0x400},
    {u"JQUI64.exe",   0x400},
    {u"MC00C150.dll", 0},
};
// clang-format on

std::u16string DriverVersionFolder() {
  BYTE bytes[MAX_PATH * sizeof(WCHAR)] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, bytes, sizeof bytes, &needed)) return {};
  return std::u16string(reinterpret_cast<const WCHAR*>(bytes)) + u"\\3\\";
}

bool LastWrite(const std::u16string& path, FILETIME* time) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  *time = data.ftLastWriteTime;
  return true;
}

bool IsModel(const settings::Description& d, std::initializer_list<std::uint32_t> models) {
  for (std::uint32_t m : models) {
    if (d.LanguageLevel() == m) return true;
  }
  return false;
}

}  // namespace

bool CopySiblingFile(std::u16string_view name) {
  std::u16string folder = DriverVersionFolder();
  std::u16string system = SystemFolder();
  // Only a bare file name: a name from the description never reaches another folder.
  if (folder.empty() || system.empty() || name.empty() || name == u"." || name == u".." ||
      name.find_first_of(u"\\/:") != std::u16string_view::npos) {
    return false;
  }
  std::u16string source = folder + std::u16string(name);
  std::u16string target = system + u"\\" + std::u16string(name);
  FILETIME sourceTime{}, targetTime{};
  if (!LastWrite(source, &sourceTime)) return false;
  if (LastWrite(target, &targetTime) && CompareFileTime(&sourceTime, &targetTime) <= 0) {
    return false;
  }
  return CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
}

void CopyDeviceExchangeSiblings(const settings::Description& d, SiblingOccasion occasion) {
  if (!(d.PrinterFunction() & kFunctionDeviceExchange)) return;
  CopySiblingFile(u"Mc4man64.dll");
  if (!IsModel(d, {103, 104})) CopySiblingFile(u"Mobdb64.DLL");
  if (occasion == SiblingOccasion::kConnection) CopySiblingFile(u"mc4mon64.dll");
  CopySiblingFile(settings::AnsiToWide(d.BidiDLLName()));
  CopySiblingFile(u"MFMobr64.DLL");
}

void CopyCommonSiblings(const settings::Description& d) {
  for (const SiblingRow& row : kCommonSiblings) {
    if (row.anyOf == 0 || (d.PrinterFunction() & row.anyOf)) CopySiblingFile(row.name);
  }
}

}  // namespace ui
