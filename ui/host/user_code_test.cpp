// The UI side of user identification: storage of the user code and user ID,
// printer initialisation's take-over and provisioning, the values read back into
// the settings, and the authentication step of the document events.
#include "ui/host/user_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/device_context.h"
#include "settings/features.h"
#include "ui/host/document_event.h"
#include "ui/host/document_properties.h"
#include "ui/host/job_control.h"
#include "ui/host/printer_access.h"
#include "ui/host/printer_event.h"
#include "ui/host/test_printer.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A job-control library that keeps its items in memory and counts its calls.
struct JobControlDouble {
  static inline std::map<DWORD, std::u16string> items;
  static inline std::vector<DWORD> modes;
  static inline int sizeQueries = 0;
  static inline int opened = 0, closed = 0, disposed = 0;
  static inline DWORD attribute = 0;

  static DWORD Open(LPCWSTR, HANDLE* c) {
    ++opened;
    *c = reinterpret_cast<HANDLE>(1);
    return 0;
  }
  static DWORD Close(HANDLE, void*) {
    ++closed;
    return 0;
  }
  static DWORD GetValue(HANDLE, DWORD item, DWORD, void* buffer, DWORD size, DWORD* needed) {
    auto it = items.find(item);
    if (it == items.end()) return 1;
    *needed = static_cast<DWORD>(it->second.size() * 2);
    if (buffer == nullptr) {
      ++sizeQueries;
      return 0;
    }
    if (size < *needed) return 122;
    std::memcpy(buffer, it->second.data(), *needed);
    return 0;
  }
  static DWORD SetValue(HANDLE, DWORD item, DWORD, LPCWSTR text) {
    items[item] = text;
    return 0;
  }
  static DWORD ClearValue(HANDLE, DWORD item) {
    items.erase(item);
    return 0;
  }
  static DWORD SetMode(HANDLE, DWORD mode, DWORD) {
    modes.push_back(mode);
    return 0;
  }
  static DWORD GetAttribute(HANDLE, DWORD, DWORD, DWORD, void* buffer, DWORD size, DWORD* needed) {
    *needed = 4;
    if (size < 4) return 122;
    std::memcpy(buffer, &attribute, 4);
    return 0;
  }
  static inline ui::JobControlSettingsTable table{
      nullptr, &Open, &Close, &GetValue, &SetValue, &ClearValue, nullptr, &SetMode, &GetAttribute};
  static DWORD GetInterface(DWORD version, void** t) {
    if (version != ui::kJobControlSettings) return 1;
    *t = &table;
    return 0;
  }
  static DWORD Dispose(void*) {
    ++disposed;
    return 0;
  }
  JobControlDouble() {
    items.clear();
    modes.clear();
    sizeQueries = opened = closed = disposed = 0;
    attribute = 0;
    static const platform::ModuleExport kExports[] = {
        {"JCGetInterface", reinterpret_cast<FARPROC>(&GetInterface)},
        {"JCDisposeInterface", reinterpret_cast<FARPROC>(&Dispose)},
    };
    platform::RegisterModule(u"MOBJC64.dll", kExports, 2, nullptr);
  }
  ~JobControlDouble() { platform::UnregisterModule(u"MOBJC64.dll"); }
};

const std::u16string kSystemIni = u"C:\\WINDOWS\\system32\\qxw4gl.ini";

std::u16string Ini(const std::u16string& section, const char16_t* key) {
  WCHAR value[128] = {};
  GetPrivateProfileStringW(section.c_str(), key, u"<none>", value, 128, kSystemIni.c_str());
  return value;
}
void SetIni(const std::u16string& section, const char16_t* key, const char16_t* value) {
  WritePrivateProfileStringW(section.c_str(), key, value, kSystemIni.c_str());
}

std::optional<Bytes> Data(const std::u16string& printer, std::u16string_view name) {
  for (const auto& v : platform::ListPrinterData(printer)) {
    if (v.name == name) return v.bytes;
  }
  return std::nullopt;
}

void SetData(const std::u16string& printer, const char16_t* name, DWORD type, const Bytes& b) {
  ASSERT_TRUE(platform::SetPrinterData(printer, {name, type, b}));
}

Bytes UserCodeBytes(const char* code) {
  Bytes b(18, 0);
  std::memcpy(b.data(), code, std::strlen(code));
  return b;
}

