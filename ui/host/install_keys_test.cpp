// A user's copy of the install keys on a terminal-server installation.
#include "ui/host/install_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/temp_root.h"

namespace {

using ui::PerUserCopy;

// One file's two times; a null first time means the file gets no keys at all.
struct Keys {
  const char16_t* first;
  const char16_t* last;
};

// Writes all four keys in section "P" with the same type and version for every case, so the system
// and user files differ only in their two times.
void Write(const std::u16string& file, const Keys& k) {
  if (k.first == nullptr) return;
  WritePrivateProfileStringW(u"P", u"DrvFirstInitTime", k.first, file.c_str());
  WritePrivateProfileStringW(u"P", u"DrvInitTime", k.last, file.c_str());
  WritePrivateProfileStringW(u"P", u"DrvInstType", u"1", file.c_str());
  WritePrivateProfileStringW(u"P", u"DrvInstVersion", u"V2.07", file.c_str());
}

// Uses the same default as the code under test, so an absent key reads as "ERR".
std::u16string Read(const std::u16string& file, const char16_t* key) {
  WCHAR value[64] = {};
  GetPrivateProfileStringW(u"P", key, u"ERR", value, 64, file.c_str());
  return value;
}

TEST(InstallKeys, PerUserCopy) {
  struct Case {
    const char* name;
    Keys system;
    Keys user;
    PerUserCopy result;
    const char16_t* userLast;  // the user's "DrvInitTime" afterwards
  };
  // Each case pairs the system's times with the user's and gives the expected answer; userLast
  // shows whether the user's file was overwritten (it holds the system's last time) or kept (it
  // holds its own).
  const Case kCases[] = {
      {"user has none: copied",
       {u"20260101000000", u"20260102000000"},
       {},
       PerUserCopy::kCopied,
       u"20260102000000"},
      {"same times: current",
       {u"20260101000000", u"20260102000000"},
       {u"20260101000000", u"20260102000000"},
       PerUserCopy::kCurrent,
       u"20260102000000"},
      {"upgraded since: copied over",
       {u"20260101000000", u"20260301000000"},
       {u"20260101000000", u"20260102000000"},
       PerUserCopy::kReinstalled,
       u"20260301000000"},
      {"installed anew: copied over",
       {u"20260501000000", u"20260501000000"},
       {u"20260101000000", u"20260102000000"},
       PerUserCopy::kReinstalled,
       u"20260501000000"},
      {"user's copy newer: kept",
       {u"20260101000000", u"20260102000000"},
       {u"20260101000000", u"20260109000000"},
       PerUserCopy::kCurrent,
       u"20260109000000"},
      {"no system data",
       {},
       {u"20260101000000", u"20260102000000"},
       PerUserCopy::kNoSystemData,
       u"20260102000000"},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the files of one case from leaking into the next.
    std::string folder = qxtest::MakeTempDir("install-keys-" + std::to_string(n++));
    std::u16string system = platform::Utf8ToWide(folder + "/system.ini");
    std::u16string user = platform::Utf8ToWide(folder + "/user.ini");
    Write(system, c.system);
    Write(user, c.user);
    // The section "P" matches the one Write used.
    EXPECT_EQ(ui::RefreshPerUserInstallKeys(system, user, u"P"), c.result);
    EXPECT_EQ(Read(user, u"DrvInitTime"), c.userLast);
  }
  // Neither has keys: the user gets fresh ones.
  std::string folder = qxtest::MakeTempDir("install-keys-fresh");
  std::u16string user = platform::Utf8ToWide(folder + "/user.ini");
  // The system file was never written, so neither file has keys and the user must get fresh ones.
  EXPECT_EQ(ui::RefreshPerUserInstallKeys(platform::Utf8ToWide(folder + "/system.ini"), user, u"P"),
            PerUserCopy::kCopied);
  // A fresh time is the current time, so only its 14-digit length can be checked.
  EXPECT_EQ(Read(user, u"DrvInitTime").size(), 14u);
  EXPECT_EQ(Read(user, u"DrvInstType"), u"1");
  EXPECT_EQ(Read(user, u"DrvInstVersion"), u"V2.07");
}

}  // namespace
