// Reading job scripts: each line is split into words, its keyword is looked up
// in the line table, and the line's handler checks its words and adds a call or
// changes the drawing state that the following drawing calls carry.
#include "tools/jobscript/job_script.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/text.h"
#include "platform/engine/engine_objects.h"
#include "platform/engine/fonts.h"
#include "settings/settings_record.h"
#include "tools/jobscript/record_assignment.h"

namespace jobscript {

namespace {

// A word of a script line as SplitWords made it; `quoted` marks a word written in double quotes,
// and the number, colour, name and keyword checks refuse quoted words, so "12" in quotes is text
// while 12 is a number.
struct Word {
  std::string text;
  bool quoted = false;
};

using Words = std::vector<Word>;

// Where the reader is in the document, for the checks of the call order.
enum class Place { kBeforeDocument, kInDocument, kInPage, kAfterDocument };

// The state carried from one line to the next while a script is read: the job being filled, where
// the lines are in the document, the drawing attributes copied into each drawing call, the number
// of the line being read (from 1), and the message of the check that failed.
struct Reader {
  Job* job = nullptr;
  Place place = Place::kBeforeDocument;
  JobCall state;  // the drawing attributes the next drawing call is made with
  int line = 0;
  std::string error;
};

// Stores the message and returns false, so a handler can end with `return Fail(...)` or `ok ||
// Fail(...)` and the failure travels up through ReadLine to ReadJobScript.
bool Fail(Reader& r, std::string message) {
  r.error = std::move(message);
  return false;
}

// Splits a line into words at blanks; a word in double quotes keeps its blanks,
// with \" and \\ inside it.
bool SplitWords(std::string_view text, Words* words, std::string* error) {
  // Blanks are space, tab and carriage return, so a line ending in CR (from CRLF text) leaves no
  // empty word. Example: `text "a \"b\"" x` gives three words: text, a "b" (quoted) and x.
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
      ++i;
      continue;
    }
    Word w;
    if (text[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) c = text[i++];
        w.text += c;
      }
      if (!closed) {
        *error = "a quoted text is not closed";
        return false;
      }
      // The closing quote must be followed by a blank or the end of the line, so `"a"b` is refused
      // instead of being read as two words.
      if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
        *error = "a blank must follow a quoted text";
        return false;
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
        // Outside quotes a double quote may not appear at all, so a quote can only open a word.
        if (text[i] == '"') {
          *error = "a quote inside a word";
          return false;
        }
        w.text += text[i++];
      }
    }
    words->push_back(std::move(w));
  }
  return true;
}

// from_chars does not take a leading '+', so it is stepped over first. The word must be unquoted
// and read to its end ("1.5x" fails). `*value != *value` holds only for NaN, which from_chars
// produces from "nan".
bool Number(Reader& r, const Word& w, const char* what, double* value) {
  const char* begin = w.text.data();
  const char* end = begin + w.text.size();
  if (!w.text.empty() && *begin == '+') ++begin;
  auto [stop, ec] = std::from_chars(begin, end, *value);
  if (w.quoted || w.text.empty() || ec != std::errc() || stop != end || *value != *value) {
    return Fail(r, "'" + w.text + "' is not a number (" + what + ")");
  }
  // Device coordinates the engine can hold in 28.4 and widths alike.
  if (*value < -134217727.0 || *value > 134217727.0) {
    return Fail(r, "'" + w.text + "' is out of range (" + what + ")");
  }
  return true;
}

