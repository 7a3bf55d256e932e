// Writing and reading saved settings files: the header, the key table in file
// order, the reset before a recall and the range check of every value read.
#include "ui/files/settings_file.h"
#include "ui/host/device_info_store.h"

#include <climits>
#include <cstring>

#include "platform/base/error.h"
#include "platform/base/system.h"
#include "platform/files/files.h"
#include "platform/files/profile.h"
#include "platform/registry/registry.h"
#include "settings/device_info_file.h"
#include "settings/features.h"
#include "settings/paper.h"
#include "settings/settings_defaults.h"

namespace ui {
namespace {

using namespace settings;

// Every key, header included, lives in this single section.
constexpr char16_t kSection[] = u"Section";
constexpr char16_t kLanguage[] = u"KXGL2";
// On reading, only an exact match counts as the current version; any other version makes paper
// codes be looked up again by form name.
constexpr char16_t kVersion[] = u"Version 2.07";
// The printer's name is appended to form its key under HKEY_LOCAL_MACHINE.
constexpr char16_t kPrintersKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
// Default handed to GetPrivateProfileIntW; getting it back means the key is missing or empty, so a
// stored value equal to INT_MAX is taken as absent.
constexpr INT kAbsent = 0x7FFFFFFF;

// Tests one bit of PrinterFunction(); for example bit 3 of 0x8 gives true.
bool HasFunction(const Description& d, int bit) { return (d.PrinterFunction() >> bit) & 1u; }

// How a key maps onto its field.
enum class Kind {
  // The kinds up to kQuality map to fixed public members or private offsets and ignore
  // Key::offset; the kinds after kUserId read or write data outside the record or depend on
  // function bits.
  kFormName,
  kPaperSize,
  kYoushi,
  kScale,
  kSource,
  kOrient,
  kCopies,
  kQuality,
  kI32,     // offset; low, high
  kI16,     // offset, 16-bit field
  kFlag32,  // offset, mask
  kFlag16,  // offset, mask
  kText,    // offset, chars of the area
  kUserId,
  kJobMerge,
  kStampCount,
  kStampData,  // index
  kUserSize,   // index
  kFreespacepos,
  kAuthUser,
  kAuthBit,  // mask
  kBinder,
  kDevice26,  // deviceFlags mask, only with PrinterFunction bit 26
  kDevice31,  // deviceFlags mask, only with bit 31
};

// One line of the file and how it maps onto the data. arg is a mask, a character count or an index
// depending on kind; low and high default to the whole int range, so a key without bounds accepts
// any value.
struct Key {
  std::u16string name;
  Kind kind;
  std::size_t offset = 0;
  std::uint32_t arg = 0;
  int low = INT_MIN;
  int high = INT_MAX;
};

// Digits are built from the unsigned magnitude, so the most negative value does not overflow; for
// example -205 gives "205" and then "-205".
std::u16string Number(long long v) {
  std::u16string s;
  bool negative = v < 0;
  unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : v;
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + u % 10));
    u /= 10;
  } while (u != 0);
  if (negative) s.insert(s.begin(), u'-');
  return s;
}

// For example Name(u"pen", 3, u"color") gives "pen3color".
std::u16string Name(const char16_t* prefix, std::size_t n, const char16_t* suffix = u"") {
  return prefix + Number(static_cast<long long>(n)) + suffix;
}

