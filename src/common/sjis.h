// Shift-JIS (code page 932) helpers. The engine keeps all game text as Shift-JIS bytes; UTF-8
// appears only at the edges (settings file, trace, state dumps, tools, fonts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hotaru::sjis {

// The game's character rule: a byte at or above 0x80, below 0x20 or equal to 0x7F begins a
// two-byte character. (Wider than real Shift-JIS lead bytes on purpose: the scripts depend on it.)
constexpr bool IsLeadByte(uint8_t b) { return b >= 0x80 || b < 0x20 || b == 0x7F; }

// Length in bytes of the character starting at text[pos] by the rule above, clipped to the text.
inline size_t CharLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  if (IsLeadByte(uint8_t(text[pos])) && pos + 1 < text.size()) return 2;
  return 1;
}

// Upper-cases ASCII letters, leaving both bytes of every double-byte character alone (so the
// second byte of a pair is never mistaken for a letter). Lead bytes follow real Shift-JIS here:
// 0x81-0x9F and 0xE0-0xFC.
std::string UpperCase(std::string_view text);

// Conversions through iconv's CP932. Invalid input yields nullopt; the lossy forms replace what
// cannot be converted with '?'.
std::optional<std::string> ToUtf8(std::string_view sjisText);
std::optional<std::string> FromUtf8(std::string_view utf8Text);
std::string ToUtf8Lossy(std::string_view sjisText);
std::string FromUtf8Lossy(std::string_view utf8Text);

// Decodes one CP932 character to a Unicode code point (for font lookup); 0xFFFD when invalid.
char32_t DecodeChar(std::string_view sjisChar);

}  // namespace hotaru::sjis