// Reads a whole number in decimal, or in hexadecimal after a 0x prefix; with a prefix no sign may
// come before it, and in decimal a leading '+' is not taken. A value too large for long long makes
// from_chars fail, so it is reported as not a whole number and not as out of range.
bool Integer(Reader& r, const Word& w, const char* what, long long low, long long high,
             long long* value) {
  const char* begin = w.text.data();
  const char* end = begin + w.text.size();
  int base = 10;
  // The size must be above 2, so a bare "0x" stays decimal and fails at the 'x'.
  if (w.text.size() > 2 && w.text[0] == '0' && (w.text[1] == 'x' || w.text[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  auto [stop, ec] = std::from_chars(begin, end, *value, base);
  if (w.quoted || w.text.empty() || ec != std::errc() || stop != end) {
    return Fail(r, "'" + w.text + "' is not a whole number (" + what + ")");
  }
  // Example: `escape 0x1004` reads 4100 in base 16, which lies inside 0 to 0xFFFFFFFF.
  if (*value < low || *value > high) {
    return Fail(r, std::string(what) + " " + w.text + " is outside " + std::to_string(low) +
                       " to " + std::to_string(high));
  }
  return true;
}

// Takes only '#' and exactly six hexadecimal digits. Example: "#FF8000" reads 0xFF8000, giving red
// 0xFF, green 0x80 and blue 0x00, that is RGB(255, 128, 0).
bool Colour(Reader& r, const Word& w, COLORREF* colour) {
  unsigned value = 0;
  if (!w.quoted && w.text.size() == 7 && w.text[0] == '#') {
    auto [stop, ec] = std::from_chars(w.text.data() + 1, w.text.data() + 7, value, 16);
    if (ec == std::errc() && stop == w.text.data() + 7) {
      *colour = RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
                    static_cast<BYTE>(value));
      return true;
    }
  }
  return Fail(r, "'" + w.text + "' is not a colour #RRGGBB");
}

// Appends to `bytes` without clearing it. Every pair of digits becomes one byte: "0aFF" gives
// 0x0A, 0xFF. An empty word passes and adds nothing.
bool Hex(Reader& r, const Word& w, std::vector<unsigned char>* bytes) {
  if (w.text.size() % 2 != 0) return Fail(r, "hexadecimal bytes come in pairs of digits");
  for (std::size_t i = 0; i < w.text.size(); i += 2) {
    unsigned value = 0;
    auto [stop, ec] = std::from_chars(w.text.data() + i, w.text.data() + i + 2, value, 16);
    if (ec != std::errc() || stop != w.text.data() + i + 2) {
      return Fail(r, "'" + w.text.substr(i, 2) + "' is not a hexadecimal byte");
    }
    bytes->push_back(static_cast<unsigned char>(value));
  }
  return true;
}

// A word among the names of a table; its value in `value`.
struct Named {
  const char* name;
  ULONG value;
};

// clang-format off
constexpr Named kHatches[] = {
    {"horizontal", HS_HORIZONTAL}, {"vertical", HS_VERTICAL}, {"fdiagonal", HS_FDIAGONAL},
    {"bdiagonal", HS_BDIAGONAL},   {"cross", HS_CROSS},       {"diagcross", HS_DIAGCROSS},
};
// The bitmap formats of patterns and images; PatternSize and ReadBitmap derive the row size and
// the palette limit from them.
constexpr Named kFormats[] = {
    {"1bpp", BMF_1BPP}, {"4bpp", BMF_4BPP}, {"8bpp", BMF_8BPP}, {"24bpp", BMF_24BPP},
};
// The joins and caps of a geometric line (see OnLine).
constexpr Named kJoins[] = {{"round", JOIN_ROUND}, {"bevel", JOIN_BEVEL}, {"miter", JOIN_MITER}};
constexpr Named kCaps[] = {
    {"round", ENDCAP_ROUND}, {"square", ENDCAP_SQUARE}, {"butt", ENDCAP_BUTT},
};
// The binary raster operations by their numbers (1 to 16) or these names.
constexpr Named kRops[] = {
    {"black", R2_BLACK},     {"notmergepen", R2_NOTMERGEPEN}, {"masknotpen", R2_MASKNOTPEN},
    {"notcopypen", R2_NOTCOPYPEN}, {"maskpennot", R2_MASKPENNOT}, {"not", R2_NOT},
    {"xorpen", R2_XORPEN},   {"notmaskpen", R2_NOTMASKPEN},   {"maskpen", R2_MASKPEN},
    {"notxorpen", R2_NOTXORPEN}, {"nop", R2_NOP},             {"mergenotpen", R2_MERGENOTPEN},
    {"copypen", R2_COPYPEN}, {"mergepennot", R2_MERGEPENNOT}, {"mergepen", R2_MERGEPEN},
    {"white", R2_WHITE},
};
// How an image is stretched to a target of another size.
constexpr Named kStretchModes[] = {
    {"blackonwhite", BLACKONWHITE}, {"whiteonblack", WHITEONBLACK},
    {"coloroncolor", COLORONCOLOR}, {"halftone",     HALFTONE},
};
// clang-format on

template <std::size_t N>
bool Choose(Reader& r, const Word& w, const Named (&table)[N], const char* what, ULONG* value) {
  // The match is exact and case sensitive, and a quoted word never matches. On failure every name
  // of the table is listed in its order, and the article depends on the first letter of `what`:
  // "an image format", "a hatch style".
  for (const Named& n : table) {
    if (!w.quoted && w.text == n.name) {
      *value = n.value;
      return true;
    }
  }
  std::string names;
  for (const Named& n : table) names += std::string(names.empty() ? "" : ", ") + n.name;
  const char* article = std::strchr("aeiou", what[0]) != nullptr ? "an " : "a ";
  return Fail(r, "'" + w.text + "' is not " + article + what + " (" + names + ")");
}

// A word that begins with a digit is read as a number from 1 to 16, which Integer also takes in
// hexadecimal: "0x0D" gives 13. Any other word must be one of kRops' names.
bool Rop(Reader& r, const Word& w, ULONG* rop) {
  if (!w.text.empty() && w.text[0] >= '0' && w.text[0] <= '9') {
    long long n = 0;
    if (!Integer(r, w, "raster operation", 1, 16, &n)) return false;
    *rop = static_cast<ULONG>(n);
    return true;
  }
  return Choose(r, w, kRops, "raster operation", rop);
}

// `n` counts the words after the keyword. ReadLine dispatches only lines with at least one word,
// so the subtraction cannot wrap. Example: "origin 1 2" gives n = 2.
bool Count(Reader& r, const Words& words, std::size_t low, std::size_t high, const char* form) {
  std::size_t n = words.size() - 1;
  if (n >= low && n <= high) return true;
  return Fail(r, std::string("expected: ") + form);
}

// The payload of an escape or pass-through: "hex BYTES" or "text TEXT".
bool Payload(Reader& r, const Words& words, std::size_t at, std::vector<unsigned char>* data) {
  // Uses the two words at `at`: a kind and its data. Text is taken as the bytes of the word as
  // written (UTF-8, no terminator added). Whatever follows these two words is checked by the
  // callers.
  if (at + 1 >= words.size()) return Fail(r, "expected hex BYTES or text \"TEXT\"");
  const Word& kind = words[at];
  if (!kind.quoted && kind.text == "hex") return Hex(r, words[at + 1], data);
  if (!kind.quoted && kind.text == "text") {
    data->assign(words[at + 1].text.begin(), words[at + 1].text.end());
    return true;
  }
  return Fail(r, "'" + kind.text + "': the data is hex BYTES or text \"TEXT\"");
}

// ---------------------------------------------------------------------------
// The job's lines.

bool BeforeDocument(Reader& r, const char* keyword) {
  // True only before start-document; the keyword goes into the message.
  if (r.place == Place::kBeforeDocument) return true;
  return Fail(r, std::string(keyword) + " comes before start-document");
}

bool Assignments(Reader& r, const Words& words, std::vector<Assignment>* out) {
  // Each word after the keyword is one NAME=VALUE, tried in turn on the same scratch record, so a
  // later assignment is checked after the earlier ones. The first refused word ends the line, with
  // AssignRecordMember's reason as the message.
  if (words.size() < 2) return Fail(r, "expected NAME=VALUE ...");
  // Checked on a record of its own: the values are made on the job's record later.
  auto scratch = std::make_unique<settings::SettingsRecord>();
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string why;
    if (!AssignRecordMember(reinterpret_cast<unsigned char*>(scratch.get()), words[i].text, &why)) {
      return Fail(r, why);
    }
    // The line number goes with each assignment, so a value that fails when it is applied later
    // can still be traced to its line.
    out->push_back({{r.line}, words[i].text});
  }
  return true;
}

bool OnPrinter(Reader& r, const Words& words) {
  // May be given more than once before the document; the last name wins. An empty quoted name is
  // refused.
  if (!BeforeDocument(r, "printer") || !Count(r, words, 1, 1, "printer \"NAME\"")) return false;
  r.job->printer = words[1].text;
  return !r.job->printer.empty() || Fail(r, "the printer name is empty");
}

bool OnSet(Reader& r, const Words& words) {
  // Within the document the settings change only through reset, which is a call of its own.
  // Several set lines add to the same list, in order.
  if (r.place != Place::kBeforeDocument) {
    return Fail(r, "set comes before start-document; between pages use reset");
  }
  return Assignments(r, words, &r.job->settings);
}

bool OnDocument(Reader& r, const Words& words) {
  // Unlike printer and owner, an empty name passes here.
  if (!BeforeDocument(r, "document") || !Count(r, words, 1, 1, "document \"NAME\"")) return false;
  r.job->documentName = words[1].text;
  return true;
}

bool OnOwner(Reader& r, const Words& words) {
  if (!BeforeDocument(r, "owner") || !Count(r, words, 1, 1, "owner \"USER\"")) return false;
  r.job->owner = words[1].text;
  return !r.job->owner.empty() || Fail(r, "the owner is empty");
}

// ---------------------------------------------------------------------------
// Control lines.

void Add(Reader& r, CallKind kind) {
  // A control call carries only its kind and line, with none of the drawing state.
  JobCall call;
  call.kind = kind;
  call.origin.line = r.line;
  r.job->calls.push_back(std::move(call));
}

bool OnStartDocument(Reader& r, const Words& words) {
  if (!Count(r, words, 0, 0, "start-document")) return false;
  // The place never goes back to kBeforeDocument, so a second start-document always fails.
  if (r.place != Place::kBeforeDocument) return Fail(r, "a job holds one document");
  r.place = Place::kInDocument;
  Add(r, CallKind::kStartDocument);
  return true;
}

bool OnStartPage(Reader& r, const Words& words) {
  if (!Count(r, words, 0, 0, "start-page")) return false;
  if (r.place == Place::kInPage) return Fail(r, "a page is open: end-page first");
  if (r.place != Place::kInDocument) return Fail(r, "start-page outside the document");
  r.place = Place::kInPage;
  // Counted while reading, so the job's page count is complete before it is played.
  ++r.job->pages;
  Add(r, CallKind::kStartPage);
  return true;
}

bool OnEndPage(Reader& r, const Words& words) {
  if (!Count(r, words, 0, 0, "end-page")) return false;
  if (r.place != Place::kInPage) return Fail(r, "end-page without an open page");
  r.place = Place::kInDocument;
  Add(r, CallKind::kEndPage);
  return true;
}

bool OnEndDocument(Reader& r, const Words& words) {
  if (!Count(r, words, 0, 0, "end-document")) return false;
  if (r.place == Place::kInPage) return Fail(r, "a page is open: end-page first");
  if (r.place != Place::kInDocument) return Fail(r, "end-document without a document");
  // After this, lines that check the place fail; the drawing state lines check no place and are
  // still taken.
  r.place = Place::kAfterDocument;
  Add(r, CallKind::kEndDocument);
  return true;
}

// True in the document, whether or not a page is open.
bool InDocument(Reader& r, const char* keyword) {
  if (r.place == Place::kInDocument || r.place == Place::kInPage) return true;
  return Fail(r, std::string(keyword) + " outside the document");
}

// A reset carries its assignments in its own call, not in the job's starting settings, and is
// allowed only between pages.
bool OnReset(Reader& r, const Words& words) {
  if (!InDocument(r, "reset")) return false;
  if (r.place == Place::kInPage) return Fail(r, "reset comes between pages");
  JobCall call;
  call.kind = CallKind::kReset;
  call.origin.line = r.line;
  if (!Assignments(r, words, &call.settings)) return false;
  r.job->calls.push_back(std::move(call));
  return true;
}

bool OnEscape(Reader& r, const Words& words) {
  if (!InDocument(r, "escape")) return false;
  // Example: `escape 4100 hex 0102 out 16` gives escape 4100, data {0x01, 0x02} and an output size
  // of 16; `escape 21 out 8` has no data.
  if (words.size() < 2)
    return Fail(r, "expected: escape NUMBER [hex BYTES | text \"TEXT\"] [out SIZE]");
  JobCall call;
  call.kind = CallKind::kEscape;
  call.origin.line = r.line;
  long long n = 0;
  if (!Integer(r, words[1], "escape", 0, 0xFFFFFFFF, &n)) return false;
  call.escape = static_cast<ULONG>(n);
  std::size_t at = 2;
  // Any word other than "out" at this point opens a payload, which takes two words.
  if (at < words.size() && words[at].text != "out") {
    if (!Payload(r, words, at, &call.data)) return false;
    at += 2;
  }
  if (at < words.size()) {
    // `out SIZE` must be the last two words of the line.
    if (words[at].text != "out" || at + 2 != words.size()) {
      return Fail(r, "expected: escape NUMBER [hex BYTES | text \"TEXT\"] [out SIZE]");
    }
    if (!Integer(r, words[at + 1], "output size", 0, 65536, &n)) return false;
    call.outputSize = static_cast<ULONG>(n);
  }
  // The input size is checked after the payload has been read, for both hex and text data.
  if (call.data.size() > 65536) return Fail(r, "an escape takes at most 65536 bytes");
  r.job->calls.push_back(std::move(call));
  return true;
}

// Exactly two words follow the keyword: the kind and the data.
bool OnPassThrough(Reader& r, const Words& words) {
  if (!InDocument(r, "passthrough")) return false;
  JobCall call;
  call.kind = CallKind::kPassThrough;
  call.origin.line = r.line;
  if (!Count(r, words, 2, 2, "passthrough hex BYTES | passthrough text \"TEXT\"") ||
      !Payload(r, words, 1, &call.data)) {
    return false;
  }
  // The block carries its length in 16 bits.
  if (call.data.size() > 0xFFFF) return Fail(r, "a pass-through block holds at most 65535 bytes");
  r.job->calls.push_back(std::move(call));
  return true;
}

// ---------------------------------------------------------------------------
// Drawing state lines.

bool OnPen(Reader& r, const Words& words) {
  // A pen is always a solid colour: the stroke is reset to a default BrushParams first, so no
  // field of an earlier stroke carries over, and then its colour is set.
  if (!Count(r, words, 1, 1, "pen #RRGGBB")) return false;
  r.state.stroke = BrushParams{};
  return Colour(r, words[1], &r.state.stroke.color);
}

// The bits of a pattern: rows of width pixels of the format, each row padded to
// a multiple of 4 bytes, top row first.
std::size_t PatternSize(ULONG format, LONG width, LONG height) {
  // Any format other than 1, 4 and 8 bpp counts as 24 bits per pixel. Example: 24bpp, 3 pixels
  // wide: 72 bits, (72 + 31) / 32 = 3 words, so 12 bytes a row; 1bpp, 10 wide: (10 + 31) / 32 = 1
  // word, 4 bytes a row.
  std::size_t bits = format == BMF_1BPP ? 1 : format == BMF_4BPP ? 4 : format == BMF_8BPP ? 8 : 24;
  std::size_t row = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  return row * static_cast<std::size_t>(height);
}

// A bitmap's words from `*at`: FORMAT WIDTH HEIGHT [palette #RRGGBB ...] bits HEX,
// of a pattern or an image (`noun`) of 1 to `most` pixels each way; `*at` ends
// after the bits. The bits must fill every padded row exactly, and an indexed
// format needs a palette the format's indices can reach.
bool ReadBitmap(Reader& r, const Words& words, std::size_t* at, const std::string& noun,
                long long most, const std::string& form, ULONG* format, LONG* width, LONG* height,
                std::vector<COLORREF>* palette, std::vector<unsigned char>* bits) {
  // Five words are the least a bitmap takes: format, width, height, "bits" and the hexadecimal
  // data.
  std::size_t i = *at;
  if (i + 5 > words.size()) return Fail(r, "expected: " + form);
  long long w = 0, h = 0;
  if (!Choose(r, words[i], kFormats, (noun + " format").c_str(), format) ||
      !Integer(r, words[i + 1], (noun + " width").c_str(), 1, most, &w) ||
      !Integer(r, words[i + 2], (noun + " height").c_str(), 1, most, &h)) {
    return false;
  }
  *width = static_cast<LONG>(w);
  *height = static_cast<LONG>(h);
  i += 3;
  // Every word up to "bits" is read as a palette colour; if no "bits" follows, the loop runs to
  // the end of the line and the check below fails.
  if (words[i].text == "palette") {
    for (++i; i < words.size() && words[i].text != "bits"; ++i) {
      COLORREF c = 0;
      if (!Colour(r, words[i], &c)) return false;
      palette->push_back(c);
    }
  }
  if (i + 1 >= words.size() || words[i].text != "bits") return Fail(r, "expected: " + form);
  if (!Hex(r, words[i + 1], bits)) return false;
  *at = i + 2;
  // Example: a 1bpp bitmap 8 by 2 needs 4 bytes a row, 8 in all, so its bits are 16 hexadecimal
  // digits.
  std::size_t need = PatternSize(*format, *width, *height);
  if (bits->size() != need) {
    return Fail(r, "the " + noun + "'s bits take " + std::to_string(need) +
                       " bytes (rows padded to 4 bytes), not " + std::to_string(bits->size()));
  }
  // The number of colours an index of the format can reach: 2, 16 or 256.
  std::size_t colours = *format == BMF_1BPP ? 2 : *format == BMF_4BPP ? 16 : 256;
  // The conditional groups as `24bpp ? has a palette : (no palette || too many)`: a 24bpp bitmap
  // must have no palette, an indexed one from 1 to `colours`.
  if (*format == BMF_24BPP ? !palette->empty() : palette->empty() || palette->size() > colours) {
    return Fail(r, *format == BMF_24BPP ? "a 24bpp " + noun + " has no palette"
                                        : "the " + noun + "'s palette needs 1 to " +
                                              std::to_string(colours) + " colours");
  }
  return true;
}

bool PatternBrush(Reader& r, const Words& words, BrushParams* b) {
  const std::string form = "brush pattern FORMAT WIDTH HEIGHT [palette #RRGGBB ...] bits HEX";
  // Seven words: brush, pattern, and the five that ReadBitmap needs at least.
  if (words.size() < 7) return Fail(r, "expected: " + form);
  b->kind = BrushParams::kPattern;
  std::size_t at = 2;
  if (!ReadBitmap(r, words, &at, "pattern", 256, form, &b->format, &b->width, &b->height,
                  &b->palette, &b->bits)) {
    return false;
  }
  // Nothing may follow the bits.
  return at == words.size() || Fail(r, "expected: " + form);
}

// The brush is built in a local value and replaces the fill only after its line has been read in
// full. `solid` leaves `kind` at BrushParams' default; a hatch takes a background only when a
// fifth word is given.
bool OnBrush(Reader& r, const Words& words) {
  if (words.size() < 2) return Fail(r, "expected: brush solid|hatch|pattern ...");
  BrushParams b;
  const std::string& kind = words[1].text;
  if (kind == "solid") {
    if (!Count(r, words, 2, 2, "brush solid #RRGGBB") || !Colour(r, words[2], &b.color)) {
      return false;
    }
  } else if (kind == "hatch") {
    b.kind = BrushParams::kHatch;
    if (!Count(r, words, 3, 4, "brush hatch STYLE #FORE [#BACK]") ||
        !Choose(r, words[2], kHatches, "hatch style", &b.hatch) || !Colour(r, words[3], &b.color) ||
        (words.size() == 5 && !Colour(r, words[4], &b.background))) {
      return false;
    }
  } else if (kind == "pattern") {
    if (!PatternBrush(r, words, &b)) return false;
  } else {
    return Fail(r, "'" + kind + "' is not a brush (solid, hatch, pattern)");
  }
  r.state.fill = std::move(b);
  return true;
}

// A cosmetic line has an integer width from 1 to 64 (1 when left out) and keeps the join, cap and
// miter limit it had. A geometric line takes a width that may be fractional, then key-value pairs
// in any order, where a repeated key overrides the earlier one.
bool OnLine(Reader& r, const Words& words) {
  if (words.size() < 2)
    return Fail(r, "expected: line cosmetic [WIDTH] | line geometric WIDTH ...");
  LineParams& l = r.state.line;
  if (words[1].text == "cosmetic") {
    long long w = 1;
    if (!Count(r, words, 1, 2, "line cosmetic [WIDTH]") ||
        (words.size() == 3 && !Integer(r, words[2], "width", 1, 64, &w))) {
      return false;
    }
    l.geometric = false;
    l.width = static_cast<double>(w);
    return true;
  }
  if (words[1].text != "geometric") return Fail(r, "a line is cosmetic or geometric");
  if (words.size() < 3) return Fail(r, "expected: line geometric WIDTH [join J] [cap C] [miter M]");
  double width = 0;
  if (!Number(r, words[2], "width", &width)) return false;
  // Zero passes; only a negative width is refused.
  if (width < 0) return Fail(r, "a line width is not negative");
  // Each geometric line starts again from round joins, round caps and a miter limit of 10, not
  // from the previous line's values.
  ULONG join = JOIN_ROUND, cap = ENDCAP_ROUND;
  double miter = 10;
  for (std::size_t i = 3; i < words.size(); i += 2) {
    if (i + 1 >= words.size()) return Fail(r, "'" + words[i].text + "' needs a value");
    const std::string& key = words[i].text;
    // The conditional calls only the reader that matches the key, so each value is checked against
    // its own table or range.
    bool ok = key == "join"    ? Choose(r, words[i + 1], kJoins, "join", &join)
              : key == "cap"   ? Choose(r, words[i + 1], kCaps, "cap", &cap)
              : key == "miter" ? Number(r, words[i + 1], "miter limit", &miter)
                               : Fail(r, "'" + key + "': a geometric line takes join, cap, miter");
    if (!ok) return false;
  }
  l.geometric = true;
  l.width = width;
  l.join = join;
  l.cap = cap;
  l.miterLimit = miter;
  return true;
}

// "dash none" clears the style. Otherwise lengths, alternate, startgap and `state S` may come in
// any order. Example: `dash 4 2 startgap` gives the lengths {4, 2}, startGap true and state 0.
bool OnDash(Reader& r, const Words& words) {
  LineParams& l = r.state.line;
  if (words.size() == 2 && words[1].text == "none") {
    l.style.clear();
    l.alternate = l.startGap = false;
    l.styleState = 0;
    return true;
  }
  std::vector<double> style;
  bool alternate = false, startGap = false;
  double state = 0;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& t = words[i].text;
    if (t == "alternate") {
      alternate = true;
    } else if (t == "startgap") {
      startGap = true;
    } else if (t == "state") {
      if (i + 1 >= words.size() || !Number(r, words[++i], "style state", &state)) {
        // A failure ends the read, so `r.error` is still empty here unless Number just failed;
        // this keeps Number's message and adds one only when the value is missing.
        return r.error.empty() ? Fail(r, "state needs a value") : false;
      }
    } else {
      double v = 0;
      if (!Number(r, words[i], "dash length", &v)) return false;
      if (v <= 0) return Fail(r, "dash and gap lengths are positive");
      style.push_back(v);
    }
  }
  // `alternate` alone, with no lengths, is accepted.
  if (style.empty() && !alternate)
    return Fail(r, "expected: dash none | dash LENGTH ... [alternate] [startgap] [state S]");
  if (style.size() > 16) return Fail(r, "a dash style holds at most 16 lengths");
  l.style = std::move(style);
  l.alternate = alternate;
  l.startGap = startGap;
  l.styleState = state;
  return true;
}