// The keys after the header, in the order they are written.
std::vector<Key> BuildKeys() {
  // The table's order is the file's order on writing and the order values are applied on reading,
  // where the private check after each key restores only that key's field.
  std::vector<Key> k;
  auto add = [&](std::u16string name, Kind kind, std::size_t offset = 0, std::uint32_t arg = 0,
                 int low = INT_MIN, int high = INT_MAX) {
    k.push_back({std::move(name), kind, offset, arg, low, high});
  };
  using namespace priv;
  add(u"zumen", Kind::kFormName);
  add(u"zumen_code", Kind::kPaperSize);
  add(u"youshi", Kind::kYoushi);
  add(u"scale", Kind::kScale);
  add(u"tray", Kind::kSource);
  add(u"orient", Kind::kOrient);
  add(u"copies", Kind::kCopies);
  add(u"resolution", Kind::kQuality);
  add(u"destination", Kind::kI32, kDestination);
  add(u"sorter", Kind::kI32, kSorter);
  add(u"fontcard", Kind::kI32, kFontcard);
  add(u"font", Kind::kI32, kFont);
  add(u"hardclip", Kind::kI32, kHardclip);
  add(u"movex", Kind::kI32, kMovex);
  add(u"movey", Kind::kI32, kMovey);
  add(u"scaleh", Kind::kI32, kScaleh);
  add(u"scaley", Kind::kI32, kScaley);
  add(u"imagecomp", Kind::kI32, kImagecomp);
  add(u"smooth", Kind::kI32, kSmooth);
  add(u"mirror", Kind::kFlag32, kFlags, kPrivMirror);
  add(u"emuration", Kind::kI32, kEmuration);
  for (std::size_t n = 0; n < kPenCount; ++n) {
    // Colours accept 0..25, widths -1..10000 and densities -1..10; other values are ignored on
    // reading.
    add(Name(u"pen", n, u"color"), Kind::kI32, PenOffset(n, kPenColor), 0, 0, 25);
  }
  for (std::size_t n = 0; n < kPenCount; ++n) {
    add(Name(u"pen", n, u"width"), Kind::kI32, PenOffset(n, kPenWidth), 0, -1, 10000);
  }
  for (std::size_t n = 0; n < kPenCount; ++n) {
    add(Name(u"pen", n, u"density"), Kind::kI32, PenOffset(n, kPenDensity), 0, -1, 10);
  }
  add(u"penimage", Kind::kI32, kPenimage);
  // Pens 0 to 7 get their "iro" key here and pens 8 to 15 after charblack, so the file keeps that
  // split order.
  for (std::size_t n = 0; n < 8; ++n)
    add(Name(u"pen", n, u"iro"), Kind::kI32, PenOffset(n, kPenIro));
  for (std::size_t n = 8; n < 24; ++n) {
    add(Name(u"dispcolor", n), Kind::kText, ColorOffset(n, kColorName), kColorNameChars);
  }
  for (std::size_t n = 8; n < 24; ++n) {
    add(Name(u"dispcolor", n, u"value"), Kind::kI32, ColorOffset(n, kColorValue));
  }
  for (std::size_t n = 8; n < 24; ++n) {
    add(Name(u"dispcolor", n, u"flag"), Kind::kI32, ColorOffset(n, kColorFlag));
  }
  add(u"linedotcheck", Kind::kI32, kLinedotcheck);
  add(u"linedotvalue", Kind::kI32, kLinedotvalue);
  add(u"lineintcheck", Kind::kI32, kLineintcheck);
  add(u"lineintvalue", Kind::kI32, kLineintvalue);
  add(u"line1chcheck", Kind::kI32, kLine1chcheck);
  add(u"line1chvalue", Kind::kI32, kLine1chvalue);
  add(u"line2chcheck", Kind::kI32, kLine2chcheck);
  add(u"line2chvalue", Kind::kI32, kLine2chvalue);
  for (std::size_t n = 0; n < kDeviceOptionCount; ++n) {
    add(Name(u"opname", n), Kind::kText, DeviceOptionOffset(n, kOptName), kOptNameChars);
  }
  for (std::size_t n = 0; n < kDeviceOptionCount; ++n) {
    add(Name(u"optype", n), Kind::kI32, DeviceOptionOffset(n, kOptType));
  }
  for (std::size_t n = 0; n < kDeviceOptionCount; ++n) {
    add(Name(u"oppriority", n), Kind::kI32, DeviceOptionOffset(n, kOptPriority));
  }
  for (std::size_t n = 0; n < kDeviceOptionCount; ++n) {
    add(Name(u"opflag", n), Kind::kI32, DeviceOptionOffset(n, kOptFlag));
  }
  add(u"paperkind", Kind::kI16, kPaperkind);
  add(u"freesize", Kind::kI16, kFreesize);
  add(u"imagerotate", Kind::kI16, kImagerotate);
  add(u"FreeTate", Kind::kI16, kFreeTate);
  add(u"FreeYoko", Kind::kI16, kFreeYoko);
  // OptRole1..OptRole4 sit in consecutive 16-bit slots; OptRole3 (n 2) is at kOptRole + 4.
  for (std::size_t n = 0; n < 4; ++n) add(Name(u"OptRole", n + 1), Kind::kI16, kOptRole + 2 * n);
  add(u"UserId", Kind::kUserId);
  add(u"JobMergeReturn", Kind::kJobMerge);
  add(u"OriSet", Kind::kI16, kOriSet, 0, 0, 6);
  add(u"OriCombo", Kind::kI16, kOriCombo);
  add(u"BindCheck", Kind::kI16, kBindCheck);
  add(u"BindValue", Kind::kI16, kBindValue);
  add(u"HardStamp", Kind::kI16, kHardStamp);
  // Only the putcolor values are bounded, to 0..9; putred, putgreen and putblue accept any 16-bit
  // value.
  const std::pair<const char16_t*, std::size_t> kPuts[] = {{u"putred", kPenPutred},
                                                           {u"putgreen", kPenPutgreen},
                                                           {u"putblue", kPenPutblue},
                                                           {u"putcolor", kPenPutcolor}};
  for (const auto& [suffix, member] : kPuts) {
    for (std::size_t n = 0; n < kPenCount; ++n) {
      bool isColor = member == kPenPutcolor;
      add(Name(u"pen", n, suffix), Kind::kI16, PenOffset(n, member), 0, isColor ? 0 : INT_MIN,
          isColor ? 9 : INT_MAX);
    }
  }
  const char16_t* kSetMembers[] = {u"colormatch", u"dither",   u"colortone",  u"truegray",
                                   u"brigt",      u"cntrasut", u"satulation", u"intred",
                                   u"intgreen",   u"intblue"};
  // Each colour set holds the ten members 2 bytes apart in this order; "truegray" (m 3) of set n
  // is at ColorSetOffset(n, 6).
  for (std::size_t m = 0; m < 10; ++m) {
    for (std::size_t n = 0; n < kColorSetCount; ++n) {
      add(Name(kSetMembers[m], n), Kind::kI16, ColorSetOffset(n, 2 * m));
    }
  }
  add(u"colormode", Kind::kI16, kColormode, 0, 0, 2);
  add(u"bekutacolor", Kind::kI16, kBekutacolor, 0, 0, 9);
  add(u"bekutachk", Kind::kI32, kBekutachk);
  // charblack n is indexed by colormode from the end of the area.
  for (std::size_t n = 0; n < 3; ++n) {
    // Example: charblack0 is at kCharblack + 4, charblack2 at kCharblack itself.
    add(Name(u"charblack", n), Kind::kI16, kCharblack + 4 - 2 * n);
  }
  for (std::size_t n = 8; n < 16; ++n)
    add(Name(u"pen", n, u"iro"), Kind::kI32, PenOffset(n, kPenIro));
  add(u"linechange", Kind::kFlag16, kPrintOptions, kOptLinechange);
  add(u"revprint", Kind::kFlag16, kPrintOptions, kOptRevprint);
  add(u"softstamp", Kind::kFlag16, kPrintOptions, kOptSoftstamp);
  add(u"imageprint", Kind::kFlag16, kPrintOptions, kOptImageprint);
  add(u"shrinkimage", Kind::kI16, kShrinkimage, 0, 0, 3);
  add(u"modetype1", Kind::kFlag16, kPrintOptions, kOptModetype1);
  add(u"reschange", Kind::kI16, kReschange);
  add(u"bresolution", Kind::kI16, kBresolution);
  add(u"directionside", Kind::kFlag16, kPrintOptions, kOptDirectionside);
  add(u"center", Kind::kFlag16, kPrintOptions, kOptCenter);
  add(u"centermode", Kind::kI16, kCentermode);
  add(u"emfspool", Kind::kFlag16, kPrintOptions, kOptEmfspool);
  add(u"modetype3", Kind::kFlag16, kPrintOptions, kOptModetype3);
  add(u"papersizechange", Kind::kFlag16, kPrintOptions, kOptPapersizechange);
  add(u"superbold", Kind::kFlag16, kPrintOptions, kOptSuperbold);
  add(u"fontcom", Kind::kFlag16, kPrintOptions, kOptFontcom);
  add(u"stampcheck", Kind::kFlag16, kPrintOptions, kOptStampcheck);
  add(u"stampsel", Kind::kI16, kStampsel, 0, 0, kStampNumbers - 1);
  add(u"stampcount", Kind::kStampCount);
  // A stampdata key is written for every possible stamp number; numbers beyond the current list
  // get an empty value.
  for (int n = 0; n < kStampNumbers; ++n) {
    add(Name(u"stampdata", static_cast<std::size_t>(n)), Kind::kStampData, 0,
        static_cast<std::uint32_t>(n));
  }
  add(u"paperlink", Kind::kFlag16, kPrintOptions, kOptPaperlink);
  for (std::size_t n = 0; n < kSettingsFileUserSizes; ++n) {
    // The names count from 1: freeuser1 holds userSizes[0].
    add(Name(u"freeuser", n + 1), Kind::kUserSize, 0, static_cast<std::uint32_t>(n));
  }
  add(u"freeYousit", Kind::kI16, kFreeYousit);
  add(u"freeYousiy", Kind::kI16, kFreeYousiy);
  add(u"freespacepos", Kind::kFreespacepos);
  add(u"spacetop", Kind::kI16, kSpacetop);
  add(u"spaceleft", Kind::kI16, kSpaceleft);
  add(u"spaceright", Kind::kI16, kSpaceright);
  add(u"spacebottom", Kind::kI16, kSpacebottom);
  add(u"AuthUserName", Kind::kAuthUser);
  // AuthMode and AuthSecureMode are bits 3 and 4 of authFlags, not of the record.
  add(u"AuthMode", Kind::kAuthBit, 0, 1u << 3);
  add(u"AuthSecureMode", Kind::kAuthBit, 0, 1u << 4);
  add(u"Qbx1file", Kind::kBinder);
  add(u"printertype", Kind::kFlag16, kDeviceFlags, kDevPrintertype);
  add(u"inputtray", Kind::kI32, kInputtray);
  add(u"outputtray", Kind::kI32, kOutputtray);
  // The three kDevice26 keys are written empty and ignored on reading unless PrinterFunction bit
  // 26 is set; rotate180deg likewise depends on bit 31.
  add(u"Punch", Kind::kDevice26, kDeviceFlags, kDevPunch);
  add(u"EarFolds", Kind::kDevice26, kDeviceFlags, kDevEarFolds);
  add(u"OriStamp", Kind::kDevice26, kDeviceFlags, kDevOriStamp);
  add(u"rotate180deg", Kind::kDevice31, kDeviceFlags, kDevRotate180);
  add(u"penatt", Kind::kI32, kPenatt);
  add(u"penterm", Kind::kI32, kPenterm);
  add(u"penconn", Kind::kI32, kPenconn);
  return k;
}

