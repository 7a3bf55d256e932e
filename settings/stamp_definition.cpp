// The stamp definitions' text form, their defaults and their keys in qxw4gl.ini.
#include "settings/stamp_definition.h"

#include <charconv>
#include <cstdio>

#include "platform/platform.h"
#include "settings/description.h"

namespace settings {

namespace {

// Reads the input field by field.
struct FieldReader {
  // The part of the input not yet read; each call takes its field off the front, so the fields
  // must be read in the text form's order.
  std::u16string_view rest;
  // Set once the last field has been taken; from then on every call returns an empty field, so
  // missing trailing fields come back empty and their readers fall back to defaults.
  bool done = false;

  // A field up to the next ",".
  std::u16string_view Next() {
    if (done) return {};
    std::size_t end = rest.find(u',');
    std::u16string_view field = rest.substr(0, end);
    // Without a further comma the field runs to the end of the input; e.g. "4,10" gives "4", then
    // "10" with done set, then empty fields.
    if (end == std::u16string_view::npos) {
      done = true;
      rest = {};
    } else {
      rest.remove_prefix(end + 1);
    }
    return field;
  }
  // A text up to its 0x1B, which may be followed by the field's ",". A text
  // without its 0x1B ends at the next "," as any field does.
  std::u16string_view NextText() {
    if (done) return {};
    // The 0x1B is searched past any commas, so "A, name\x1B,3" gives the text "A, name" and leaves
    // "3".
    std::size_t escape = rest.find(u'\x1B');
    // No 0x1B left: the text ends at the next comma like a plain field.
    if (escape == std::u16string_view::npos) return Next();
    std::u16string_view field = rest.substr(0, escape);
    rest.remove_prefix(escape + 1);
    // The comma after the 0x1B belongs to the text, so it is dropped. Any other character stays in
    // `rest`, as in "Arial\x1BSerif, Bold", where the next read starts at "Serif".
    if (!rest.empty() && rest.front() == u',')
      rest.remove_prefix(1);
    else if (rest.empty())
      done = true;
    return field;
  }
  // The last text: what is left, up to a 0x1B when one follows.
  std::u16string_view Rest() {
    if (done) return {};
    done = true;
    // find returns npos when no 0x1B follows, and substr then keeps the whole rest, commas
    // included.
    return rest.substr(0, rest.find(u'\x1B'));
  }
};

// A decimal number of the field, when the whole field is one.
bool ReadNumber(std::u16string_view field, std::uint32_t* value) {
  // At most 10 ASCII digits; a sign, space, exponent or any other character fails, so "-5", "9z"
  // and "1e3" all count as unreadable.
  if (field.empty() || field.size() > 10) return false;
  char digits[11] = {};
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] < u'0' || field[i] > u'9') return false;
    digits[i] = static_cast<char>(field[i]);
  }
  // from_chars rejects a value above 32 bits, e.g. "4294967296", and the end check makes sure
  // every digit was used.
  auto [end, error] = std::from_chars(digits, digits + field.size(), *value);
  return error == std::errc() && end == digits + field.size();
}

std::uint32_t NumberOr(std::u16string_view field, std::uint32_t fallback) {
  std::uint32_t v = 0;
  return ReadNumber(field, &v) ? v : fallback;
}

// A number in [low, high], else `fallback` (also for an empty field).
std::uint16_t Ranged(std::u16string_view field, std::uint32_t low, std::uint32_t high,
                     std::uint16_t fallback) {
  std::uint32_t v = 0;
  // An unreadable field takes the fallback as well, so callers need no separate empty check except
  // where empty means something else (the density).
  if (!ReadNumber(field, &v) || v < low || v > high) return fallback;
  return static_cast<std::uint16_t>(v);
}

// A field of 16 bits; what does not fit counts as 0.
std::uint16_t Word(std::u16string_view field) {
  std::uint32_t v = NumberOr(field, 0);
  // A value too large for 16 bits becomes 0, not a truncated value; e.g. "65536" reads as 0.
  return v > 0xFFFF ? 0 : static_cast<std::uint16_t>(v);
}

// Only the single character "1" is on; "01", "true" and "1 " are all off.
bool Flag(std::u16string_view field) { return field == u"1"; }