// The six numbers go into the transform in the order written, and only after all of them have been
// read, so a bad number leaves the previous transform unchanged.
bool OnTransform(Reader& r, const Words& words) {
  if (!Count(r, words, 6, 6, "transform M11 M12 M21 M22 DX DY")) return false;
  double m[6];
  for (int i = 0; i < 6; ++i) {
    if (!Number(r, words[static_cast<std::size_t>(i) + 1], "transform", &m[i])) return false;
  }
  std::memcpy(r.state.line.transform, m, sizeof m);
  return true;
}

// The back mix defaults to the fore mix. The fore operation goes in the low byte and the back
// operation in the next one. Example: `mix xorpen copypen` gives 7 | (13 << 8) = 0x0D07.
bool OnMix(Reader& r, const Words& words) {
  if (!Count(r, words, 1, 2, "mix FORE [BACK]")) return false;
  ULONG fore = 0, back = 0;
  if (!Rop(r, words[1], &fore)) return false;
  back = fore;
  if (words.size() == 3 && !Rop(r, words[2], &back)) return false;
  r.state.mix = static_cast<MIX>(fore | (back << 8));
  return true;
}

// Only the two words alternate and winding are taken.
bool OnFillMode(Reader& r, const Words& words) {
  if (!Count(r, words, 1, 1, "fillmode alternate|winding")) return false;
  if (words[1].text == "alternate") {
    r.state.fillMode = FP_ALTERNATEMODE;
  } else if (words[1].text == "winding") {
    r.state.fillMode = FP_WINDINGMODE;
  } else {
    return Fail(r, "the fill mode is alternate or winding");
  }
  return true;
}

