// The driver-log library "mdrvlg64.dll": the print log's record, and the three
// functions the spool filter finds in the library by name. The record lives in
// the caller's memory for one call; its texts are separate buffers the record
// points at, 8-bit texts in the OEM code page (the track ID in UTF-16).
//
// The library formats a record as one line of tab-separated fields and appends
// it to a log file, keeping the file under a size limit; docs/print-log.md
// describes the line.
#pragma once

#include "platform/base/types.h"

// Record kinds, as the formatter and the writer take them.
constexpr DWORD MDRVLOG_KIND_BASIC = 2;
constexpr DWORD MDRVLOG_KIND_EXTENDED = 3;
constexpr DWORD MDRVLOG_KIND_EXTENDED_AUTH = 6;  // extended, with the authentication user
// Record versions: the basic record and the extended one.
constexpr DWORD MDRVLOG_VERSION_BASIC = 2;
constexpr DWORD MDRVLOG_VERSION_EXTENDED = 3;
// The layout of MDRVLOG_RECORD that these functions know.
constexpr DWORD MDRVLOG_LAYOUT = 4;

// Header words.
constexpr LONG MDRVLOG_SIGNATURE = -1;
constexpr DWORD MDRVLOG_CONTENTS_BASIC = 1;
constexpr DWORD MDRVLOG_CONTENTS_EXTENDED = 3;
constexpr DWORD MDRVLOG_CONTENTS_AUTH_USER = 0x20;
constexpr DWORD MDRVLOG_ALL_FIELDS = 0x03FFFFFF;

constexpr DWORD MDRVLOG_PAPER_COUNTERS = 32;
// Sizes of the text areas the spool filter gives the record.
constexpr DWORD MDRVLOG_COMPUTER_CHARS = 32;
constexpr DWORD MDRVLOG_NAME_CHARS = 512;
constexpr DWORD MDRVLOG_TEXT_CHARS = 256;

struct MDRVLOG_RECORD {
  LONG signature;   // MDRVLOG_SIGNATURE
  DWORD contents;   // MDRVLOG_CONTENTS_*, plus MDRVLOG_CONTENTS_AUTH_USER
  DWORD fieldMask;  // MDRVLOG_ALL_FIELDS
  SYSTEMTIME time;  // the job's local time
  LPSTR computerName;
  LPSTR userName;
  LPSTR driverName;
  LPSTR printerName;
  LPSTR deviceName;
  LPSTR portName;
  LPSTR documentName;
  LPSTR paperText;
  DWORD pages;
  DWORD copies;
  DWORD sheets;  // copies x pages
  DWORD paperCounters[MDRVLOG_PAPER_COUNTERS];
  DWORD reserved[4];
  DWORD printMode;
  DWORD colourCode;
  LPSTR userId;
  LPSTR userCode;
  DWORD paperSource;
  DWORD paperKind;
  LPWSTR trackId;
  DWORD word1;
  DWORD noPageContent;  // 1 when the job had no page content of its own
  DWORD word2;
  LPSTR text1;
  DWORD word3;
  LPSTR text2;
  DWORD word4;
  DWORD word5;
  // Extended record only.
  DWORD layout;  // MDRVLOG_LAYOUT
  LPSTR authUserName;
};

// Clears the record and sets its header words for a record version; `layout`
// must be MDRVLOG_LAYOUT. FALSE with ERROR_INVALID_PARAMETER otherwise.
using PFN_MDrvLogInitializeInfo = BOOL (*)(DWORD version, MDRVLOG_RECORD* record, DWORD layout);
// Formats the record as one line, its end of line and a terminating zero. With
// a null output or one smaller than the line, FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size needed (terminator included) in
// *needed; TRUE when the line was written, with its length in *needed.
using PFN_MDrvLogFormatRecord = BOOL (*)(DWORD kind, DWORD version, const MDRVLOG_RECORD* record,
                                         LPSTR output, DWORD outputSize, DWORD* needed);
// Appends a formatted line to the file `fileName` in `folder` (both OEM; the
// folder is made when missing); a new file starts with the line naming the
// fields. A file that the line would take past `maxSizeKb` kilobytes (0: 64) is
// first moved aside as "<file name>.old", replacing the older one.
using PFN_MDrvLogWriteRecord = BOOL (*)(LPCSTR folder, LPCSTR fileName, DWORD maxSizeKb, DWORD kind,
                                        LPCSTR formatted, DWORD reserved);