const std::vector<Key>& Keys() {
  // Built once, on first use, and shared by writing and reading.
  static const std::vector<Key> keys = BuildKeys();
  return keys;
}

// "scale" bounds by printer type; a value outside them is written as 100.
int ScaleToWrite(int scale, const Description& d) {
  // With PrinterFunction bit 17 the bounds of printer types 3 and default are ten times larger.
  // Example: type 3 with scale 150 is written as 150 without bit 17, but as 100 with it because
  // 150 is below 200.
  bool tenths = HasFunction(d, 17);
  int low = 25, high = 200;
  switch (d.PrinterType()) {
    case 3:
      low = tenths ? 200 : 20;
      high = tenths ? 4000 : 400;
      break;
    case 4:
      low = 25;
      high = 400;
      break;
    case 7:
    case 8:
      low = 250;
      high = 4000;
      break;
    default:
      low = tenths ? 250 : 25;
      high = tenths ? 2000 : 200;
      break;
  }
  return scale >= low && scale <= high ? scale : 100;
}

// Stops at the first NUL or after chars characters, so an unterminated field yields exactly chars
// characters.
std::u16string WideField(const WCHAR* field, std::size_t chars) {
  std::size_t n = 0;
  while (n < chars && field[n] != 0) ++n;
  return std::u16string(field, n);
}