// The digits come out in ASCII and are widened one by one. 16 bytes hold any 32-bit value and its
// terminator.
void AppendNumber(std::u16string& out, std::uint32_t v) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(v));
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(digits[i]));
}

struct DefaultStamp {
  const char16_t* name;
  const char16_t* text;
  std::uint16_t frame;
  std::uint16_t textSize;
  const char16_t* textFont;
};

// The stamps 0 to 4 a printer starts with.
// clang-format off
constexpr DefaultStamp kDefaultStamps[] = {
    {u"CONFIDENTIAL", u"CONFIDENTIAL", kStampFrameRectangle, 35, u"Times New Roman"},
    {u"マルヒ",       u"秘",           kStampFrameCircle,    50, u"ＭＳ ゴシック"},
    {u"社外秘",       u"社外秘",       kStampFrameRectangle, 50, u"ＭＳ ゴシック"},
    {u"DRAFT",        u"DRAFT",        kStampFrameNone,      50, u"ＭＳ ゴシック"},
    {u"COPY",         u"COPY",         kStampFrameRectangle, 50, u"ＭＳ ゴシック"},
};
// clang-format on

}  // namespace

void SetStampText(char16_t (&field)[kStampTextChars + 1], std::u16string_view text) {
  // Keeps at most 32 characters and zero-fills the rest of the field, index 32 included, so every
  // field ends in a terminator whatever the input.
  std::size_t n = text.size() < kStampTextChars ? text.size() : kStampTextChars;
  for (std::size_t i = 0; i < n; ++i) field[i] = text[i];
  for (std::size_t i = n; i <= kStampTextChars; ++i) field[i] = 0;
}

std::u16string_view StampText(const char16_t (&field)[kStampTextChars + 1]) {
  std::size_t n = 0;
  while (n < kStampTextChars && field[n] != 0) ++n;
  return {field, n};
}

StampDefinition ParseStampDefinition(std::u16string_view text) {
  StampDefinition s;
  FieldReader r{text};
  // Each Next, NextText or Rest call takes the next field in the order the header lists, and each
  // result goes to its member.
  if (Flag(r.Next())) s.flags |= kStampOn;
  if (Flag(r.Next())) s.flags |= kStampDate;
  if (Flag(r.Next())) s.flags |= kStampText;
  SetStampText(s.name, r.NextText());
  s.datePosition = Word(r.Next());
  s.dateLayout = Word(r.Next());
  s.dateSize = Ranged(r.Next(), 6, 100, kDefaultDateSize);
  SetStampText(s.text, r.NextText());
  s.textPosition = Word(r.Next());
  s.textColour = NumberOr(r.Next(), 0);
  s.frame = Word(r.Next());
  s.textSize = Ranged(r.Next(), 6, 999, kDefaultTextSize);
  std::u16string_view density = r.Next();
  // An empty density is 0, but a present one out of 0 to 100 or unreadable is 50; e.g. "" gives 0,
  // "101" and "9z" give 50.
  s.density = density.empty() ? 0 : Ranged(density, 0, 100, 50);
  s.angle = Ranged(r.Next(), 0, 359, 0);
  if (Flag(r.Next())) s.style |= kStampOpaque;
  if (Flag(r.Next())) s.style |= kStampDateRed;
  if (Flag(r.Next())) s.style |= kStampTextRed;
  s.dateColour = NumberOr(r.Next(), 0);
  SetStampText(s.textFont, r.NextText());
  // The date font is the last field, so it takes what is left, commas and all.
  SetStampText(s.dateFont, r.Rest());
  return s;
}

std::u16string FormatStampDefinition(const StampDefinition& s) {
  std::u16string out;
  // Every flag and number is followed by a comma. A text is followed by its 0x1B, and the comma
  // after it is appended separately, so the reader finds the pair the header describes.
  auto flag = [&out](bool on) { out += on ? u"1," : u"0,"; };
  auto number = [&out](std::uint32_t v) {
    AppendNumber(out, v);
    out += u',';
  };
  auto text = [&out](const char16_t(&field)[kStampTextChars + 1]) {
    out += StampText(field);
    out += u'\x1B';
  };
  flag(s.flags & kStampOn);
  flag(s.flags & kStampDate);
  flag(s.flags & kStampText);
  text(s.name);
  out += u',';
  number(s.datePosition);
  number(s.dateLayout);
  number(s.dateSize);
  text(s.text);
  out += u',';
  number(s.textPosition);
  number(s.textColour);
  number(s.frame);
  number(s.textSize);
  number(s.density);
  number(s.angle);
  flag(s.style & kStampOpaque);
  flag(s.style & kStampDateRed);
  flag(s.style & kStampTextRed);
  number(s.dateColour);
  text(s.textFont);
  out += u',';
  // The date font ends the form with neither a 0x1B nor a comma, matching Rest on the reading
  // side.
  out += StampText(s.dateFont);
  return out;
}