// KX-M012: user code (0x4) and user ID (0x2) kept by the UI library itself.
TEST(UserCode, StoreOnLocalAndRemotePrinters) {
  ui::testing::TestPrinter p("012", u"code store");
  ui::UserCodeTarget local{p.handle, p.name, 0xC327, true};
  ui::StoreUserCode(local, ui::kUserCodeUse | ui::kUserCodeConfirmed, "1234");
  EXPECT_EQ(Ini(p.name, u"UserCode"), u"1234");
  EXPECT_EQ(Ini(u"MOBRA UserCode", u"MRUUserCode"), u"1234");
  EXPECT_EQ(Ini(p.name, u"USERCODEを使用する"), u"1");
  EXPECT_EQ(Ini(p.name, u"USERCODE使用確定フラグ"), u"1");
  EXPECT_EQ(Data(p.name, u"UserCodeFlag"), (Bytes{3}));
  EXPECT_EQ(Data(p.name, u"UserCode"), UserCodeBytes("1234"));

  // Withdrawn: both flags off; the code itself stays where it was.
  ui::StoreUserCode(local, ui::kUserCodeUse, "1234");
  EXPECT_EQ(Ini(p.name, u"USERCODEを使用する"), u"0");
  EXPECT_EQ(Ini(p.name, u"USERCODE使用確定フラグ"), u"0");
  EXPECT_EQ(Data(p.name, u"UserCodeFlag"), (Bytes{1}));

  // A printer of a server keeps it in the INI file only, unless it is fixed.
  ui::testing::TestPrinter r("012", u"code store remote");
  ui::UserCodeTarget remote{r.handle, r.name, 0xC327, false};
  ui::StoreUserCode(remote, ui::kUserCodeUse | ui::kUserCodeConfirmed, "55");
  EXPECT_EQ(Ini(r.name, u"UserCode"), u"55");
  EXPECT_FALSE(Data(r.name, u"UserCode"));
  ui::StoreUserCode(remote, 0x7, "56");
  EXPECT_EQ(Data(r.name, u"UserCode"), UserCodeBytes("56"));

  ui::StoreUserId(local, u"alice-and-bob");
  EXPECT_EQ(Ini(p.name, u"CSUSER"), u"alice-an");
}

// With the job-control library (0x400) the code and ID go there instead.
TEST(UserCode, StoreThroughJobControl) {
  ui::testing::TestPrinter p("095", u"code job control");
  JobControlDouble library;
  ui::UserCodeTarget t{p.handle, p.name, 0x086934CF, true};
  ui::StoreUserCode(t, 0x3, "987654321");
  ui::StoreUserId(t, u"kato01");
  EXPECT_EQ(JobControlDouble::items[ui::kItemUserCode], u"98765432");
  EXPECT_EQ(JobControlDouble::items[ui::kItemUserId], u"kato01");
  EXPECT_EQ(Ini(p.name, u"UserCode"), u"<none>");
  EXPECT_FALSE(Data(p.name, u"UserCode"));
  EXPECT_EQ(JobControlDouble::opened, JobControlDouble::closed);
  EXPECT_EQ(JobControlDouble::disposed, 2);
}

