// The two ciphers of a Type 1 font: the eexec cipher that hides the private part
// of a font in the stream, and the charstring cipher of each glyph program.
// Both are the published Type 1 ciphers and differ only in their start key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "render/core/output_channel.h"

namespace render {

inline constexpr std::uint16_t kEexecKey = 55665;
inline constexpr std::uint16_t kCharstringKey = 4330;

// Encrypts `length` bytes in place, continuing `key`: each plain byte p gives
// c = p ^ (key >> 8), then key = (c + key) * 52845 + 22719 (mod 2^16).
void EncryptType1(std::uint16_t& key, unsigned char* bytes, std::size_t length);

// Writes through the eexec cipher. Start() writes the four leading bytes that
// open every eexec section; the key runs on across every later write until the
// next Start(). Results as the output channel's writers.
class EexecWriter {
 public:
  explicit EexecWriter(OutputChannel& out) : out_(out) {}
  BOOL Start();
  BOOL Write(const void* bytes, std::size_t length);
  BOOL Text(const char* text);
  // The format language of the output channel, formatted text up to 255 bytes.
  BOOL Formatted(const char* format, std::initializer_list<FormatArg> args);

 private:
  OutputChannel& out_;
  std::uint16_t key_ = kEexecKey;
};

}  // namespace render
