// Writing a job's print log record through the driver-log library.
#include "spool/print_log_record.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/printlog/printlog.h"
#include "spool/print_log_settings.h"

namespace spool {

namespace {

// The record's texts, one allocation for the record's life.
struct TextAreas {
  char computer[MDRVLOG_COMPUTER_CHARS];
  char user[MDRVLOG_NAME_CHARS];
  char driver[MDRVLOG_NAME_CHARS];
  char printer[MDRVLOG_NAME_CHARS];
  char device[MDRVLOG_NAME_CHARS];
  char port[MDRVLOG_NAME_CHARS];
  char document[MDRVLOG_NAME_CHARS];
  char paper[MDRVLOG_TEXT_CHARS];
  char userId[MDRVLOG_TEXT_CHARS];
  char userCode[MDRVLOG_TEXT_CHARS];
  // Half as many 16-bit characters, so the wide track ID takes as many bytes as the 8-bit texts.
  WCHAR trackId[MDRVLOG_TEXT_CHARS / 2];
  char text1[MDRVLOG_TEXT_CHARS];
  char text2[MDRVLOG_TEXT_CHARS];
  char authUser[MDRVLOG_TEXT_CHARS];
};

// The log library's three functions, found by name.
struct LogLibrary {
  HMODULE module = nullptr;
  PFN_MDrvLogInitializeInfo initialize = nullptr;
  PFN_MDrvLogFormatRecord format = nullptr;
  PFN_MDrvLogWriteRecord write = nullptr;
};

template <typename F>
F Function(HMODULE module, const char* name) {
  // The address goes through void* so it can be cast to the typed function pointer; a missing
  // export gives null.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool LoadLogLibrary(LogLibrary* lib) {
  lib->module = LoadLibraryW(kLogLibrary);
  if (lib->module == nullptr) return false;
  lib->initialize = Function<PFN_MDrvLogInitializeInfo>(lib->module, "MDrvLogInitializeInfo");
  lib->format = Function<PFN_MDrvLogFormatRecord>(lib->module, "MDrvLogFormatRecord");
  lib->write = Function<PFN_MDrvLogWriteRecord>(lib->module, "MDrvLogWriteRecord");
  // All three functions must be found. Otherwise the module is freed here, and on success the
  // caller frees it.
  if (lib->initialize && lib->format && lib->write) return true;
  FreeLibrary(lib->module);
  return false;
}

std::u16string BlockWide(const unsigned char* block, std::size_t offset, std::size_t chars) {
  std::u16string text;
  for (std::size_t n = 0; n < chars; ++n) {
    // Characters are stored low byte first and end at the first zero or after `chars`. E.g. the
    // bytes 41 00 42 00 00 00 give "AB".
    auto c = static_cast<char16_t>(block[offset + 2 * n] | block[offset + 2 * n + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

std::string BlockBytes(const unsigned char* block, std::size_t offset, std::size_t size) {
  const char* at = reinterpret_cast<const char*>(block + offset);
  // strnlen bounds the text at `size`, so a 9-byte user ID filling its whole area, with no
  // terminator, still yields 9 bytes.
  return std::string(at, ::strnlen(at, size));
}

// Cuts an OEM text to at most `maxBytes` without splitting a double-byte
// character.
void CutAtCharacter(std::string& text, std::size_t maxBytes) {
  UINT page = GetOEMCP();
  std::size_t at = 0;
  while (at < text.size()) {
    // A lead byte of the OEM page takes two bytes. E.g. with maxBytes 3, "a" plus two double-byte
    // characters cuts to 3 bytes: "a" and the first pair. A lead byte at the end with no trail
    // byte is dropped too.
    std::size_t width = IsDBCSLeadByteEx(page, static_cast<BYTE>(text[at])) ? 2 : 1;
    if (at + width > text.size() || at + width > maxBytes) break;
    at += width;
  }
  text.resize(at);
}

std::string Oem(std::u16string_view text) { return platform::WideToMultiByte(CP_OEMCP, text); }
// An 8-bit text of the render library (ANSI) in the OEM page.
std::string OemFromAnsi(std::string_view text) {
  return Oem(platform::MultiByteToWide(CP_ACP, text));
}

// Copies an OEM text into an area of `size` bytes, cut and terminated.
void Put(char* area, std::size_t size, std::string text) {
  // One byte of the area is kept for the terminator, which the memcpy copies together with the
  // text.
  CutAtCharacter(text, size - 1);
  std::memcpy(area, text.c_str(), text.size() + 1);
}

// The bytes the cleaned document name leaves out: the control bytes but TAB,
// and the double quote.
std::string CleanDocumentName(std::string_view name) {
  std::string clean;
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    // TAB (0x09) is kept, and so is every byte from 0x20 up except '"'. E.g. "a\"b\x01c\td"
    // becomes "abc\td".
    if ((b >= 0x01 && b <= 0x08) || (b >= 0x0A && b <= 0x1F) || c == '"') continue;
    clean += c;
  }
  return clean;
}

// Spooler information of a level, in global memory; null when it cannot be read.
template <typename Info, typename Get>
Info* SpoolerInfo(Get get) {
  // The first call, with no buffer, asks for the size. A size smaller than the structure counts as
  // failure. The caller frees a returned block with LocalFree.
  DWORD needed = 0;
  get(nullptr, 0, &needed);
  if (needed < sizeof(Info)) return nullptr;
  auto* info = static_cast<Info*>(LocalAlloc(LPTR, needed));
  if (info == nullptr) return nullptr;
  if (get(reinterpret_cast<LPBYTE>(info), needed, &needed)) return info;
  LocalFree(info);
  return nullptr;
}

std::u16string CurrentUser() {
  WCHAR name[257] = {};
  DWORD size = 257;
  // Any failure gives an empty name.
  return GetUserNameW(name, &size) ? std::u16string(platform::WideView(name, 257)) : u"";
}

std::u16string ComputerName() {
  // 16 characters hold a computer name and its terminator; the view is limited to 15.
  WCHAR name[16] = {};
  DWORD size = 16;
  if (!GetComputerNameW(name, &size)) return {};
  return std::u16string(platform::WideView(name, 15));
}

// The local time now, its date and time of day replaced by the job's.
SYSTEMTIME RecordTime(const unsigned char* block) {
  // Starts from the local time now; the block's words 0 to 6 then replace year through
  // milliseconds, so only the day of the week stays from now.
  SYSTEMTIME t{};
  GetLocalTime(&t);
  const unsigned char* at = block + logblock::kJobTime;
  auto word = [at](std::size_t i) { return static_cast<WORD>(at[2 * i] | at[2 * i + 1] << 8); };
  t.wYear = word(0);
  t.wMonth = word(1);
  t.wDay = word(2);
  t.wHour = word(3);
  t.wMinute = word(4);
  t.wSecond = word(5);
  t.wMilliseconds = word(6);
  return t;
}

void FillFromBlock(const unsigned char* b, bool extended, MDRVLOG_RECORD& r, TextAreas& t) {
  using namespace logblock;
  r.time = RecordTime(b);
  // UTF-16 texts of the block are converted to the OEM page, and the render library's 8-bit texts
  // go from ANSI to OEM, each cut to its area.
  Put(t.driver, sizeof t.driver, Oem(BlockWide(b, kDriverName, kDriverNameChars)));
  Put(t.device, sizeof t.device, Oem(BlockWide(b, kDeviceName, kDeviceNameChars)));
  Put(t.paper, sizeof t.paper, OemFromAnsi(BlockBytes(b, kPaperText, kPaperTextBytes)));
  r.pages = LoadU32(b + kPages);
  r.copies = LoadU32(b + kCopies);
  r.sheets = LoadU32(b + kSheets);
  for (std::size_t n = 0; n < MDRVLOG_PAPER_COUNTERS; ++n) {
    r.paperCounters[n] = LoadU32(b + kPaperCounters + 4 * n);
  }
  for (std::size_t n = 0; n < 4; ++n) r.reserved[n] = LoadU32(b + kReserved + 4 * n);
  r.printMode = LoadU32(b + kPrintMode);
  r.colourCode = LoadU32(b + kColourCode);
  Put(t.userId, sizeof t.userId, OemFromAnsi(BlockBytes(b, kUserId, kUserIdBytes)));
  Put(t.userCode, sizeof t.userCode, OemFromAnsi(BlockBytes(b, kUserCode, kUserCodeBytes)));
  r.paperSource = LoadU32(b + kPaperSource);
  r.paperKind = LoadU32(b + kPaperKind);
  // The track ID arrives as the render library's ANSI bytes.
  std::u16string track = platform::MultiByteToWide(CP_ACP, BlockBytes(b, kTrackId, kTrackIdBytes));
  // Cut to leave one WCHAR for the terminator, which the memcpy copies with the text.
  track.resize(std::min(track.size(), std::size(t.trackId) - 1));
  std::memcpy(t.trackId, track.c_str(), (track.size() + 1) * sizeof(WCHAR));
  r.word1 = LoadU32(b + kWord2324);
  r.noPageContent = LoadU32(b + kNoPageContent);
  r.word2 = LoadU32(b + kWord2332);
  Put(t.text1, sizeof t.text1, OemFromAnsi(BlockBytes(b, kText2336, kText2336Bytes)));
  r.word3 = LoadU32(b + kWord2372);
  r.word4 = LoadU32(b + kWord2380);
  r.word5 = LoadU32(b + kWord2384);
  // The authentication user is filled only for an extended record whose block sets its flag;
  // otherwise its area stays as zeroed by the allocation.
  if (extended && (b[kLogFlags] & kLogFlagAuthUser)) {
    Put(t.authUser, sizeof t.authUser, Oem(BlockWide(b, kAuthUser, kAuthUserChars)));
  }
}

// Fills what the spooler knows: the job's owner and document name and the
// printer's name and port. False when the printer information cannot be read.
bool FillFromSpooler(const SpoolContext& c, bool cleanName, TextAreas& t) {
  // The printer information is required; without it no record is written. The job information
  // below is optional.
  auto* printer = SpoolerInfo<PRINTER_INFO_2W>([&](LPBYTE p, DWORD size, DWORD* needed) {
    return GetPrinterW(c.printer, 2, p, size, needed);
  });
  if (printer == nullptr) return false;
  Put(t.printer, sizeof t.printer, Oem(platform::WideView(printer->pPrinterName)));
  Put(t.port, sizeof t.port, Oem(platform::WideView(printer->pPortName)));
  LocalFree(printer);

  auto* job = SpoolerInfo<JOB_INFO_2W>([&](LPBYTE p, DWORD size, DWORD* needed) {
    return GetJobW(c.printer, c.jobId, 2, p, size, needed);
  });
  std::u16string owner = job ? std::u16string(platform::WideView(job->pUserName)) : u"";
  // An owner that is missing or "UNKNOWN" is replaced by the user this code runs as.
  if (owner.empty() || owner == u"UNKNOWN") owner = CurrentUser();
  std::u16string document = job ? std::u16string(platform::WideView(job->pDocument)) : u"";
  if (job) LocalFree(job);
  if (document.empty()) {
    // Without a job document name, the name the render library wrote into the block is used.
    document = BlockWide(c.logBlock, logblock::kDocumentName, logblock::kDocumentNameChars);
  }
  // Cut to 255 UTF-16 characters before the OEM conversion; the cleaning then works on OEM bytes.
  document.resize(std::min<std::size_t>(document.size(), 255));
  std::string name = Oem(document);
  if (cleanName) name = CleanDocumentName(name);
  Put(t.user, sizeof t.user, Oem(owner));
  Put(t.document, sizeof t.document, name);
  Put(t.computer, sizeof t.computer, Oem(ComputerName()));
  return true;
}

void PointAtAreas(MDRVLOG_RECORD& r, TextAreas& t, bool extended) {
  // The record only points into the areas, so the areas must stay allocated until the record has
  // been formatted. They are filled in place after these pointers are set.
  r.computerName = t.computer;
  r.userName = t.user;
  r.driverName = t.driver;
  r.printerName = t.printer;
  r.deviceName = t.device;
  r.portName = t.port;
  r.documentName = t.document;
  r.paperText = t.paper;
  r.userId = t.userId;
  r.userCode = t.userCode;
  r.trackId = t.trackId;
  r.text1 = t.text1;
  r.text2 = t.text2;
  // Only the extended record gets the authentication user's area.
  if (extended) r.authUserName = t.authUser;
}

// The log folder and file name in the OEM page, each in its 260-byte area. A
// text that does not fit counts as missing: the default is used. Returns the
// size limit.
DWORD LogLocation(const SpoolContext& c, char* folder, char* fileName) {
  PrintLogSettings settings = ReadPrintLogSettings();
  std::string oemFolder = Oem(settings.folder);
  // A folder too long for its area is replaced by the default folder, not cut.
  if (oemFolder.size() >= kLogTextArea) oemFolder = Oem(DefaultLogFolder());
  std::string oemName =
      Oem(BlockWide(c.logBlock, logblock::kLogFileName, logblock::kLogFileNameChars));
  // An empty or too long file name from the block becomes "kxgl2a.log".
  if (oemName.empty() || oemName.size() >= kLogTextArea) oemName = "kxgl2a.log";
  Put(folder, kLogTextArea, oemFolder);
  Put(fileName, kLogTextArea, oemName);
  return settings.maxSize;
}

bool FormatAndWrite(const LogLibrary& lib, DWORD kind, DWORD version, const MDRVLOG_RECORD& r,
                    const char* folder, const char* fileName, DWORD maxSize) {
  // Two passes: the first call, with no buffer, asks for the size, and 0 means the record cannot
  // be formatted.
  DWORD needed = 0;
  lib.format(kind, version, &r, nullptr, 0, &needed);
  if (needed == 0) return false;
  auto* line = static_cast<char*>(LocalAlloc(LPTR, needed));
  if (line == nullptr) return false;
  bool ok = lib.format(kind, version, &r, line, needed, &needed) &&
            lib.write(folder, fileName, maxSize, kind, line, 0);
  LocalFree(line);
  return ok;
}

// The record filled from the block and the spooler, formatted and appended by
// the loaded library.
bool FillAndWrite(const LogLibrary& lib, const SpoolContext& c, TextAreas& texts,
                  const char* folder, const char* fileName, DWORD maxSize) {
  const unsigned char* block = c.logBlock;
  unsigned char flags = block[logblock::kLogFlags];
  // The record is extended when any bit of kLogFlagsExtended is set. Cleaning the document name
  // and adding the authentication user both need an extended record.
  bool extended = (flags & kLogFlagsExtended) != 0;
  DWORD version = extended ? MDRVLOG_VERSION_EXTENDED : MDRVLOG_VERSION_BASIC;
  MDRVLOG_RECORD record{};
  // The library initialises the zeroed record for its version before the pointers and values are
  // filled in.
  if (!lib.initialize(version, &record, MDRVLOG_LAYOUT)) return false;
  PointAtAreas(record, texts, extended);
  FillFromBlock(block, extended, record, texts);
  if (!FillFromSpooler(c, extended && (flags & kLogFlagCleanName), texts)) return false;
  DWORD kind = extended ? MDRVLOG_KIND_EXTENDED : MDRVLOG_KIND_BASIC;
  // The authentication kind is used only when the block actually produced a non-empty
  // authentication user.
  if (extended && texts.authUser[0] != 0) {
    record.contents |= MDRVLOG_CONTENTS_AUTH_USER;
    kind = MDRVLOG_KIND_EXTENDED_AUTH;
  }
  return FormatAndWrite(lib, kind, version, record, folder, fileName, maxSize);
}

}  // namespace

// Word 0 holds the magic only when the render library wrote a block.
bool HasLogBlock(const SpoolContext& c) { return LoadU32(c.logBlock) == kLogMagic; }

bool WritePrintLogRecord(const SpoolContext& c) {
  // The buffers are allocated zeroed, so every area never filled, text2 among them, stays an empty
  // string. All three buffers are freed on every path, and the log location is read only when all
  // three are allocated.
  auto* folder = static_cast<char*>(LocalAlloc(LPTR, kLogTextArea));
  auto* fileName = static_cast<char*>(LocalAlloc(LPTR, kLogTextArea));
  auto* texts = static_cast<TextAreas*>(LocalAlloc(LPTR, sizeof(TextAreas)));
  bool ok = false;
  if (folder && fileName && texts) {
    DWORD maxSize = LogLocation(c, folder, fileName);
    LogLibrary lib;
    if (LoadLogLibrary(&lib)) {
      ok = FillAndWrite(lib, c, *texts, folder, fileName, maxSize);
      // The library is freed only after the record is written, since the loaded functions live in
      // it.
      FreeLibrary(lib.module);
    }
  }
  LocalFree(texts);
  LocalFree(folder);
  LocalFree(fileName);
  return ok;
}

}  // namespace spool
