// Reading the user sizes of qxw4gl.ini for the paper geometry.
#include "settings/device_info_file.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/temp_root.h"

namespace {

TEST(DeviceInfoFile, UserSizeDimensionsAreBounded) {
  std::u16string file =
      platform::Utf8ToWide(qxtest::MakeTempDir("device-info-file") + "/qxw4gl.ini");
  struct Case {
    const char16_t* value;
    bool read;
    int first, second;
  };
  const Case kCases[] = {
      {u"265,500,700,Panel", true, 500, 700},
      {u"0, 0, 900", true, 0, 900},  // zero is read: the geometry decides about it
      {u"265,32767,1", true, 32767, 1},
      {u"265,32768,700", false, 0, 0},  // would not fit the record's 16-bit fields
      {u"265,70000,700", false, 0, 0},
      {u"265,500,99999999999999999999", false, 0, 0},
      {u"265,500", false, 0, 0},
      {u"265,x,700", false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(platform::WideToUtf8(c.value));
    WritePrivateProfileStringW(u"P", u"USER3", c.value, file.c_str());
    int first = 0, second = 0;
    EXPECT_EQ(settings::ReadUserSize(file, u"P", 3, &first, &second), c.read);
    if (c.read) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(second, c.second);
    }
  }
  int first = 0, second = 0;
  EXPECT_FALSE(settings::ReadUserSize(file, u"P", 4, &first, &second));  // missing
  EXPECT_FALSE(settings::ReadUserSize(file, u"P", 11, &first, &second));
}

}  // namespace