// The value written for one key; `given` false writes an empty value.
std::u16string ValueOf(const Key& key, const SettingsFileData& data, const Description& d) {
  const unsigned char* b = data.record.priv;
  const DEVMODEW& pub = data.record.pub;
  switch (key.kind) {
    case Kind::kFormName:
      return WideField(pub.dmFormName, 32);
    case Kind::kPaperSize:
      return Number(pub.dmPaperSize);
    case Kind::kYoushi:
      return GetWideText(b, priv::kYoushi, priv::kYoushiChars);
    case Kind::kScale:
      return Number(ScaleToWrite(GetI16(b, priv::kScale), d));
    case Kind::kSource:
      return Number(pub.dmDefaultSource);
    case Kind::kOrient:
      return Number(pub.dmOrientation);
    case Kind::kCopies:
      // A record with 0 copies is written as 1 copy.
      return Number(pub.dmCopies == 0 ? 1 : pub.dmCopies);
    case Kind::kQuality:
      return Number(pub.dmPrintQuality);
    case Kind::kI32:
      return Number(GetI32(b, key.offset));
    case Kind::kI16:
      return Number(GetI16(b, key.offset));
    case Kind::kFlag32:
      return Number((GetU32(b, key.offset) & key.arg) != 0);
    case Kind::kFlag16:
      return Number((GetU16(b, key.offset) & key.arg) != 0);
    case Kind::kText:
      return GetWideText(b, key.offset, key.arg);
    case Kind::kUserId:
      // The same bit 10 test in Apply decides where a recalled user id goes, so each round trip
      // uses one source.
      return HasFunction(d, 10) ? data.userIdText
                                : GetWideText(b, priv::kUserId, priv::kUserIdChars);
    case Kind::kJobMerge:
      return Number(data.jobMergeReturn);
    case Kind::kStampCount:
      return Number(static_cast<long long>(data.stamps.size()));
    case Kind::kStampData:
      return key.arg < data.stamps.size() ? FormatStampDefinition(data.stamps[key.arg])
                                          : std::u16string();
    case Kind::kUserSize:
      return data.userSizes[key.arg];
    case Kind::kFreespacepos:
      // Printers of model group A keep this value as one bit of the device flags; others keep it
      // as a 16-bit field.
      return InModelGroupA(d) ? Number((GetU16(b, priv::kDeviceFlags) & kDevFreespacepos) != 0)
                              : Number(GetI16(b, priv::kFreespacepos));
    case Kind::kAuthUser:
      // The name is written in double quotes, and only with PrinterFunction bit 21; otherwise the
      // value is empty.
      return HasFunction(d, 21) ? u"\"" + data.authUserName + u"\"" : std::u16string();
    case Kind::kAuthBit:
      return Number((data.authFlags & key.arg) != 0);
    case Kind::kBinder:
      // Written only when bits 19 and 0 are both set, cut to 256 characters.
      return HasFunction(d, 19) && HasFunction(d, 0) ? data.binderFile.substr(0, 256)
                                                     : std::u16string();
    case Kind::kDevice26:
      return HasFunction(d, 26) ? Number((GetU16(b, key.offset) & key.arg) != 0) : std::u16string();
    case Kind::kDevice31:
      return HasFunction(d, 31) ? Number((GetU16(b, key.offset) & key.arg) != 0) : std::u16string();
  }
  return std::u16string();
}

bool Write(const std::u16string& path, const char16_t* key, const std::u16string& value) {
  // The profile API creates the file and the section when they do not exist yet.
  return WritePrivateProfileStringW(kSection, key, value.c_str(), path.c_str()) != FALSE;
}