// Each rectangle needs right beyond left and bottom beyond top, and no two may share any area. The
// test is strict because right and bottom are outside the rectangle, so (0,0,10,10) and
// (10,0,20,10), which only touch, pass.
bool OnClip(Reader& r, const Words& words) {
  if (words.size() == 2 && words[1].text == "none") {
    r.state.clip = ClipParams{};
    return true;
  }
  // The keyword and "rect" followed by one or more groups of four edges.
  if (words.size() < 6 || words[1].text != "rect" || (words.size() - 2) % 4 != 0) {
    return Fail(r, "expected: clip none | clip rect LEFT TOP RIGHT BOTTOM [...]");
  }
  ClipParams c;
  c.none = false;
  for (std::size_t i = 2; i < words.size(); i += 4) {
    long long v[4];
    for (std::size_t k = 0; k < 4; ++k) {
      if (!Integer(r, words[i + k], "clip edge", -0x7FFFFFF, 0x7FFFFFF, &v[k])) return false;
    }
    if (v[2] <= v[0] || v[3] <= v[1]) {
      return Fail(r, "a clip rectangle's right and bottom lie beyond its left and top");
    }
    c.rects.push_back({static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
                       static_cast<LONG>(v[3])});
  }
  // Every pair is compared, so the work grows with the square of the number of rectangles.
  for (std::size_t a = 0; a < c.rects.size(); ++a) {
    for (std::size_t b = a + 1; b < c.rects.size(); ++b) {
      const RECTL &p = c.rects[a], &q = c.rects[b];
      if (p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom) {
        return Fail(r, "the clip rectangles overlap");
      }
    }
  }
  r.state.clip = std::move(c);
  return true;
}

