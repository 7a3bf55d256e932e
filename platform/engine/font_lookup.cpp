// Finding an installed font for a family name through fontconfig: the name, the
// faces to try after it for the print system's Japanese families, the weight and
// slant, then fontconfig's own substitutions and its best match.
#include <fontconfig/fontconfig.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/engine/fonts.h"

namespace platform::engine {

namespace {

// Japanese families of the print system that no installed font carries by that
// name, with the installed faces to try after it and the generic family that
// stands for them.
struct JapaneseFamily {
  std::u16string_view name;
  const char* faces[2];
  const char* generic;
};

// clang-format off
constexpr JapaneseFamily kJapaneseFamilies[] = {
    {u"ＭＳ ゴシック",   {"IPAGothic",   "IPAexGothic"},  "sans-serif"},
    {u"MS Gothic",       {"IPAGothic",   "IPAexGothic"},  "sans-serif"},
    {u"ＭＳ Ｐゴシック", {"IPAPGothic",  "IPAexGothic"},  "sans-serif"},
    {u"MS PGothic",      {"IPAPGothic",  "IPAexGothic"},  "sans-serif"},
    {u"ＭＳ 明朝",       {"IPAMincho",   "IPAexMincho"},  "serif"},
    {u"MS Mincho",       {"IPAMincho",   "IPAexMincho"},  "serif"},
    {u"ＭＳ Ｐ明朝",     {"IPAPMincho",  "IPAexMincho"},  "serif"},
    {u"MS PMincho",      {"IPAPMincho",  "IPAexMincho"},  "serif"},
};
// clang-format on

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// A family name written in Japanese (kana, kanji or full-width forms).
bool IsJapaneseName(std::u16string_view family) {
  for (char16_t c : family) {
    if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
  }
  return false;
}

// The families to ask fontconfig for, best first, and whether the face must
// cover Japanese.
std::vector<std::string> Families(std::u16string_view family, bool* japanese) {
  std::vector<std::string> names;
  if (!family.empty()) names.push_back(WideToUtf8(family));
  *japanese = IsJapaneseName(family);
  for (const JapaneseFamily& j : kJapaneseFamilies) {
    if (family != j.name) continue;
    names.insert(names.end(), {j.faces[0], j.faces[1], j.generic});
    *japanese = true;
    return names;
  }
  if (*japanese) {
    bool mincho = Contains(family, u"明朝") || Contains(family, u"Mincho");
    names.push_back(mincho ? "serif" : "sans-serif");
  }
  return names;
}

// fontconfig's weight for a weight of the print system (FW_*).
int FcWeight(LONG weight) {
  if (weight <= 0) weight = FW_NORMAL;
  if (weight > 1000) weight = 1000;
  return FcWeightFromOpenType(static_cast<int>(weight));
}

std::mutex& FcLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

}  // namespace

FontFile FindFontFile(std::u16string_view family, LONG weight, bool italic) {
  if (!family.empty() && family.front() == u'@') family.remove_prefix(1);
  bool japanese = false;
  std::vector<std::string> names = Families(family, &japanese);
  std::string path;
  int index = 0;
  {
    std::lock_guard<std::mutex> guard(FcLock());
    if (!FcInit()) return FontFile();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return FontFile();
    for (const std::string& name : names) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    }
    if (japanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeight(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return FontFile();
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
      path = reinterpret_cast<const char*>(file);
    }
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FcPatternDestroy(match);
  }
  // Variable faces carry their instance in the upper bits; the default
  // instance is face (index & 0xFFFF).
  return path.empty() ? FontFile() : FontFile::Open(path, index & 0xFFFF);
}

}  // namespace platform::engine