std::u16string ReadText(const std::u16string& path, const std::u16string& key, DWORD size) {
  // The API returns the count copied without the terminator and truncates to size - 1 characters,
  // so a size of 261 yields at most 260.
  std::u16string buffer(size, u'\0');
  DWORD n = GetPrivateProfileStringW(kSection, key.c_str(), u"", buffer.data(), size, path.c_str());
  buffer.resize(n);
  return buffer;
}

// The four printer registry values of the header: DataSend, SendTiming, spool,
// RAWSpool; zeros and an empty text when they cannot be read.
struct PrinterValues {
  int dataSend = 0;
  int sendTiming = 0;
  std::u16string datatype;
  int rawSpool = 0;
};

PrinterValues ReadPrinterValues(const std::u16string& printer) {
  PrinterValues v;
  HKEY key = nullptr;
  std::u16string path = kPrintersKey + printer;
  // Any failure to open, or to read either value below, leaves every member at zero and the text
  // empty.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
  DWORD attributes = 0;
  DWORD size = sizeof attributes;
  DWORD type = 0;
  WCHAR datatype[64] = {};
  // One WCHAR is held back so the 64-element buffer stays terminated after at most 63 characters.
  DWORD textSize = sizeof datatype - sizeof(WCHAR);
  bool ok = RegQueryValueExW(key, u"Attributes", nullptr, &type,
                             reinterpret_cast<BYTE*>(&attributes), &size) == ERROR_SUCCESS &&
            RegQueryValueExW(key, u"Datatype", nullptr, &type, reinterpret_cast<BYTE*>(datatype),
                             &textSize) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!ok) return v;
  // PRINTER_ATTRIBUTE_QUEUED (1) and PRINTER_ATTRIBUTE_DIRECT (2).
  bool queued = attributes & 1u;
  bool direct = attributes & 2u;
  // Example: attributes 2 gives DataSend 0, while 3 or 0 give 1.
  v.dataSend = queued || !direct ? 1 : 0;
  v.sendTiming = queued ? 1 : 0;
  v.datatype = WideField(datatype, 63);
  // Bit 12, PRINTER_ATTRIBUTE_RAW_ONLY.
  v.rawSpool = (attributes >> 12) & 1u;
  return v;
}