// Both values are whole numbers within the same range as the clip edges.
bool OnOrigin(Reader& r, const Words& words) {
  long long x = 0, y = 0;
  if (!Count(r, words, 2, 2, "origin X Y") ||
      !Integer(r, words[1], "brush origin", -0x7FFFFFF, 0x7FFFFFF, &x) ||
      !Integer(r, words[2], "brush origin", -0x7FFFFFF, 0x7FFFFFF, &y)) {
    return false;
  }
  r.state.brushOrigin = {static_cast<LONG>(x), static_cast<LONG>(y)};
  return true;
}

// ---------------------------------------------------------------------------
// Drawing calls.

bool IsNumberWord(const Word& w) {
  if (w.quoted || w.text.empty()) return false;
  char c = w.text[0];
  return c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9');
}

// A path: M X Y (a new subpath), L X Y ..., C X1 Y1 X2 Y2 X3 Y3 ..., Z (close),
// R LEFT TOP RIGHT BOTTOM (a closed rectangle subpath).
bool ReadPath(Reader& r, const Words& words, std::size_t at, std::vector<PathStep>* path) {
  bool open = false;
  while (at < words.size()) {
    const std::string& op = words[at++].text;
    // The arity is worked out before the step is checked; an unknown step is refused on the next
    // line, before the arity is used.
    std::size_t arity = op == "M" || op == "L" ? 2 : op == "C" ? 6 : op == "R" ? 4 : 0;
    if (op != "M" && op != "L" && op != "C" && op != "Z" && op != "R") {
      return Fail(r, "'" + op + "' is not a path step (M, L, C, Z, R)");
    }
    // L, C and Z need an open subpath; M and R start one of their own.
    if ((op == "L" || op == "C" || op == "Z") && !open) {
      return Fail(r, op + " needs a subpath: start it with M");
    }
    if (op == "Z") {
      path->push_back({PathStep::kClose, {}});
      open = false;
      continue;
    }
    do {
      if (at + arity > words.size()) {
        return Fail(r, op + " takes " + std::to_string(arity) + " numbers");
      }
      PathStep s;
      s.kind = op == "C" ? PathStep::kBezier : op == "L" ? PathStep::kLine : PathStep::kMove;
      for (std::size_t k = 0; k < arity; ++k) {
        if (!Number(r, words[at + k], "coordinate", &s.p[k])) return false;
      }
      at += arity;
      if (op == "R") {
        // R becomes a closed subpath of five steps: a move to (left, top), lines to (right, top),
        // (right, bottom) and (left, bottom), and a close. It leaves no subpath open, so a
        // following L needs an M first.
        double rect[4] = {s.p[0], s.p[1], s.p[2], s.p[3]};
        path->push_back({PathStep::kMove, {rect[0], rect[1]}});
        path->push_back({PathStep::kLine, {rect[2], rect[1]}});
        path->push_back({PathStep::kLine, {rect[2], rect[3]}});
        path->push_back({PathStep::kLine, {rect[0], rect[3]}});
        path->push_back({PathStep::kClose, {}});
        open = false;
      } else {
        path->push_back(s);
        open = true;
      }
      // Further numbers after L or C continue the run.
    } while ((op == "L" || op == "C") && at < words.size() && IsNumberWord(words[at]));
    // "M 1 2 3 4" is refused rather than read as a move followed by a line.
    if (op == "M" && at < words.size() && IsNumberWord(words[at])) {
      return Fail(r, "M takes 2 numbers; continue the subpath with L");
    }
  }
  // A path can be empty only when no words follow the keyword.
  if (path->empty()) return Fail(r, "the path is empty");
  return true;
}

