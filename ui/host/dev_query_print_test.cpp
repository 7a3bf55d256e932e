// Whether a job may print, on the sample printer KX-M012 (papers A3, A4, B4, B5;
// trays "自動ﾄﾚｲ選択^7", "ﾄﾚｲ1^257", "手差しﾄﾚｲ^259").
#include "ui/host/dev_query_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_record.h"
#include "settings/sticky_data.h"
#include "ui/host/convert_devmode.h"
#include "ui/host/test_printer.h"

namespace {

using settings::SettingsRecord;

struct Printer : ui::testing::TestPrinter {
  using TestPrinter::TestPrinter;
  SettingsRecord Job() {
    SettingsRecord r{};
    LONG size = sizeof r;
    EXPECT_TRUE(DrvConvertDevMode(name.data(), nullptr, &r.pub, &size, CDM_DRIVER_DEFAULT));
    r.pub.dmFields = DM_PAPERSIZE;
    r.pub.dmPaperSize = 8;  // A3
    return r;
  }
  // The answer and the reason (empty when the job may print).
  bool Ask(SettingsRecord& job, std::u16string* reason, DWORD chars = 128,
           DWORD* needed = nullptr) {
    std::vector<WCHAR> buffer(chars + 1, u'#');
    DEVQUERYPRINT_INFO info{
        sizeof(DEVQUERYPRINT_INFO), 1, handle, &job.pub, buffer.data(), chars, 0};
    BOOL ok = DevQueryPrintEx(&info);
    *reason = ok ? u"" : std::u16string(platform::WideView(buffer.data(), chars));
    EXPECT_EQ(buffer[chars], u'#');  // nothing past the buffer
    if (needed) *needed = info.cchNeeded;
    return ok;
  }
};

// A form-to-tray table of the current form: size word, entries of three texts
// and a flag, closing 0.
std::vector<unsigned char> TrayTable(
    const std::vector<std::pair<std::u16string, std::u16string>>& e) {
  std::vector<unsigned char> t(2, 0);
  auto word = [&](char16_t c) {
    t.push_back(static_cast<unsigned char>(c & 0xFF));
    t.push_back(static_cast<unsigned char>(c >> 8));
  };
  for (const auto& [tray, form] : e) {
    for (char16_t c : tray + u'\0' + form + u'\0' + u'\0') word(c);
    word(1);
  }
  word(0);
  t[0] = static_cast<unsigned char>(t.size());
  t[1] = static_cast<unsigned char>(t.size() >> 8);
  return t;
}

void SetTable(Printer& p, const std::vector<std::pair<std::u16string, std::u16string>>& e) {
  std::vector<unsigned char> t = TrayTable(e);
  ASSERT_TRUE(settings::WriteTrayFormTable(p.handle, t.data(), static_cast<DWORD>(t.size())));
}

TEST(DevQueryPrint, NoRecordOrNoTablePrints) {
  Printer p("012", u"query plain");
  EXPECT_TRUE(DevQueryPrintEx(nullptr));
  DEVQUERYPRINT_INFO info{sizeof info, 1, p.handle, nullptr, nullptr, 0, 0};
  EXPECT_TRUE(DevQueryPrintEx(&info));
  // Without a form-to-tray table every job with a paper passes, whatever tray.
  std::u16string reason;
  for (short source : {7, 256, 257, 15, 1}) {
    SCOPED_TRACE(source);
    SettingsRecord job = p.Job();
    job.pub.dmFields |= DM_DEFAULTSOURCE;
    job.pub.dmDefaultSource = source;
    EXPECT_TRUE(p.Ask(job, &reason));
  }
}

// A job that names no paper (neither a code nor a form name) on a standard code
// has no form: the device has no paper loaded for it.
TEST(DevQueryPrint, NoPaperNamed) {
  Printer p("012", u"query no paper");
  SettingsRecord job = p.Job();
  job.pub.dmFields = DM_ORIENTATION;
  std::u16string reason;
  EXPECT_FALSE(p.Ask(job, &reason));
  EXPECT_EQ(reason, u"Paper not loaded in the device");
  job.pub.dmFields = DM_FORMNAME;
  EXPECT_TRUE(p.Ask(job, &reason));
}

// Manual feed (4, or 6) takes any paper a PageSize option holds (by name, size
// or a larger option) and does not look at the form-to-tray table.
TEST(DevQueryPrint, ManualFeed) {
  Printer p("012", u"query manual");
  SetTable(p, {});  // an empty table refuses every tray
  struct Case {
    const char* name;
    short source;
    short paper;
    bool ok;
  };
  const Case kCases[] = {
      {"A3 by name", 4, 8, true},
      {"A5 fits into B5", 6, 11, true},
      {"A0 is larger than every option", 4, 267, false},
      {"B1 likewise, envelope feed", 6, 280, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SettingsRecord job = p.Job();
    job.pub.dmFields |= DM_DEFAULTSOURCE;
    job.pub.dmDefaultSource = c.source;
    job.pub.dmPaperSize = c.paper;
    std::u16string reason;
    EXPECT_EQ(p.Ask(job, &reason), c.ok);
    EXPECT_EQ(reason, c.ok ? u"" : u"Paper size not supported on the device");
  }
}

// The tray asked for must be an entry of the table; without a tray any entry
// will do.
TEST(DevQueryPrint, FormToTrayTable) {
  Printer p("012", u"query trays");
  SetTable(p, {{u"ﾄﾚｲ1^257", u"A4"}});
  struct Case {
    const char* name;
    DWORD fields;
    short source;
    const char16_t* reason;
  };
  const Case kCases[] = {
      {"first slot by 7 is not in the table", DM_DEFAULTSOURCE, 7,
       u"A3 not loaded in tray 自動ﾄﾚｲ選択^7"},
      {"slot 1 by 256 is", DM_DEFAULTSOURCE, 256, u""},
      {"slot 2 by 257 is not", DM_DEFAULTSOURCE, 257, u"A3 not loaded in tray 手差しﾄﾚｲ^259"},
      {"no such slot: no tray", DM_DEFAULTSOURCE, 300, u""},
      {"15: no tray", DM_DEFAULTSOURCE, 15, u""},
      {"no source asked", 0, 7, u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SettingsRecord job = p.Job();
    job.pub.dmFields |= c.fields;
    job.pub.dmDefaultSource = c.source;
    std::u16string reason;
    EXPECT_EQ(p.Ask(job, &reason), *c.reason == 0);
    EXPECT_EQ(reason, c.reason);
  }
  // An empty table holds no tray at all: the missing tray name is one blank.
  SetTable(p, {});
  SettingsRecord job = p.Job();
  std::u16string reason;
  EXPECT_FALSE(p.Ask(job, &reason));
  EXPECT_EQ(reason, u"A3 not loaded in tray  ");
}

// A small buffer gets the start of the reason, terminated; the needed size is
// the whole reason and its terminator.
TEST(DevQueryPrint, SmallErrorBuffer) {
  Printer p("012", u"query small");
  SettingsRecord job = p.Job();
  job.pub.dmFields = 0;
  const std::u16string full = u"Paper not loaded in the device";
  for (DWORD chars : {1u, 6u, 30u, 31u, 40u}) {
    SCOPED_TRACE(chars);
    std::u16string reason;
    DWORD needed = 0;
    EXPECT_FALSE(p.Ask(job, &reason, chars, &needed));
    EXPECT_EQ(needed, full.size() + 1);
    EXPECT_EQ(reason, full.substr(0, chars - 1));
  }
  DWORD needed = 0;
  std::u16string reason;
  EXPECT_FALSE(p.Ask(job, &reason, 0, &needed));
  EXPECT_EQ(needed, full.size() + 1);
}

}  // namespace