bool AppendFile(const std::u16string& path, const std::u16string& appendix) {
  // An empty or unopenable appendix is not an error; the settings already written stand.
  if (appendix.empty()) return true;
  HANDLE in = CreateFileW(appendix.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return true;
  // OPEN_EXISTING: the target must exist, as the header and key writes have just created it.
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  bool ok = out != INVALID_HANDLE_VALUE;
  if (ok) {
    SetFilePointer(out, 0, nullptr, FILE_END);
    unsigned char block[64];
    DWORD got = 0;
    // Copies in 64-byte blocks until ReadFile reports 0 bytes or a write falls short.
    while (ok && ReadFile(in, block, sizeof block, &got, nullptr) && got > 0) {
      DWORD put = 0;
      ok = WriteFile(out, block, got, &put, nullptr) && put == got;
    }
    CloseHandle(out);
  }
  CloseHandle(in);
  return ok;
}

// These kinds are taken as text, so ReadSettingsFile checks them by presence instead of through
// GetPrivateProfileIntW.
bool IsTextKind(Kind kind) {
  return kind == Kind::kText || kind == Kind::kUserId || kind == Kind::kUserSize ||
         kind == Kind::kAuthUser || kind == Kind::kStampData;
}

// Whether the key is in the file at all, with any value.
bool Present(const std::u16string& path, const std::u16string& key) {
  WCHAR value[4] = {};
  // When the key is absent the API copies the default back, so only that one-character result
  // means missing; any stored value, even an empty one, replaces it.
  GetPrivateProfileStringW(kSection, key.c_str(), u"\x01", value, 4, path.c_str());
  return !(value[0] == 1 && value[1] == 0);
}

bool PrintableName(const std::u16string& name, bool groupE) {
  // Group E names take at most 32 characters and no spaces, others up to 128; every character must
  // be printable ASCII other than '"' and ':'. Example: "ab:c" is refused.
  if (name.empty() || name.size() > (groupE ? 32u : 128u)) return false;
  for (char16_t c : name) {
    if (c < 0x20 || c > 0x7E || c == u'"' || c == u':') return false;
    if (groupE && c == u' ') return false;
  }
  return true;
}

bool StartsWith(const std::u16string& s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && std::u16string_view(s).substr(0, prefix.size()) == prefix;
}

// Stores one present value; a value outside the field's range is left out.
void Apply(const Key& key, INT value, const std::u16string& path, SettingsFileData& data,
           const Description& d) {
  unsigned char* b = data.record.priv;
  DEVMODEW& pub = data.record.pub;
  bool inRange = value >= key.low && value <= key.high;
  // The low 16 bits as a signed value: 70000 gives 4464, and -1 stays -1.
  auto low16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
  switch (key.kind) {
    case Kind::kPaperSize:
      pub.dmPaperSize = low16;
      break;
    case Kind::kScale:
      SetI16(b, priv::kScale, low16);
      break;
    case Kind::kSource:
      pub.dmDefaultSource = low16;
      break;
    case Kind::kOrient:
      // Only portrait or landscape is taken; any other orientation keeps the reset value.
      if (value == DMORIENT_PORTRAIT || value == DMORIENT_LANDSCAPE) pub.dmOrientation = low16;
      break;
    case Kind::kCopies:
      if (value >= 1 && value <= 0x7FFF) pub.dmCopies = low16;
      break;
    case Kind::kQuality:
      pub.dmPrintQuality = low16;
      break;
    case Kind::kI32:
      if (inRange) SetI32(b, key.offset, value);
      break;
    case Kind::kI16:
      // The range check applies to the truncated 16-bit value, so 65536 stores as 0 when 0 is in
      // range.
      if (low16 >= key.low && low16 <= key.high) SetI16(b, key.offset, low16);
      break;
    case Kind::kFlag32: {
      std::uint32_t v = GetU32(b, key.offset);
      // Any nonzero value sets the mask bits and zero clears them.
      SetU32(b, key.offset, value != 0 ? v | key.arg : v & ~key.arg);
      break;
    }
    case Kind::kFlag16: {
      std::uint16_t v = GetU16(b, key.offset);
      SetU16(b, key.offset, static_cast<std::uint16_t>(value != 0 ? v | key.arg : v & ~key.arg));
      break;
    }
    case Kind::kText:
      // Read again as a string, limited by the field's character count in arg.
      SetWideText(b, key.offset, key.arg, ReadText(path, key.name, key.arg));
      break;
    case Kind::kUserId: {
      // At most 8 characters, kept where the writer took them from.
      std::u16string id = ReadText(path, key.name, priv::kUserIdChars);
      if (HasFunction(d, 10)) {
        data.userIdText = id;
      } else {
        SetWideText(b, priv::kUserId, priv::kUserIdChars, id);
      }
      break;
    }
    case Kind::kJobMerge:
      data.jobMergeReturn = value;
      break;
    case Kind::kStampCount:
      break;  // the stamp lines decide
    case Kind::kStampData:
      break;
    case Kind::kUserSize: {
      // Parsed and written again, so that only sizes in range reach the list.
      std::u16string line = ReadText(path, key.name, 64);
      data.userSizes[key.arg] =
          line.empty() ? line : UserSizeText(ParseUserSize(line, DefaultUserSizeSource(d)));
      break;
    }
    case Kind::kFreespacepos:
      if (InModelGroupA(d)) {
        std::uint16_t v = GetU16(b, priv::kDeviceFlags);
        SetU16(
            b, priv::kDeviceFlags,
            static_cast<std::uint16_t>(value != 0 ? v | kDevFreespacepos : v & ~kDevFreespacepos));
      } else {
        SetI16(b, priv::kFreespacepos, low16);
      }
      break;
    case Kind::kAuthUser:
      if (HasFunction(d, 21)) {
        std::u16string name = ReadText(path, key.name, 130);
        // An unprintable name is stored as empty rather than kept from the reset.
        data.authUserName = PrintableName(name, InModelGroupE(d)) ? name : std::u16string();
      }
      break;
    case Kind::kAuthBit:
      data.authFlags = value != 0 ? data.authFlags | key.arg : data.authFlags & ~key.arg;
      break;
    case Kind::kBinder:
      break;  // read with the header
    case Kind::kDevice26:
    case Kind::kDevice31:
      if (HasFunction(d, key.kind == Kind::kDevice26 ? 26 : 31)) {
        std::uint16_t v = GetU16(b, key.offset);
        // Only the value 1 sets these bits; any other present value clears them, unlike the flag
        // kinds.
        SetU16(b, key.offset, static_cast<std::uint16_t>(value == 1 ? v | key.arg : v & ~key.arg));
      }
      break;
    case Kind::kFormName:
    case Kind::kYoushi:
      break;  // read before the others
  }
}

// The reset record's bytes of a key's field, put back when the value read breaks
// the private check.
void Restore(const Key& key, const unsigned char* reset, unsigned char* b) {
  // Only kinds with a fixed field at key.offset are restored; the others return without copying.
  std::size_t size = 0;
  switch (key.kind) {
    case Kind::kI32:
      size = 4;
      break;
    case Kind::kI16:
    case Kind::kFlag16:
    case Kind::kDevice26:
    case Kind::kDevice31:
      size = 2;
      break;
    case Kind::kFlag32:
      size = 4;
      break;
    case Kind::kText:
      // arg counts UTF-16 characters, two bytes each.
      size = key.arg * 2;
      break;
    default:
      return;
  }
  std::memcpy(b + key.offset, reset + key.offset, size);
}

}  // namespace

