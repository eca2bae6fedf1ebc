// Little-endian reads and writes on byte spans. Every stored format of the game is little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace hotaru {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// Bytes combine low first; p[1] is promoted to int before the shift, so no bits are lost.
inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Reinterprets the same bits, so 0xFFFF reads as -1.
inline int16_t ReadS16(const uint8_t* p) { return int16_t(ReadU16(p)); }
// Each byte is widened to uint32_t before shifting, so a top byte of 0x80 or more never shifts
// into a signed int.
inline uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t ReadS32(const uint8_t* p) { return int32_t(ReadU32(p)); }

inline void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Byte i takes bits 8i to 8i+7, so 0x12345678 is stored as 78 56 34 12.
inline void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// The Append forms grow the vector by 2 or 4 bytes, in the same byte order.
inline void AppendU16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void AppendU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace hotaru