// Copies the current drawing state into the call, so state lines read later do not change drawing
// calls already read. The settings, data and path are cleared so the call carries only its own
// path.
bool Drawing(Reader& r, const Words& words, CallKind kind, bool takesPath) {
  if (r.place != Place::kInPage) return Fail(r, words[0].text + " outside a page");
  JobCall call = r.state;
  call.kind = kind;
  call.origin.line = r.line;
  call.settings.clear();
  call.data.clear();
  call.path.clear();
  if (takesPath) {
    if (!ReadPath(r, words, 1, &call.path)) return false;
  } else if (!Count(r, words, 0, 0, "paint")) {
    return false;
  }
  r.job->calls.push_back(std::move(call));
  return true;
}

// stroke, fill and strokefill read a path; paint takes no words after its keyword.
bool OnStroke(Reader& r, const Words& w) { return Drawing(r, w, CallKind::kStroke, true); }
bool OnFill(Reader& r, const Words& w) { return Drawing(r, w, CallKind::kFill, true); }
bool OnStrokeFill(Reader& r, const Words& w) {
  return Drawing(r, w, CallKind::kStrokeAndFill, true);
}
bool OnPaint(Reader& r, const Words& w) { return Drawing(r, w, CallKind::kPaint, false); }

// A rectangle's four edges from words[at]; right and bottom must lie beyond left
// and top (the engine's rectangles exclude them).
bool ReadRect(Reader& r, const Words& words, std::size_t at, const char* what, RECTL* rect) {
  long long v[4];
  for (std::size_t k = 0; k < 4; ++k) {
    if (!Integer(r, words[at + k], what, -0x7FFFFFF, 0x7FFFFFF, &v[k])) return false;
  }
  if (v[2] <= v[0] || v[3] <= v[1]) {
    return Fail(r, std::string("the ") + what + "'s right and bottom lie beyond its left and top");
  }
  *rect = {static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
           static_cast<LONG>(v[3])};
  return true;
}