std::u16string SystemText() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // The reader accepts any OS text starting with this prefix, so a failed query still yields a
  // file it takes.
  if (!GetVersionExW(&info)) return u"Microsoft WindowsNT ";
  return u"Microsoft WindowsNT " + Number(info.dwMajorVersion) + u"." +
         Number(info.dwMinorVersion) + u" (Build " + Number(info.dwBuildNumber) + u": " +
         WideField(info.szCSDVersion, 128) + u")";
}

bool RememberSettingsFile(const std::u16string& printer, const std::u16string& path) {
  std::u16string file = DeviceInfoFilePath(true);
  std::size_t slash = path.find_last_of(u'\\');
  // The folder is the part before the last backslash, empty when the path has none.
  std::u16string folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
  // Both values go under a section named after the printer; the second write happens only when the
  // first succeeds.
  return WritePrivateProfileStringW(printer.c_str(), u"SaveReadFile", path.c_str(), file.c_str()) &&
         WritePrivateProfileStringW(printer.c_str(), u"SaveReadPath", folder.c_str(), file.c_str());
}

void ResetForRecall(SettingsFileData& data, const Description& d) {
  SettingsRecord fresh;
  // fresh holds the plain defaults; selected parts of the current record are then kept on top of
  // them.
  SetDefaults(fresh, data.record.pub.dmDeviceName, d);
  DEVMODEW& pub = data.record.pub;
  unsigned char* b = data.record.priv;
  const unsigned char* f = fresh.priv;
  using namespace priv;
  const DriverPaper& paper = DefaultPaper(d);
  pub.dmOrientation = DMORIENT_LANDSCAPE;
  std::memset(pub.dmFormName, 0, sizeof pub.dmFormName);
  // At most 31 characters are copied after the memset, so the name stays terminated.
  for (std::size_t i = 0; paper.name[i] != 0 && i < 31; ++i) pub.dmFormName[i] = paper.name[i];
  pub.dmPaperSize = paper.code;
  // The table is in micrometres, the record in tenths of a millimetre.
  pub.dmPaperWidth = static_cast<short>(paper.width / 100);
  pub.dmPaperLength = static_cast<short>(paper.length / 100);
  pub.dmScale = 100;
  pub.dmCopies = 1;
  pub.dmPrintQuality = fresh.pub.dmPrintQuality;
  pub.dmDefaultSource = fresh.pub.dmDefaultSource;

  // The private block from the defaults, with the members a recall keeps.
  unsigned char kept[kPrivateSize];
  // The old private block is saved before the defaults overwrite it, so the keep calls can copy
  // members back.
  std::memcpy(kept, b, kPrivateSize);
  std::memcpy(b, f, kPrivateSize);
  // Flags come from the old record except the mirror bit, which a recall clears.
  SetU32(b, kFlags, GetU32(kept, kFlags) & ~kPrivMirror);
  auto keep = [&](std::size_t offset, std::size_t size) {
    std::memcpy(b + offset, kept + offset, size);
  };
  keep(kShortText, 10);
  keep(kColorAdjust, 24);
  keep(kDescStamp, 2);
  keep(kFeatureCount, 2);
  keep(kOptionSel, kOptionSelCount);
  keep(kSettingsLoaded, 2);
  keep(kCommon, kCommonSize);
  keep(kInputtray, 4);
  keep(kOutputtray, 4);
  std::uint32_t type = d.PrinterType();
  // Printer types 2 and 5 reset colormode to 0, all others to 2.
  SetI16(b, kColormode, type == 2 || type == 5 ? 0 : 2);
  SetI16(b, kOriSet, HasFunction(d, 25) ? 6 : 0);
  SetI16(b, kOriCombo, HasFunction(d, 25) ? 0 : 100);
  SetU16(b, kPrintOptions, GetU16(f, kPrintOptions) & ~kOptNtSystem);
  SetWideText(b, kUserId, kUserIdChars, u"");
  b[kUserCodeFlag] = 0;
  std::memset(b + kUserCode, 0, kUserCodeBytes);
  for (std::size_t offset :
       {kSpacetop, kSpaceleft, kSpaceright, kSpacebottom, kDeviceFlags, kFreespacepos}) {
    SetI16(b, offset, 0);
  }
  // The reset youshi is "PAPER_LINK" only with PrinterFunction bit 19 on printer types 3, 7 or 8;
  // otherwise "A3".
  bool paperLink = HasFunction(d, 19) && (type == 3 || type == 7 || type == 8);
  SetWideText(b, kYoushi, kYoushiChars, paperLink ? u"PAPER_LINK" : u"A3");
  // The stamp list and the user sizes are reset only when the printer has the matching function
  // bit, 16 and 18; otherwise they keep their entries.
  if (HasFunction(d, 16)) {
    data.stamps.clear();
    std::uint8_t style = DefaultStampStyle(d);
    for (int n = 0; n < kDefaultStampCount; ++n) {
      data.stamps.push_back(DefaultStampDefinition(n, style));
    }
  }
  if (HasFunction(d, 18)) {
    for (std::size_t n = 0; n < kSettingsFileUserSizes; ++n) {
      data.userSizes[n] = ui::UserSizeText(ui::BuiltInUserSize(d, n));
    }
  }
}

