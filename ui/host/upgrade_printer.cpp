// DrvUpgradePrinter and the upgrade steps printer initialisation shares.
#include "ui/host/upgrade_printer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "settings/byte_order.h"
#include "settings/device_info_file.h"
#include "settings/features.h"
#include "settings/sticky_data.h"
#include "ui/host/description_holder.h"
#include "ui/host/host_state.h"
#include "ui/host/install_keys.h"
#include "ui/host/printer_access.h"

namespace ui {
namespace {

// Paper names longer than 32 characters are cut to this length before they are compared with form
// names.
constexpr std::size_t kFormNameChars = 32;

// A printer data value as raw bytes; false when it cannot be read.
bool ReadRaw(HANDLE printer, const char16_t* name, std::vector<unsigned char>* bytes) {
  DWORD type = 0, needed = 0;
  // The first call only asks for the size; ERROR_MORE_DATA is the expected answer there, and the
  // second call fills a buffer of exactly that size.
  DWORD rc = GetPrinterDataW(printer, name, &type, nullptr, 0, &needed);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return false;
  bytes->assign(needed, 0);
  return GetPrinterDataW(printer, name, &type, bytes->data(), needed, &needed) == ERROR_SUCCESS;
}

// One zero-terminated UTF-16 text starting at word `at`; false when it runs past
// `words`.
bool ReadText(const unsigned char* table, std::size_t words, std::size_t* at,
              std::vector<unsigned char>* out) {
  // Each word, the terminator included, is copied to out. On success `at` ends one past the
  // terminator.
  for (; *at < words; ++*at) {
    out->push_back(table[2 * *at]);
    out->push_back(table[2 * *at + 1]);
    if (settings::LoadU16(table + 2 * *at) == 0) {
      ++*at;
      return true;
    }
  }
  return false;
}

std::vector<std::u16string> PaperNames(const settings::Description& d) {
  std::vector<std::u16string> names;
  for (settings::Option o = d.Predefined(settings::kPageSize).FirstOption(); o; o = o.Next()) {
    // A paper's translation is used when it has one, otherwise its name.
    std::u16string name =
        settings::AnsiToWide(o.Translation().empty() ? o.Name() : o.Translation());
    if (name.size() > kFormNameChars) name.resize(kFormNameChars);
    names.push_back(name);
  }
  return names;
}

std::vector<std::u16string> UserForms(HANDLE printer) {
  DWORD needed = 0, count = 0;
  // A size query; a printer with no forms, or a failed second call, gives an empty list.
  EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  std::vector<BYTE> bytes(needed);
  if (!EnumFormsW(printer, 1, bytes.data(), needed, &needed, &count)) return {};
  std::vector<std::u16string> names;
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(bytes.data());
  for (DWORD i = 0; i < count; ++i) {
    // Only forms with exactly FORM_USER as their flags are candidates for deletion.
    if (forms[i].Flags == FORM_USER && forms[i].pName) names.emplace_back(forms[i].pName);
  }
  return names;
}

}  // namespace

bool ConvertOldTrayFormTable(const unsigned char* table, std::size_t size,
                             std::vector<unsigned char>* current) {
  // An empty or odd-sized table cannot hold whole UTF-16 words.
  if (size < 2 || size % 2 != 0) return false;
  const std::size_t words = size / 2;
  // Two zero bytes are reserved for the size word stored at the end. Example: the old words
  // A,0,B,0,C,0,0 (14 bytes) become 2 + 12 + 2 (flag) + 2 (closing 0) = 18 bytes, with 18 in the
  // first word.
  std::vector<unsigned char> out(2, 0);
  std::size_t at = 0;
  while (at < words && settings::LoadU16(table + 2 * at) != 0) {
    for (int text = 0; text < 3; ++text) {
      if (!ReadText(table, words, &at, &out)) return false;
    }
    out.push_back(0);  // the entry's flag: not in force until the user assigns it
    out.push_back(0);
  }
  // The closing empty text must be the table's last word.
  if (at + 1 != words) return false;
  out.push_back(0);
  out.push_back(0);
  // The total must fit the 16-bit size word.
  if (out.size() > 0xFFFF) return false;
  settings::StoreU16(out.data(), static_cast<std::uint16_t>(out.size()));
  *current = std::move(out);
  return true;
}

bool UpgradeStickyRecord(HANDLE printer, const settings::Description& d) {
  settings::StickyRecord r = settings::ReadStickyRecord(printer, d);
  if (r.data == nullptr) return false;
  unsigned char* record = r.data;
  std::size_t size = r.bytes;
  unsigned char upgraded[settings::kStickySize] = {};
  if (settings::LoadU16(record + settings::sticky::kVersion) < settings::kStickyVersion) {
    // The copy is the smallest of the current size, the record's own size word and the bytes
    // actually read, so a short or lying record never overreads; the rest stays zero.
    std::size_t keep = std::min<std::size_t>(
        {settings::kStickySize, settings::LoadU16(record + settings::sticky::kSize), r.bytes});
    std::memcpy(upgraded, record, keep);
    settings::StoreU16(upgraded + settings::sticky::kVersion, settings::kStickyVersion);
    settings::StoreU16(upgraded + settings::sticky::kSize, settings::kStickySize);
    record = upgraded;
    size = settings::kStickySize;
  }
  // The record is written back even when it was already current.
  settings::WriteStickyRecord(printer, record, static_cast<DWORD>(size));
  // Freed only after the write, because record may still point into r.data.
  GlobalFree(r.data);
  return true;
}

bool UpgradeTrayFormTable(HANDLE printer) {
  std::vector<unsigned char> table;
  // A printer without a table has nothing to upgrade, which counts as success.
  if (!ReadRaw(printer, u"TrayFormTable", &table)) return true;
  DWORD size = 0;
  bool sized = ReadPrinterDword(printer, u"TrayFormSize", &size);
  // A first word equal to the stored TrayFormSize marks a table that is already in the current
  // form.
  if (sized && table.size() >= 2 && settings::LoadU16(table.data()) == size) return true;
  std::vector<unsigned char> current;
  if (!ConvertOldTrayFormTable(table.data(), table.size(), &current)) return false;
  return settings::WriteTrayFormTable(printer, current.data(), static_cast<DWORD>(current.size()));
}

void CleanUpForms(HANDLE printer, const settings::Description& d) {
  DWORD added = 0;
  ReadPrinterDword(printer, u"Forms?", &added);
  // Nothing is deleted when the description has no PageSize, or when "Forms?" is 0 or cannot be
  // read.
  if (!d.Predefined(settings::kPageSize) || added == 0) return;
  std::vector<std::u16string> forms = UserForms(printer);
  if (forms.empty()) return;
  bool deleted = false;
  for (const std::u16string& paper : PaperNames(d)) {
    for (const std::u16string& form : forms) {
      if (form == paper && DeleteFormW(printer, form.c_str())) deleted = true;
    }
  }
  // "Forms?" is reset only when at least one form was actually deleted.
  if (deleted) WritePrinterDword(printer, u"Forms?", 0);
}

}  // namespace ui

BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
  const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(info);
  HANDLE printer = nullptr;
  // Only level 1 with a printer name that opens is handled. The printer handle is closed on every
  // path after OpenPrinterW succeeds.
  if (level != 1 || upgrade == nullptr || upgrade->pPrinterName == nullptr ||
      !OpenPrinterW(upgrade->pPrinterName, &printer, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  void* block = ui::AcquireDescription(printer, false);
  BOOL result = FALSE;
  if (block) {
    settings::Description d(block);
    ui::DescriptionLockHolder lock;
    ui::CleanUpForms(printer, d);
    // Both upgrades run before the results are combined, so a failed sticky upgrade does not skip
    // the tray table.
    bool sticky = ui::UpgradeStickyRecord(printer, d);
    bool trays = ui::UpgradeTrayFormTable(printer);
    if (settings::IsTerminalServerInstallation()) {
      ui::UpgradeInstallKeys(ui::PrinterNameOf(printer, upgrade->pPrinterName));
    }
    // The install-key upgrade and the form cleanup do not affect the result. Without a description
    // the call returns FALSE without setting a last error.
    result = sticky && trays;
    ui::ReleaseDescription(block);
  }
  ClosePrinter(printer);
  return result;
}
