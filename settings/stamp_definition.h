// The stamp definitions of a printer as the settings UI keeps them in its
// section of qxw4gl.ini: "STAMPCOUNT" and one "STAMPDATA<n>" key per stamp (0 to
// 15) in the text form below. The render library reads the selected one at the
// end of each page; saved-settings files carry the same text form.
//
// Text form, fields separated by ",": stamp on, date stamp on, text stamp on
// ("1"/"0"); name, 0x1B; date position; date layout; date size; text, 0x1B;
// text position; text colour; frame; text size; density; angle; opaque; date
// red; text red ("1"/"0"); date colour; text font, 0x1B; date font. The 0x1B
// ends a text, so a text may hold commas.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

class Description;

// Stamp flags.
constexpr std::uint8_t kStampOn = 0x1;
constexpr std::uint8_t kStampDate = 0x2;
constexpr std::uint8_t kStampText = 0x4;
// Style flags.
constexpr std::uint8_t kStampOpaque = 0x1;
constexpr std::uint8_t kStampDateRed = 0x2;
constexpr std::uint8_t kStampTextRed = 0x4;

// Frames of the text stamp.
constexpr std::uint16_t kStampFrameNone = 0;
constexpr std::uint16_t kStampFrameRectangle = 1;
constexpr std::uint16_t kStampFrameCircle = 2;

// Texts hold at most 32 characters and their terminator.
constexpr std::size_t kStampTextChars = 32;
constexpr int kStampNumbers = 16;
constexpr int kDefaultStampCount = 5;

constexpr std::uint16_t kDefaultDateSize = 10;
constexpr std::uint16_t kDefaultTextSize = 50;

// The font name that stands for the printer's own font.
inline constexpr char16_t kPrinterFontName[] = u"ﾌﾟﾘﾝﾀﾌｫﾝﾄを使用する";

struct StampDefinition {
  std::uint8_t flags = 0;
  char16_t name[kStampTextChars + 1] = {};
  std::uint16_t datePosition = 0;
  std::uint16_t dateLayout = 0;
  std::uint16_t dateSize = kDefaultDateSize;
  char16_t text[kStampTextChars + 1] = {};
  std::uint16_t textPosition = 0;
  std::uint32_t textColour = 0;  // 0x00RRGGBB
  std::uint16_t frame = kStampFrameNone;
  std::uint16_t textSize = kDefaultTextSize;
  std::uint16_t density = 0;
  std::uint16_t angle = 0;
  std::uint8_t style = 0;
  std::uint32_t dateColour = 0;  // 0x00RRGGBB
  char16_t textFont[kStampTextChars + 1] = {};
  char16_t dateFont[kStampTextChars + 1] = {};
};

// Reads the text form. A flag is on only when its field is exactly "1"; an
// empty or out-of-range size takes its default (date 6 to 100, 10; text 6 to
// 999, 50); an empty density is 0 and one above 100 is 50; an empty or
// out-of-range angle is 0. A number that cannot be read counts as empty. Each
// text keeps its first 32 characters; a text without its 0x1B ends at the next
// "," (the date font, the last field, takes the rest). Missing fields keep these
// defaults; nothing in the input can overrun a field.
StampDefinition ParseStampDefinition(std::u16string_view text);

// The text form of a definition, texts cut to 32 characters.
std::u16string FormatStampDefinition(const StampDefinition& stamp);

// Copies `text` into a stamp text field, cut to 32 characters and terminated.
void SetStampText(char16_t (&field)[kStampTextChars + 1], std::u16string_view text);
// The text of a field, up to its terminator.
std::u16string_view StampText(const char16_t (&field)[kStampTextChars + 1]);

// Whether a font name means the printer's font: empty or kPrinterFontName.
bool IsPrinterFontName(std::u16string_view font);

// The style flags of the default definitions: opaque on a PrinterType 5 device
// that takes Windows fonts for stamps (PrinterFunction 0x100000), and with
// PrinterFunction 0x1000000 only when it prints in colour.
std::uint8_t DefaultStampStyle(const Description& description);

// The definition the UI shows for `number` until the user saves one: the five
// defaults for 0 to 4, an empty definition with every flag off for 5 to 15.
StampDefinition DefaultStampDefinition(int number, std::uint8_t style);

// "STAMPDATA<number>", the number in decimal with its sign (a number outside 0
// to 15 names a key the UI never writes).
std::u16string StampKey(int number);

// The "STAMPDATA<number>" value of a printer's section, at most 260
// characters; empty when missing.
std::u16string ReadStampValue(const std::u16string& iniFile, const std::u16string& printer,
                              int number);
// "STAMPCOUNT", 1 to 16; the default 5 when missing or out of range.
int ReadStampCount(const std::u16string& iniFile, const std::u16string& printer);
// Writes "STAMPDATA<number>"; false when it cannot be written.
[[nodiscard]] bool WriteStampDefinition(const std::u16string& iniFile,
                                        const std::u16string& printer, int number,
                                        const StampDefinition& stamp);
[[nodiscard]] bool WriteStampCount(const std::u16string& iniFile, const std::u16string& printer,
                                   int count);

}  // namespace settings