// image FORMAT WIDTH HEIGHT [palette ...] bits HEX [from L T R B] to L T R B
// [rop ROP4] [stretch MODE]: the bitmap, the part of it drawn (the whole when
// left out), the target, and how. Scripts carry no mask, so both bytes of the
// operation are one three-operand code; a stretched image is copied.
bool OnImage(Reader& r, const Words& words) {
  // An image may be up to 32767 pixels each way. from, to, rop and stretch may come in any order,
  // each once, and only the target is required.
  const std::string form =
      "image FORMAT WIDTH HEIGHT [palette #RRGGBB ...] bits HEX [from LEFT TOP RIGHT BOTTOM] "
      "to LEFT TOP RIGHT BOTTOM [rop ROP4] [stretch MODE]";
  if (r.place != Place::kInPage) return Fail(r, "image outside a page");
  JobCall call = r.state;
  call.kind = CallKind::kImage;
  call.origin.line = r.line;
  call.settings.clear();
  call.path.clear();
  ImageParams& m = call.image;
  m = ImageParams{};
  std::size_t at = 1;
  if (!ReadBitmap(r, words, &at, "image", 32767, form, &m.format, &m.width, &m.height, &m.palette,
                  &m.bits)) {
    return false;
  }
  // Without `from`, the whole bitmap is the source.
  m.source = {0, 0, m.width, m.height};
  bool from = false, to = false, rop = false, stretch = false;
  while (at < words.size()) {
    const std::string& key = words[at].text;
    bool* seen = key == "from"      ? &from
                 : key == "to"      ? &to
                 : key == "rop"     ? &rop
                 : key == "stretch" ? &stretch
                                    : nullptr;
    if (seen == nullptr || words[at].quoted) {
      return Fail(r, "'" + key + "': an image takes from, to, rop and stretch");
    }
    if (*seen) return Fail(r, "an image takes " + key + " once");
    *seen = true;
    std::size_t arity = key == "from" || key == "to" ? 4 : 1;
    // The key needs `arity` words after it, so the key's position plus its arity must stay inside
    // the line.
    if (at + arity >= words.size()) return Fail(r, "expected: " + form);
    long long n = 0;
    bool ok = key == "from" ? ReadRect(r, words, at + 1, "source rectangle", &m.source)
              : key == "to" ? ReadRect(r, words, at + 1, "target rectangle", &m.target)
              : key == "rop"
                  ? Integer(r, words[at + 1], "raster operation", 0, 0xFFFF, &n)
                  : Choose(r, words[at + 1], kStretchModes, "stretch mode", &m.stretchMode);
    if (!ok) return false;
    // `n` holds the operation only when the key is rop, so it is stored only then.
    if (key == "rop") m.rop = static_cast<ROP4>(n);
    at += arity + 1;
  }
  if (!to) return Fail(r, "an image needs its target: to LEFT TOP RIGHT BOTTOM");
  // ReadRect has already made the source non-empty; here it must also lie inside the bitmap.
  if (m.source.right > m.width || m.source.bottom > m.height || m.source.left < 0 ||
      m.source.top < 0) {
    return Fail(r, "the source rectangle lies outside the " + std::to_string(m.width) + " x " +
                       std::to_string(m.height) + " image");
  }
  // Example: 0xCCCC has 0xCC in both bytes and passes; 0xCC20 fails.
  if ((m.rop >> 8) != (m.rop & 0xFF)) {
    return Fail(r, "an image has no mask: both bytes of the raster operation are the same");
  }
  // Both rectangles have positive sizes, so only the sizes are compared. Example: source 0 0 8 8
  // and target 0 0 16 16 count as stretched and need rop 0xCCCC.
  bool stretched = m.target.right - m.target.left != m.source.right - m.source.left ||
                   m.target.bottom - m.target.top != m.source.bottom - m.source.top;
  if (stretched && m.rop != 0xCCCC) {
    return Fail(r, "a stretched image is copied (rop 0xCCCC)");
  }
  r.job->calls.push_back(std::move(call));
  return true;
}

// The font line's words that take a value: what the value is, its range and
// the member it sets.
struct FontValue {
  // `member` points at the FontParams field that the value sets (used in OnFont).
  const char* name;
  const char* what;
  long long low, high;
  LONG FontParams::*member;
};

// clang-format off
constexpr FontValue kFontValues[] = {
    {"angle",  "escapement", -3600, 3600,                         &FontParams::angle},
    {"weight", "weight",     1,     1000,                         &FontParams::weight},
    {"width",  "font width", 1,     platform::engine::kMaxEmHeight, &FontParams::width},
};
// clang-format on

// font "FAMILY" HEIGHT [angle TENTHS] [weight W] [width W] [italic] [underline]
// [strikeout]: the font of the following text lines.
bool OnFont(Reader& r, const Words& words) {
  // Each font line starts from a default FontParams, so options it leaves out are not taken from
  // the previous font. Example: `font "Arial" 120 weight 700 italic` gives height 120, weight 700
  // and italic, with angle and width left at their defaults.
  const char* form =
      "expected: font \"FAMILY\" HEIGHT [angle TENTHS] [weight W] [width W] [italic] "
      "[underline] [strikeout]";
  if (words.size() < 3) return Fail(r, form);
  FontParams f;
  f.family = words[1].text;
  if (f.family.empty()) return Fail(r, "the font family is empty");
  long long n = 0;
  if (!Integer(r, words[2], "font height", 1, platform::engine::kMaxEmHeight, &n)) return false;
  f.height = static_cast<LONG>(n);
  std::vector<std::string> seen;
  for (std::size_t i = 3; i < words.size(); ++i) {
    const Word& w = words[i];
    // Quoted words match no flag and no value name, so a quoted "italic" is refused.
    bool* flag = w.quoted                ? nullptr
                 : w.text == "italic"    ? &f.italic
                 : w.text == "underline" ? &f.underline
                 : w.text == "strikeout" ? &f.strikeout
                                         : nullptr;
    const FontValue* value = nullptr;
    for (const FontValue& v : kFontValues) {
      // The names in kFontValues differ from each other, so at most one entry matches.
      if (!w.quoted && w.text == v.name) value = &v;
    }
    if (flag == nullptr && value == nullptr) {
      return Fail(
          r, "'" + w.text + "': a font takes angle, weight, width, italic, underline, strikeout");
    }
    // A repeat is refused even when it gives the same value: "weight 700 weight 400" fails.
    if (std::find(seen.begin(), seen.end(), w.text) != seen.end()) {
      return Fail(r, "a font takes " + w.text + " once");
    }
    seen.push_back(w.text);
    if (flag != nullptr) {
      *flag = true;
      continue;
    }
    if (i + 1 >= words.size()) return Fail(r, "'" + w.text + "' needs a value");
    // The value word is consumed here, so the loop goes on after it.
    if (!Integer(r, words[++i], value->what, value->low, value->high, &n)) return false;
    f.*(value->member) = static_cast<LONG>(n);
  }
  r.state.font = std::move(f);
  return true;
}

// The most characters or glyphs one text line draws.
constexpr std::size_t kMaxTextLength = 8192;