bool IsPrinterFontName(std::u16string_view font) {
  return font.empty() || font == kPrinterFontName;
}

std::uint8_t DefaultStampStyle(const Description& d) {
  std::uint32_t function = d.PrinterFunction();
  // Returns 0 unless the device is PrinterType 5 with PrinterFunction bit 0x100000. When bit
  // 0x1000000 is also set, the device must be a colour device as well.
  if (d.PrinterType() != 5 || !(function & 0x100000)) return 0;
  if ((function & 0x1000000) && !d.ColorDevice()) return 0;
  return kStampOpaque;
}

StampDefinition DefaultStampDefinition(int number, std::uint8_t style) {
  StampDefinition s;
  // Numbers outside 0 to 4 get the member defaults: every flag off, empty texts, date size 10,
  // text size 50, and the `style` argument is not applied.
  if (number < 0 || number >= static_cast<int>(std::size(kDefaultStamps))) return s;
  const DefaultStamp& d = kDefaultStamps[number];
  s.flags = kStampOn | kStampText;
  SetStampText(s.name, d.name);
  s.datePosition = 4;
  s.dateLayout = 10;
  s.dateSize = kDefaultDateSize;
  SetStampText(s.text, d.text);
  s.textPosition = 1;
  s.textColour = 0;
  s.frame = d.frame;
  s.textSize = d.textSize;
  s.density = 50;
  s.angle = 0;
  s.style = style;
  s.dateColour = 0;
  SetStampText(s.textFont, d.textFont);
  SetStampText(s.dateFont, u"ＭＳ Ｐゴシック");
  return s;
}

std::u16string StampKey(int number) {
  std::u16string key = u"STAMPDATA";
  if (number < 0) key += u'-';
  // Negation goes through unsigned arithmetic so that INT_MIN works too: 0u - 0x80000000 is
  // 0x80000000, giving "STAMPDATA-2147483648".
  AppendNumber(key, number < 0 ? 0u - static_cast<std::uint32_t>(number)
                               : static_cast<std::uint32_t>(number));
  return key;
}

std::u16string ReadStampValue(const std::u16string& iniFile, const std::u16string& printer,
                              int number) {
  WCHAR value[261] = {};
  // The size passed leaves room for the terminator, so at most 260 characters come back; the empty
  // default makes a missing key read as empty.
  GetPrivateProfileStringW(printer.c_str(), StampKey(number).c_str(), u"", value, 261,
                           iniFile.c_str());
  return value;
}

int ReadStampCount(const std::u16string& iniFile, const std::u16string& printer) {
  UINT n =
      GetPrivateProfileIntW(printer.c_str(), u"STAMPCOUNT", kDefaultStampCount, iniFile.c_str());
  // Any stored value outside 1 to 16, including 0 and values the API returns for non-numeric text,
  // yields the default 5.
  return n >= 1 && n <= kStampNumbers ? static_cast<int>(n) : kDefaultStampCount;
}

bool WriteStampDefinition(const std::u16string& iniFile, const std::u16string& printer, int number,
                          const StampDefinition& stamp) {
  std::u16string value = FormatStampDefinition(stamp);
  return WritePrivateProfileStringW(printer.c_str(), StampKey(number).c_str(), value.c_str(),
                                    iniFile.c_str()) != FALSE;
}

bool WriteStampCount(const std::u16string& iniFile, const std::u16string& printer, int count) {
  std::u16string value;
  // The count is written as given; ReadStampCount applies its 1 to 16 range only when the count is
  // read back.
  AppendNumber(value, static_cast<std::uint32_t>(count));
  return WritePrivateProfileStringW(printer.c_str(), u"STAMPCOUNT", value.c_str(),
                                    iniFile.c_str()) != FALSE;
}

}  // namespace settings
