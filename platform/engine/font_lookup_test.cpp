// Finding and opening font files: family names through fontconfig (generic and
// office names, the print system's Japanese faces, a family nobody has), faces
// from paths and from memory, and files that are not fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/base/text.h"
#include "platform/engine/fonts.h"
#include "tests/support/temp_root.h"

namespace {

using platform::engine::FindFontFile;
using platform::engine::Font;
using platform::engine::FontFile;
using platform::engine::FontRequest;

// One row of the lookup table: a label for failure traces, the family name asked for, and the
// family the found face must report.
struct Lookup {
  const char* name;
  std::u16string family;
  std::u16string found;  // the face's family name
};

// The fonts the build installs (scripts/install-deps) answer these.
const Lookup kLookups[] = {
    {"office sans", u"Arial", u"Liberation Sans"},
    {"office serif", u"Times New Roman", u"Liberation Serif"},
    {"office mono", u"Courier New", u"Liberation Mono"},
    {"installed name", u"Liberation Sans", u"Liberation Sans"},
    {"gothic", u"ＭＳ ゴシック", u"IPAGothic"},
    {"gothic, ASCII spelling", u"MS Gothic", u"IPAGothic"},
    {"proportional gothic", u"ＭＳ Ｐゴシック", u"IPAPGothic"},
    {"mincho", u"ＭＳ 明朝", u"IPAMincho"},
    {"vertical gothic", u"@ＭＳ ゴシック", u"IPAGothic"},
};

// Office names must resolve to the installed Liberation faces, and the full-width Japanese names,
// their ASCII spelling and the "@" vertical spelling to the IPA faces. The expected family never
// carries the "@".
TEST(FindFontFile, FamiliesMapToInstalledFaces) {
  for (const Lookup& c : kLookups) {
    // Labels every failure with the row's name, so a failing row can be told apart among the
    // loop's iterations.
    SCOPED_TRACE(c.name);
    FontFile file = FindFontFile(c.family);
    // ASSERT returns from the whole test, so rows after the first unresolved family go unchecked.
    ASSERT_TRUE(file.valid());
    EXPECT_EQ(file.family(), c.found);
    EXPECT_FALSE(file.path().empty());
  }
}

// Unknown, empty and generic names must still yield some valid face with a nonempty family, never
// an invalid file.
TEST(FindFontFile, UnknownFamiliesFallBackToABestMatch) {
  for (std::u16string family : {u"No Such Family 7", u"", u"Sans", u"未知の書体"}) {
    // Printed as quoted UTF-8, so the empty family shows up in a trace as "" rather than as
    // nothing.
    SCOPED_TRACE(testing::PrintToString(platform::WideToUtf8(family)));
    FontFile file = FindFontFile(family);
    ASSERT_TRUE(file.valid());
    EXPECT_FALSE(file.family().empty());
  }
  // A Japanese name nobody has still finds a face that covers Japanese.
  Font font;
  // RealizeFont with a family looks up a file first. SHIFTJIS_CHARSET is set only when the chosen
  // face's OS/2 table declares code page 932, so the fallback has to pick a face that covers
  // Japanese.
  ASSERT_TRUE(platform::engine::RealizeFont(FontRequest{u"未知の明朝", 50}, &font));
  EXPECT_EQ(FONTOBJ_pifi(font.Get())->jWinCharSet, SHIFTJIS_CHARSET);
}

// A machine without fonts: fontconfig reads a configuration that names no font
// folder (in a process of its own, before anything else asks fontconfig).
TEST(FindFontFileDeathTest, NoFontAtAllFailsCleanly) {
  // The threadsafe style runs the test binary again for just this test, so fontconfig in the child
  // starts fresh and reads FONTCONFIG_FILE as set below.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits 0 only when lookup fails, realising fails and the Font has no metrics block.
  // The empty matcher accepts any stderr output.
  EXPECT_EXIT(
      {
        std::string conf = qxtest::MakeTempDir("nofonts") + "/fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        FontFile file = FindFontFile(u"Sans");
        Font font;
        bool realised = platform::engine::RealizeFont(FontRequest{u"Sans", 40}, &font);
        std::exit(!file.valid() && !realised && FONTOBJ_pifi(font.Get()) == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Bold, italic and bold italic requests must each give a file other than the regular one, all in
// the same family.
TEST(FindFontFile, WeightAndSlantChooseTheFace) {
  std::string regular = FindFontFile(u"Liberation Sans").path();
  for (FontFile styled : {FindFontFile(u"Liberation Sans", FW_BOLD, false),
                          FindFontFile(u"Liberation Sans", FW_NORMAL, true),
                          FindFontFile(u"Liberation Sans", FW_BOLD, true)}) {
    ASSERT_TRUE(styled.valid());
    EXPECT_EQ(styled.family(), u"Liberation Sans");
    EXPECT_NE(styled.path(), regular);
  }
}

// Opening the same path at face index 0 must give the same face. Fonts realised from it at 40 and
// 80 share a nonzero iTTUniq but each gets its own iUniq.
TEST(FontFile, TheSameFileAndFaceIsOneFace) {
  FontFile a = FindFontFile(u"Liberation Sans");
  FontFile b = FontFile::Open(a.path(), 0);
  ASSERT_TRUE(b.valid());
  Font fa, fb;
  // An empty family only means "not vertical" here, because RealizeFont reads the request's family
  // just for a leading '@'.
  ASSERT_TRUE(platform::engine::RealizeFont(a, FontRequest{u"", 40}, &fa));
  ASSERT_TRUE(platform::engine::RealizeFont(b, FontRequest{u"", 80}, &fb));
  EXPECT_EQ(fa.Get()->iTTUniq, fb.Get()->iTTUniq);
  EXPECT_NE(fa.Get()->iUniq, fb.Get()->iUniq);
  EXPECT_NE(fa.Get()->iTTUniq, 0u);
}

// The whole file as raw bytes, in binary mode.
std::vector<BYTE> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A face read from the file's bytes must match the file face in family and units per em, while
// reporting no path.
TEST(FontFile, FacesFromMemoryServeAsFromFiles) {
  FontFile file = FindFontFile(u"Liberation Sans");
  FontFile memory = FontFile::OpenMemory(ReadBytes(file.path()));
  ASSERT_TRUE(memory.valid());
  EXPECT_TRUE(memory.path().empty());
  EXPECT_EQ(memory.family(), u"Liberation Sans");
  Font font;
  ASSERT_TRUE(platform::engine::RealizeFont(memory, FontRequest{u"", 40}, &font));
  EXPECT_EQ(FONTOBJ_pifi(font.Get())->fwdUnitsPerEm, 2048);
}

// Every bad input must give an invalid file with no family, and realising from it must leave the
// Font as it was.
TEST(FontFile, WhatIsNotAFontFailsCleanly) {
  std::string dir = qxtest::MakeTempDir("fonts");
  std::string text = dir + "/not-a-font.ttf";
  std::ofstream(text) << "0123456789 this is no font";
  std::string truncated = dir + "/truncated.ttf";
  std::vector<BYTE> bytes = ReadBytes(FindFontFile(u"Liberation Sans").path());
  // Only the first 64 bytes are kept, so the file starts like a real font but its tables are cut
  // off.
  std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 64);
  struct Bad {
    const char* name;
    FontFile file;
  };
  // Covers a missing file, an empty path, non-font text, a truncated font, a face index past the
  // file's faces, a negative index, empty and junk memory, and a default-constructed file.
  const Bad kBad[] = {
      {"missing file", FontFile::Open(dir + "/missing.ttf")},
      {"empty path", FontFile::Open("")},
      {"text file", FontFile::Open(text)},
      {"truncated file", FontFile::Open(truncated)},
      {"face index beyond the file", FontFile::Open(FindFontFile(u"Liberation Sans").path(), 3)},
      {"negative face index", FontFile::Open(FindFontFile(u"Liberation Sans").path(), -1)},
      {"no bytes", FontFile::OpenMemory({})},
      {"garbage bytes", FontFile::OpenMemory(std::vector<BYTE>(4096, 0xA5))},
      {"no face", FontFile()},
  };
  for (const Bad& c : kBad) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.file.valid());
    EXPECT_TRUE(c.file.family().empty());
    Font font;
    // RealizeFont assigns to *font only after success, so an unchanged iUniq shows that a refused
    // realisation replaced nothing.
    ULONG before = font.Get()->iUniq;
    EXPECT_FALSE(platform::engine::RealizeFont(c.file, FontRequest{u"", 40}, &font));
    EXPECT_EQ(font.Get()->iUniq, before);
    EXPECT_EQ(FONTOBJ_pifi(font.Get()), nullptr);
  }
}

}  // namespace
