// Font files: a face opened with FreeType from a path or from memory, kept once
// per file and face so that every font realised from it shares its identity.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <atomic>
#include <map>
#include <utility>

#include "platform/engine/font_face.h"

namespace platform::engine {

namespace {

// Each face that Finish accepts takes the next identity, starting at 1, and a face it refuses
// takes none.
std::atomic<ULONG> nextFaceIdentity{1};

// Faces opened from paths, so that a second Open of the same file and face
// shares the first one while it lives.
struct OpenFaces {
  std::mutex lock;
  // Keyed by path and face index; the weak pointers let the map hold no face alive, so a face
  // closes when its last FontFile goes.
  std::map<std::pair<std::string, int>, std::weak_ptr<FontFile::Impl>> faces;
};

OpenFaces& Faces() {
  // Allocated and never deleted, so the registry is never destroyed.
  static auto* faces = new OpenFaces;
  return *faces;
}

// Chooses the character map and finds the range of characters it covers.
void ReadCharacters(FontFile::Impl& f) {
  // The Unicode map is preferred; only without one is the symbol map tried, and symbol stays false
  // if that also fails.
  if (FT_Select_Charmap(f.face, FT_ENCODING_UNICODE) != 0) {
    f.symbol = FT_Select_Charmap(f.face, FT_ENCODING_MS_SYMBOL) == 0;
  }
  FT_UInt index = 0;
  FT_ULong c = FT_Get_First_Char(f.face, &index);
  // An index of 0 means the map covers no character; firstChar and lastChar then stay 0.
  if (index == 0) return;
  f.firstChar = static_cast<char32_t>(c);
  f.lastChar = f.firstChar;
  // FreeType walks the map in increasing code order, so the last code seen is the highest: a map
  // of 0x20 to 0x7E gives 0x20 and 0x7E.
  while (index != 0) {
    f.lastChar = static_cast<char32_t>(c);
    c = FT_Get_Next_Char(f.face, c, &index);
  }
}

// Finishes a face FreeType opened: refuses a face without glyphs, reads its
// characters and gives it its identity.
std::shared_ptr<FontFile::Impl> Finish(std::shared_ptr<FontFile::Impl> f, FT_Error error) {
  // The error may come from FT_Init_FreeType or FT_New_Face; returning null drops the last
  // reference, and the destructor frees whatever was opened.
  if (error != 0 || f->face == nullptr || f->face->num_glyphs <= 0) return nullptr;
  ReadCharacters(*f);
  // Atomic, so faces finished on different threads get distinct identities.
  f->identity = nextFaceIdentity++;
  return f;
}

bool ValidIndex(int index) { return index >= 0 && index <= 0xFFFF; }

}  // namespace

FontFile::Impl::~Impl() {
  // The face is released before the library that created it.
  if (face != nullptr) FT_Done_Face(face);
  if (library != nullptr) FT_Done_FreeType(library);
}

std::u16string Latin1ToWide(const char* text) {
  std::u16string out;
  // A null text gives an empty string; each byte's Latin-1 code equals its UTF-16 unit.
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    out += static_cast<char16_t>(static_cast<unsigned char>(*p));
  }
  return out;
}

std::u16string SfntName(FT_Face face, FT_UShort nameId) {
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  std::u16string any;
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    // Only Microsoft names with the asked id in a UTF-16 encoding are read.
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.platform_id != TT_PLATFORM_MICROSOFT ||
        name.name_id != nameId ||
        (name.encoding_id != TT_MS_ID_UNICODE_CS && name.encoding_id != TT_MS_ID_UCS_4 &&
         name.encoding_id != TT_MS_ID_SYMBOL_CS)) {
      continue;
    }
    // Big-endian UTF-16.
    std::u16string text;
    // A trailing odd byte is dropped; bytes 00 41 00 42 give u"AB".
    for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
      text += static_cast<char16_t>((name.string[k] << 8) | name.string[k + 1]);
    }
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    if (text.empty()) continue;
    // US English wins at once; otherwise the first non-empty name is kept.
    if (name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) return text;
    if (any.empty()) any = std::move(text);
  }
  return any;
}

FontFile::FontFile() = default;

FontFile FontFile::Open(const std::string& path, int index) {
  FontFile file;
  if (path.empty() || !ValidIndex(index)) return file;
  OpenFaces& open = Faces();
  // Held across the FreeType open, so two opens of one key cannot both create a face.
  std::lock_guard<std::mutex> guard(open.lock);
  auto key = std::make_pair(path, index);
  auto it = open.faces.find(key);
  if (it != open.faces.end()) {
    // Null once every FontFile of that face is gone; the face is then opened again with a new
    // identity.
    file.impl_ = it->second.lock();
    if (file.impl_ != nullptr) return file;
  }
  auto f = std::make_shared<Impl>();
  f->path = path;
  f->index = index;
  FT_Error error = FT_Init_FreeType(&f->library);
  if (error == 0) error = FT_New_Face(f->library, path.c_str(), index, &f->face);
  file.impl_ = Finish(std::move(f), error);
  if (file.impl_ == nullptr) return file;
  // Expired entries are pruned only here, when a new face is stored.
  std::erase_if(open.faces, [](const auto& entry) { return entry.second.expired(); });
  open.faces[key] = file.impl_;
  return file;
}

FontFile FontFile::OpenMemory(std::vector<BYTE> bytes, int index) {
  FontFile file;
  if (bytes.empty() || !ValidIndex(index)) return file;
  auto f = std::make_shared<Impl>();
  f->bytes = std::move(bytes);
  f->index = index;
  FT_Error error = FT_Init_FreeType(&f->library);
  if (error == 0) {
    // The bytes were moved into Impl first, so this pointer stays valid for the face's life;
    // memory faces are never shared through the registry.
    error = FT_New_Memory_Face(f->library, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()),
                               index, &f->face);
  }
  file.impl_ = Finish(std::move(f), error);
  return file;
}

bool FontFile::valid() const { return impl_ != nullptr; }

const std::string& FontFile::path() const {
  // A static empty string keeps the returned reference valid for a file without a face.
  static const std::string kNone;
  return impl_ != nullptr ? impl_->path : kNone;
}

int FontFile::index() const { return impl_ != nullptr ? impl_->index : 0; }

std::u16string FontFile::family() const {
  if (impl_ == nullptr) return {};
  std::lock_guard<std::mutex> guard(impl_->lock);
  std::u16string name = SfntName(impl_->face, TT_NAME_ID_FONT_FAMILY);
  return name.empty() ? Latin1ToWide(impl_->face->family_name) : name;
}

}  // namespace platform::engine
