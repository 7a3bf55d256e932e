// The document events on a device context of the render library, with doubles
// of the job-tracking library and the user-code provider.
#include "ui/host/document_event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/engine/device_context.h"
#include "ui/host/test_printer.h"

namespace {

int trackCalls = 0;
int providerCalls = 0;
DWORD providerDeclared = 0;
DWORD providerReturns = 0;

LONG WINAPI MakeJobTrk(DWORD, char* buffer, DWORD* size) {
  ++trackCalls;
  std::memcpy(buffer, "TRACK-0001", 10);
  *size = 10;
  return 0;
}
LONG WINAPI OpenCodes(DWORD, DWORD, DWORD, HANDLE* handle) {
  *handle = reinterpret_cast<HANDLE>(1);
  return 0;
}
LONG WINAPI GetCode(HANDLE, DWORD, DWORD, DWORD, char* buffer, DWORD* size) {
  ++providerCalls;
  providerDeclared = *size;
  std::memset(buffer, 'u', 64);  // writes all of the 64 bytes it really has
  *size = providerReturns;
  return 0;
}
LONG WINAPI CloseCodes(HANDLE, DWORD) { return 0; }

void RegisterDoubles() {
  static const platform::ModuleExport kTrack[] = {
      {"MakeJobTrk", reinterpret_cast<FARPROC>(&MakeJobTrk)}};
  static const platform::ModuleExport kProvider[] = {
      {"MUCOpenUCDataA", reinterpret_cast<FARPROC>(&OpenCodes)},
      {"MUCGetClientUserCodeA", reinterpret_cast<FARPROC>(&GetCode)},
      {"MUCCloseUCDataA", reinterpret_cast<FARPROC>(&CloseCodes)}};
  platform::RegisterModule(u"JobTrk.DLL", kTrack, 1, nullptr);
  platform::RegisterModule(u"testprovider.dll", kProvider, 3, nullptr);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\MOBRA\\mobucode\\Providers", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char16_t path[] = u"testprovider.dll";
  RegSetValueExW(key, u"ProviderDLL", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
  RegCloseKey(key);
}

TEST(DocumentEvent, HandsOverUntilTheHeaderIsWritten) {
  ui::testing::TestPrinter p("089", u"events");
  RegisterDoubles();
  providerReturns = 8;
  platform::test::CapturePrinterOutput(true);
  auto dc = platform::engine::DeviceContext::Open(p.name, nullptr);
  ASSERT_TRUE(dc);
  HDC hdc = dc->Handle();
  EXPECT_EQ(DrvDocumentEvent(p.handle, hdc, DOCUMENTEVENT_CREATEDCPRE, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(DrvDocumentEvent(p.handle, hdc, DOCUMENTEVENT_CREATEDCPOST, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(DrvDocumentEvent(p.handle, hdc, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr), 0);
  ASSERT_TRUE(dc->StartDocument(u"events"));
  // The high 16 bits of the event are not part of it.
  EXPECT_EQ(
      DrvDocumentEvent(p.handle, hdc, 0x10000 | DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(trackCalls, 1);
  EXPECT_EQ(providerCalls, 1);
  EXPECT_EQ(providerDeclared, 32u);
  ASSERT_TRUE(dc->StartPage());
  ASSERT_TRUE(dc->EndPage());
  // The header went out with the first page: nothing more is handed over.
  EXPECT_EQ(DrvDocumentEvent(p.handle, hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(trackCalls, 1);
  ASSERT_TRUE(dc->EndDocument());
  dc.reset();
  // A handle of no device context gets nothing.
  EXPECT_EQ(DrvDocumentEvent(p.handle, hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr), 0);
  platform::test::CapturePrinterOutput(false);
  platform::UnregisterModule(u"JobTrk.DLL");
  platform::UnregisterModule(u"testprovider.dll");
}

// The provider's text: at most 63 bytes and a terminator; a provider that says
// it needs 64 bytes or more is not heard.
TEST(DocumentEvent, ProviderText) {
  char buffer[64];
  std::memset(buffer, 'c', sizeof buffer);
  struct Case {
    DWORD returned;
    bool taken;
    std::size_t length;
  };
  const Case kCases[] = {
      {0, true, 0}, {8, true, 8}, {63, true, 63}, {64, false, 0}, {1000, false, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.returned);
    char area[ui::kUserCodeArea];
    std::memset(area, 'x', sizeof area);
    EXPECT_EQ(ui::TakeProviderText(buffer, sizeof buffer, c.returned, area), c.taken);
    if (c.taken) {
      EXPECT_EQ(std::strlen(area), c.length);
    }
  }
}

}  // namespace