// Initialisation carries the printer data's user code into the INI keys.
TEST(UserCode, InitialisationTakesOverTheCode) {
  ui::testing::TestPrinter p("012", u"code take over");
  SetData(p.name, u"UserCodeFlag", REG_BINARY, {3});
  SetData(p.name, u"UserCode", REG_BINARY, UserCodeBytes("777"));
  SetIni(p.name, u"SetUSERCODE", u"12345");  // no provisioning without 0x200000
  EXPECT_TRUE(DrvPrinterEvent(p.name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(Ini(p.name, u"UserCode"), u"777");
  EXPECT_EQ(Ini(p.name, u"USERCODE使用確定フラグ"), u"1");
  EXPECT_EQ(Ini(p.name, u"SetUSERCODE"), u"12345");
}

// KX-M095 has authentication (0x200000) and the job-control library (0x400).
TEST(UserCode, Provisioning) {
  ui::testing::TestPrinter p("095", u"code provisioning");
  JobControlDouble library;
  SetIni(p.name, u"SetUSERCODE", u"12345678");
  SetIni(p.name, u"SetAuthenticationMode", u"1");
  SetIni(p.name, u"SetAuthenticationSecureMode", u"0");
  SetIni(p.name, u"SetAuthenticationNetworkKey", u"key-1");
  SetIni(p.name, u"SetAuthenticationUserName", u"bad:name");
  EXPECT_TRUE(DrvPrinterEvent(p.name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(JobControlDouble::items[ui::kItemUserCode], u"12345678");
  EXPECT_EQ(Ini(p.name, u"SetUSERCODE"), u"<none>");
  EXPECT_EQ(JobControlDouble::items[ui::kItemNetworkKey], u"key-1");
  EXPECT_EQ(Ini(p.name, u"SetAuthenticationNetworkKey"), u"<none>");
  // The network key turned both on after the switches were applied.
  EXPECT_EQ(Data(p.name, u"Authentication"), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(Data(p.name, u"Networkcode"), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(JobControlDouble::items.count(ui::kItemAuthUser), 0u);  // a colon: refused

  // An empty user name clears the stored one and turns authentication on.
  JobControlDouble::items[ui::kItemAuthUser] = u"someone";
  SetIni(p.name, u"SetAuthenticationUserName", u"");
  SetIni(p.name, u"SetAuthenticationMode", u"0");
  EXPECT_TRUE(DrvPrinterEvent(p.name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(JobControlDouble::items.count(ui::kItemAuthUser), 0u);
  EXPECT_EQ(Data(p.name, u"Authentication"), (Bytes{1, 0, 0, 0}));
  // Invalid codes are not taken and stay for the installer to see.
  SetIni(p.name, u"SetUSERCODE", u"12a");
  EXPECT_TRUE(DrvPrinterEvent(p.name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(Ini(p.name, u"SetUSERCODE"), u"12a");
}

// The stored values come back into the settings of the UI.
TEST(UserCode, ReadBackIntoTheSettings) {
  ui::testing::TestPrinter p("012", u"code read back");
  SetData(p.name, u"UserCodeFlag", REG_BINARY, {3});
  SetData(p.name, u"UserCode", REG_BINARY, UserCodeBytes("4321"));
  SetIni(p.name, u"CSUSER", u"alice");
  settings::SettingsRecord out{};
  ASSERT_EQ(
      DrvDocumentProperties(nullptr, p.handle, p.name.data(), &out.pub, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(out.priv[settings::priv::kUserCodeFlag], 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(out.priv + settings::priv::kUserCode), "4321");
  EXPECT_EQ(settings::GetWideText(out.priv, settings::priv::kUserId, settings::priv::kUserIdChars),
            u"alice");
}

TEST(UserCode, AuthenticationNames) {
  struct Case {
    const char16_t* name;
    bool shortNames;
    bool valid;
  };
  const std::u16string longest(128, u'a');
  const std::u16string tooLong(129, u'a');
  const Case kCases[] = {
      {u"kato", true, true},
      {u"ka to", true, false},
      {u"ka to", false, true},
      {u"ka:to", false, false},
      {u"ka\"to", false, false},
      {u"kató", false, false},
      {u"", true, true},
      {longest.c_str(), false, true},
      {tooLong.c_str(), false, false},
      {longest.c_str() + 96, true, true},   // 32 characters
      {longest.c_str() + 95, true, false},  // 33
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(platform::WideToUtf8(c.name));
    EXPECT_EQ(ui::IsValidAuthenticationName(c.name, c.shortNames), c.valid);
  }
}

// The start of a document asks the job-control library for the user's name
// when the printer wants users to authenticate and the library says it asks.
TEST(UserCode, DocumentStartAuthentication) {
  ui::testing::TestPrinter p("095", u"code authentication");
  JobControlDouble library;
  JobControlDouble::items[ui::kItemAuthUser] = u"kato";
  JobControlDouble::attribute = 0x100;
  SetData(p.name, u"Authentication", REG_DWORD, {1, 0, 0, 0});
  platform::test::CapturePrinterOutput(true);
  auto dc = platform::engine::DeviceContext::Open(p.name, nullptr);
  ASSERT_TRUE(dc);
  ASSERT_TRUE(dc->StartDocument(u"authentication"));
  EXPECT_EQ(
      DrvDocumentEvent(p.handle, dc->Handle(), DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(JobControlDouble::modes, (std::vector<DWORD>{2, 3}));
  EXPECT_EQ(JobControlDouble::sizeQueries, 1);
  // Without the attribute nothing is asked.
  JobControlDouble::modes.clear();
  JobControlDouble::attribute = 0x1;
  EXPECT_EQ(
      DrvDocumentEvent(p.handle, dc->Handle(), DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(JobControlDouble::modes, (std::vector<DWORD>{2}));
  ASSERT_TRUE(dc->EndDocument());
  dc.reset();
  platform::test::CapturePrinterOutput(false);
}

}  // namespace
