// The document events: at the start of a document and of each page the UI
// library hands the render library the job's track ID, the user code and the
// authentication switches through the render library's private escapes, as long
// as the job header has not been written.
#pragma once

#include "platform/platform.h"

constexpr int DOCUMENTEVENT_CREATEDCPRE = 1;
constexpr int DOCUMENTEVENT_CREATEDCPOST = 2;
constexpr int DOCUMENTEVENT_STARTDOC = 5;
constexpr int DOCUMENTEVENT_STARTPAGE = 6;
constexpr int DOCUMENTEVENT_ENDPAGE = 7;
constexpr int DOCUMENTEVENT_ENDDOC = 8;

// 1 when the event was handled (for the start of a document or page: the
// values were handed over), 0 when not (or the job header is already written).
QX_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC hdc, int event, ULONG cbIn, PVOID in,
                                      ULONG cbOut, PVOID out);

namespace ui {

// The user-code provider's text as it goes into the 64-byte area of escape
// 102: at most min(returned length, area - 1) bytes, terminated; false when the
// provider says it needs more than the buffer it was given.
constexpr std::size_t kUserCodeArea = 64;
bool TakeProviderText(const char* buffer, std::size_t bufferSize, DWORD returned,
                      char area[kUserCodeArea]);

}  // namespace ui