// text X Y "STRING" [opaque #RRGGBB] or text X Y glyphs N ... [opaque #RRGGBB]:
// a string at the origin of its baseline, in the state's font.
bool OnText(Reader& r, const Words& words) {
  const char* form = "expected: text X Y \"STRING\" | text X Y glyphs N ... [opaque #RRGGBB]";
  if (r.place != Place::kInPage) return Fail(r, "text outside a page");
  // A font line always sets a height of at least 1, so after any font line this check passes.
  if (r.state.font.height == 0) return Fail(r, "text needs a font: a font line comes first");
  if (words.size() < 4) return Fail(r, form);
  JobCall call = r.state;
  call.kind = CallKind::kText;
  call.origin.line = r.line;
  call.settings.clear();
  call.path.clear();
  TextParams& t = call.text;
  t = TextParams{};
  long long x = 0, y = 0;
  if (!Integer(r, words[1], "text position", -0x7FFFFFF, 0x7FFFFFF, &x) ||
      !Integer(r, words[2], "text position", -0x7FFFFFF, 0x7FFFFFF, &y)) {
    return false;
  }
  t.origin = {static_cast<LONG>(x), static_cast<LONG>(y)};
  std::size_t at = 4;
  // In glyph mode each word up to an unquoted "opaque" is a 16-bit glyph index.
  if (!words[3].quoted && words[3].text == "glyphs") {
    t.byGlyphs = true;
    for (; at < words.size() && !(words[at].text == "opaque" && !words[at].quoted); ++at) {
      long long g = 0;
      if (!Integer(r, words[at], "glyph index", 0, 0xFFFF, &g)) return false;
      t.glyphs.push_back(static_cast<HGLYPH>(g));
    }
    if (t.glyphs.empty()) return Fail(r, "glyphs needs at least one glyph index");
    if (t.glyphs.size() > kMaxTextLength) {
      return Fail(r, "a text line draws at most " + std::to_string(kMaxTextLength) + " glyphs");
    }
  } else {
    const std::string& utf8 = words[3].text;
    t.text = platform::Utf8ToWide(utf8);
    // The UTF-8 must come back unchanged after conversion to wide text and back, so any input that
    // does not survive the round trip unchanged is refused.
    if (platform::WideToUtf8(t.text) != utf8) return Fail(r, "the text is not UTF-8");
    if (t.text.empty()) return Fail(r, "the text is empty");
    // The limit counts units of the converted wide string.
    if (t.text.size() > kMaxTextLength) {
      return Fail(r, "a text line draws at most " + std::to_string(kMaxTextLength) + " characters");
    }
  }
  // `opaque #RRGGBB` must be the last two words, as in `text 100 200 "Hi" opaque #FFFFFF`.
  if (at < words.size()) {
    if (words[at].text != "opaque" || at + 2 != words.size()) return Fail(r, form);
    t.opaque = true;
    if (!Colour(r, words[at + 1], &t.background)) return false;
  }
  r.job->calls.push_back(std::move(call));
  return true;
}

// Ties a line's first word to the handler that reads the rest of the line.
struct LineKind {
  const char* keyword;
  bool (*handler)(Reader&, const Words&);
};

// Every keyword of a job script, with the handler that reads its line.
// clang-format off
constexpr LineKind kLineKinds[] = {
    {"printer",        OnPrinter},
    {"set",            OnSet},
    {"document",       OnDocument},
    {"owner",          OnOwner},
    {"start-document", OnStartDocument},
    {"start-page",     OnStartPage},
    {"end-page",       OnEndPage},
    {"end-document",   OnEndDocument},
    {"reset",          OnReset},
    {"escape",         OnEscape},
    {"passthrough",    OnPassThrough},
    {"pen",            OnPen},
    {"brush",          OnBrush},
    {"line",           OnLine},
    {"dash",           OnDash},
    {"transform",      OnTransform},
    {"mix",            OnMix},
    {"fillmode",       OnFillMode},
    {"clip",           OnClip},
    {"origin",         OnOrigin},
    {"stroke",         OnStroke},
    {"fill",           OnFill},
    {"strokefill",     OnStrokeFill},
    {"paint",          OnPaint},
    {"font",           OnFont},
    {"text",           OnText},
    {"image",          OnImage},
};
// clang-format on

bool ReadLine(Reader& r, std::string_view text) {
  // The line is split before the comment check, so a comment with an unclosed quote still fails.
  // Only a first word that begins with '#' makes a comment; later words such as "#FF0000" are
  // colours.
  Words words;
  if (!SplitWords(text, &words, &r.error)) return false;
  if (words.empty() || words[0].text[0] == '#') return true;
  if (words[0].quoted) return Fail(r, "a line starts with a keyword");
  // Keywords are matched exactly and case sensitively, in table order.
  for (const LineKind& k : kLineKinds) {
    if (words[0].text == k.keyword) return k.handler(r, words);
  }
  return Fail(r, "unknown keyword '" + words[0].text + "'");
}

}  // namespace

// Clears the job, then reads it line by line at '\n', counting lines from 1, and stops at the
// first failing line with its number. Text that ends with '\n' makes no extra empty line, and a
// last line with no '\n' is still read. A script is complete only when end-document has been read.
bool ReadJobScript(std::string_view text, Job* job, ScriptError* error) {
  *job = Job{};
  Reader r;
  r.job = job;
  // Colour 0 is RGB(0, 0, 0), so the pen and the brush are black until a pen or brush line changes
  // them.
  r.state.stroke.color = 0;
  r.state.fill.color = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    ++r.line;
    std::string_view line = text.substr(at, end - at);
    // A line that holds a NUL byte is refused as a whole, before it is split into words.
    if (line.find('\0') != std::string_view::npos) {
      *error = {r.line, "the line holds a NUL byte"};
      return false;
    }
    if (!ReadLine(r, line)) {
      *error = {r.line, r.error};
      return false;
    }
    at = end + 1;
  }
  if (r.place == Place::kBeforeDocument) {
    *error = {0, "the script starts no document (start-document)"};
    return false;
  }
  // Ending inside an open page or a document without end-document fails here, at the last line
  // read.
  if (r.place != Place::kAfterDocument) {
    *error = {r.line, "the script ends inside the document: end-page and end-document missing"};
    return false;
  }
  return true;
}

std::string FormatScriptError(const std::string& file, const ScriptError& error) {
  if (error.line == 0) return file + ": " + error.message;
  return file + ":" + std::to_string(error.line) + ": " + error.message;
}

}  // namespace jobscript
