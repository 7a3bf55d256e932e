// GetPrinterW levels 1, 2, 7, 8 and 9, and SetPrinterW levels 7 (publishing), 8
// (the printer's default settings record) and 9 (the user's own record).
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/error.h"
#include "platform/registry/database.h"
#include "platform/spooler/handles.h"
#include "platform/spooler/pack.h"
#include "platform/spooler/registry_view.h"
#include "platform/spooler/store.h"

namespace platform::spool {

namespace {

// PRINTER_INFO_1 Flags as the spooler reports a printer.
constexpr DWORD PRINTER_ENUM_ICON8 = 0x00800000;

BOOL PackLevel1(const PrinterRecord& p, LPBYTE buffer, DWORD cbBuf, LPDWORD needed) {
  std::u16string description = p.name + u"," + p.driver.name + u"," + p.location;
  return PackRecords<PRINTER_INFO_1W>(1, buffer, cbBuf, needed, [&](Packer& pack) {
    PRINTER_INFO_1W info{};
    info.Flags = PRINTER_ENUM_ICON8;
    info.pDescription = pack.String(description);
    info.pName = pack.String(p.name);
    info.pComment = pack.String(p.comment);
    pack.Put(0, info);
  });
}

BOOL PackLevel2(const PrinterRecord& p, DWORD jobs, LPBYTE buffer, DWORD cbBuf, LPDWORD needed) {
  return PackRecords<PRINTER_INFO_2W>(1, buffer, cbBuf, needed, [&](Packer& pack) {
    PRINTER_INFO_2W info{};
    // The settings record goes first, where the packer aligns it for its members.
    info.pDevMode = static_cast<LPDEVMODEW>(pack.Bytes(p.devMode));
    info.pServerName = p.serverName.empty() ? nullptr : pack.String(p.serverName);
    info.pPrinterName = pack.String(p.name);
    info.pShareName = pack.String(p.shareName);
    info.pPortName = pack.String(p.portName);
    info.pDriverName = pack.String(p.driver.name);
    info.pComment = pack.String(p.comment);
    info.pLocation = pack.String(p.location);
    info.pSepFile = pack.String(u"");
    info.pPrintProcessor = pack.String(u"winprint");
    info.pDatatype = pack.String(p.datatype);
    info.pParameters = pack.String(u"");
    info.Attributes = p.attributes;
    info.Priority = 1;
    info.Status = p.status;
    info.cJobs = jobs;
    pack.Put(0, info);
  });
}

BOOL PackLevel7(const PrinterRecord& p, LPBYTE buffer, DWORD cbBuf, LPDWORD needed) {
  return PackRecords<PRINTER_INFO_7W>(1, buffer, cbBuf, needed, [&](Packer& pack) {
    PRINTER_INFO_7W info{};
    bool published = !p.objectGuid.empty();
    info.pszObjectGUID = published ? pack.String(p.objectGuid) : nullptr;
    info.dwAction = published ? DSPRINT_PUBLISH : DSPRINT_UNPUBLISH;
    pack.Put(0, info);
  });
}

// The public record's size and the header up to dmFields, the least a record
// must have to say its own sizes.
constexpr std::size_t kPublicRecordSize = sizeof(DEVMODEW);
constexpr std::size_t kRecordHeaderSize = offsetof(DEVMODEW, dmFields);

// The record a stored copy holds: its first dmSize + dmDriverExtra bytes when
// the sizes are sound and the bytes are there, else none. Stored bytes are not
// trusted: the printer's record can be written by any tool.
std::vector<unsigned char> WholeRecord(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < kRecordHeaderSize) return {};
  DEVMODEW head;
  std::memcpy(&head, bytes.data(), kRecordHeaderSize);
  std::size_t size = std::size_t{head.dmSize} + head.dmDriverExtra;
  if (head.dmSize < kRecordHeaderSize || head.dmSize > kPublicRecordSize || size > bytes.size()) {
    return {};
  }
  return std::vector<unsigned char>(bytes.begin(),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Levels 8 and 9 have the same shape: one settings record.
BOOL PackDevModeLevel(const std::vector<unsigned char>& stored, LPBYTE buffer, DWORD cbBuf,
                      LPDWORD needed) {
  std::vector<unsigned char> record = WholeRecord(stored);
  return PackRecords<PRINTER_INFO_9W>(1, buffer, cbBuf, needed, [&](Packer& pack) {
    PRINTER_INFO_9W info{};
    info.pDevMode = static_cast<LPDEVMODEW>(pack.Bytes(record));
    pack.Put(0, info);
  });
}

// The caller's record of a level 8 or 9 call: empty for a null pDevMode (the
// record is removed), false when its sizes are not those of a settings record.
// The caller's buffer has no size of its own: dmSize + dmDriverExtra is read, no
// more, and both are bounded by their 16 bits.
bool CallerRecord(const BYTE* pPrinter, std::vector<unsigned char>* record) {
  PRINTER_INFO_9W info;
  std::memcpy(&info, pPrinter, sizeof info);
  record->clear();
  if (info.pDevMode == nullptr) return true;
  DEVMODEW head;
  std::memcpy(&head, info.pDevMode, kRecordHeaderSize);
  if (head.dmSize < kRecordHeaderSize || head.dmSize > kPublicRecordSize) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(info.pDevMode);
  record->assign(bytes, bytes + head.dmSize + head.dmDriverExtra);
  return true;
}

// SetPrinterW level 8: the printer's default record, which level 2 carries.
BOOL SetPrinterRecord(const PrinterHandle& handle, std::vector<unsigned char> record) {
  DWORD error = ChangeHandlePrinter(handle, [&](sqlite3* db, platform::PrinterRecord& printer) {
    printer.devMode = std::move(record);
    return StorePrinter(db, printer) && UpdateRegistryView(db, printer) ? ERROR_SUCCESS
                                                                        : ERROR_GEN_FAILURE;
  });
  return error == ERROR_SUCCESS ? TRUE : FALSE;
}

// SetPrinterW level 9: the current user's own record. Any handle may change it,
// since it changes nothing of the printer's.
BOOL SetUserRecord(const PrinterHandle& handle, const std::vector<unsigned char>& record) {
  const std::u16string user = CurrentUser();
  DWORD error = ERROR_SUCCESS;
  bool ok = platform::WithDatabase([&](sqlite3* db) {
    std::optional<platform::PrinterRecord> printer = LoadPrinter(db, handle.printer);
    error = !printer                                            ? ERROR_PRINTER_DELETED
            : StoreUserDevMode(db, printer->name, user, record) ? ERROR_SUCCESS
                                                                : ERROR_GEN_FAILURE;
    return error == ERROR_SUCCESS;
  });
  if (ok) return TRUE;
  SetLastError(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE);
  return FALSE;
}

// A new directory object identifier, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::u16string NewObjectGuid() {
  unsigned char bytes[16] = {};
  if (getentropy(bytes, sizeof bytes) != 0) {
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
  }
  char text[40];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return std::u16string(text, text + 38);
}

// Applies a publishing action; false for an unknown one.
bool ApplyDirectoryAction(PrinterRecord& p, DWORD action) {
  switch (action) {
    case DSPRINT_PUBLISH:
    case DSPRINT_REPUBLISH:
      if (p.objectGuid.empty() || action == DSPRINT_REPUBLISH) p.objectGuid = NewObjectGuid();
      p.attributes |= PRINTER_ATTRIBUTE_PUBLISHED;
      break;
    case DSPRINT_UPDATE:
      break;
    case DSPRINT_UNPUBLISH:
      p.objectGuid.clear();
      p.attributes &= ~PRINTER_ATTRIBUTE_PUBLISHED;
      break;
    default:
      return false;
  }
  ++p.directoryUpdates;
  return true;
}

}  // namespace

}  // namespace platform::spool

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  using namespace platform::spool;
  auto handle = FindHandle(hPrinter);
  if (!handle) return FALSE;
  if (Level != 1 && Level != 2 && (Level < 7 || Level > 9)) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::optional<platform::PrinterRecord> printer;
  DWORD jobs = 0;
  std::vector<unsigned char> userRecord;
  const std::u16string user = Level == 9 ? CurrentUser() : std::u16string();
  platform::ReadDatabase([&](sqlite3* db) {
    printer = LoadPrinter(db, handle->printer);
    if (printer) jobs = CountJobs(db, printer->name);
    if (printer && Level == 9) userRecord = LoadUserDevMode(db, printer->name, user);
    return true;
  });
  if (!printer) {
    SetLastError(ERROR_PRINTER_DELETED);
    return FALSE;
  }
  if (Level == 1) return PackLevel1(*printer, pPrinter, cbBuf, pcbNeeded);
  if (Level == 2) return PackLevel2(*printer, jobs, pPrinter, cbBuf, pcbNeeded);
  if (Level == 8) return PackDevModeLevel(printer->devMode, pPrinter, cbBuf, pcbNeeded);
  if (Level == 9) return PackDevModeLevel(userRecord, pPrinter, cbBuf, pcbNeeded);
  return PackLevel7(*printer, pPrinter, cbBuf, pcbNeeded);
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD /*Command*/) {
  using namespace platform::spool;
  auto handle = FindHandle(hPrinter);
  if (!handle) return FALSE;
  if (Level < 7 || Level > 9) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (pPrinter == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Level == 8 || Level == 9) {
    std::vector<unsigned char> record;
    if (!CallerRecord(pPrinter, &record)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return Level == 8 ? SetPrinterRecord(*handle, std::move(record))
                      : SetUserRecord(*handle, record);
  }
  PRINTER_INFO_7W info;
  std::memcpy(&info, pPrinter, sizeof info);
  DWORD error = ChangeHandlePrinter(*handle, [&](sqlite3* db, platform::PrinterRecord& printer) {
    if (!ApplyDirectoryAction(printer, info.dwAction)) return ERROR_INVALID_PARAMETER;
    return StorePrinter(db, printer) && UpdateRegistryView(db, printer) ? ERROR_SUCCESS
                                                                        : ERROR_GEN_FAILURE;
  });
  return error == ERROR_SUCCESS ? TRUE : FALSE;
}