bool SaveSettingsFile(const SettingsFileData& data, const Description& d,
                      const std::u16string& path, const std::u16string& appendix) {
  // The printer's name comes from the record's device name, at most 32 characters.
  std::u16string printer = WideField(data.record.pub.dmDeviceName, 32);
  PrinterValues values = ReadPrinterValues(printer);
  const std::pair<const char16_t*, std::u16string> header[] = {
      {u"Printer Name", printer},
      {u"Language", kLanguage},
      {u"Version", kVersion},
      {u"OS", SystemText()},
      {u"DataSend", Number(values.dataSend)},
      {u"SendTiming", Number(values.sendTiming)},
      {u"spool", values.datatype},
      {u"RAWSpool", Number(values.rawSpool)},
  };
  for (const auto& [key, value] : header) {
    // The first failed write stops the save; keys already written remain in the file.
    if (!Write(path, key, value)) return false;
  }
  for (const Key& key : Keys()) {
    if (!Write(path, key.name.c_str(), ValueOf(key, data, d))) return false;
  }
  return AppendFile(path, appendix);
}

RecallResult ReadSettingsFile(SettingsFileData& data, const Description& d,
                              const std::u16string& printerName, const std::u16string& path) {
  // kMissing when the path does not exist; kRefused when the file names another printer, another
  // language or an OS text without one of the two accepted prefixes.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return RecallResult::kMissing;
  std::u16string os = ReadText(path, u"OS", 261);
  if (ReadText(path, u"Printer Name", 261) != printerName ||
      ReadText(path, u"Language", 261) != kLanguage ||
      !(StartsWith(os, u"Microsoft WindowsNT ") || StartsWith(os, u"Microsoft Windows2000"))) {
    return RecallResult::kRefused;
  }
  bool currentVersion = ReadText(path, u"Version", 261) == kVersion;

  // All changes go into a copy, and data is replaced only at the end of a successful recall.
  SettingsFileData work = data;
  ResetForRecall(work, d);
  // Snapshot of the reset record, used by Restore and as the fallback of stampsel.
  const SettingsRecord reset = work.record;
  // Texts are bounded by their fields: youshi 127, the form name 31 characters.
  SetWideText(work.record.priv, priv::kYoushi, priv::kYoushiChars,
              ReadText(path, u"youshi", priv::kYoushiChars));
  std::u16string form = ReadText(path, u"zumen", 32);
  std::memset(work.record.pub.dmFormName, 0, sizeof work.record.pub.dmFormName);
  // ReadText with 32 returns at most 31 characters, so the zeroed field keeps its terminator.
  std::memcpy(work.record.pub.dmFormName, form.data(), form.size() * sizeof(char16_t));
  if (HasFunction(d, 19) && HasFunction(d, 0)) {
    std::u16string binder = ReadText(path, u"Qbx1file", 260);
    // An empty or missing binder value keeps the binder file already in the data.
    if (!binder.empty()) work.binderFile = binder;
  }

  for (const Key& key : Keys()) {
    INT value = 0;
    if (IsTextKind(key.kind)) {
      // A text key that is missing keeps its reset value.
      if (!Present(path, key.name)) continue;
    } else {
      // An empty or missing value gives the default, which tells absence.
      value = static_cast<INT>(
          GetPrivateProfileIntW(kSection, key.name.c_str(), kAbsent, path.c_str()));
      if (value == kAbsent) continue;
    }
    Apply(key, value, path, work, d);
    // A value that makes the private block fail its check is undone for that key alone, from the
    // reset snapshot.
    if (!CheckPrivateBlock(work.record.priv)) Restore(key, reset.priv, work.record.priv);
  }
  if (!currentVersion) {
    // An older file's paper code is looked up again by its form name.
    for (const DescriptionPaper& paper : DescriptionPaperList(d)) {
      // The first paper of the description whose name equals the form name read above replaces the
      // paper code; without a match the code read from the file stays.
      if (paper.name == form) {
        work.record.pub.dmPaperSize = paper.code;
        break;
      }
    }
  }

  // The stamp list: "stampcount" lines, each parsed back from its text form.
  UINT count = GetPrivateProfileIntW(kSection, u"stampcount", 0, path.c_str());
  // A count of 0 or above kStampNumbers leaves the stamp list as the reset left it.
  if (count >= 1 && count <= static_cast<UINT>(kStampNumbers)) {
    work.stamps.clear();
    for (UINT n = 0; n < count; ++n) {
      work.stamps.push_back(ParseStampDefinition(ReadText(path, Name(u"stampdata", n), 261)));
    }
  }
  // A stamp selection beyond the final list falls back to the reset record's selection.
  if (GetI16(work.record.priv, priv::kStampsel) >= static_cast<int>(work.stamps.size())) {
    SetI16(work.record.priv, priv::kStampsel, GetI16(reset.priv, priv::kStampsel));
  }
  data = work;
  return RecallResult::kRecalled;
}

}  // namespace ui
