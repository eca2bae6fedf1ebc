// The one picture type of the engine: 24 bits a pixel, bytes blue, green, red, rows top-down,
// no padding (the stride is Width * 3, a whole number of pixels). Every surface, mask, glyph
// cell and decoded picture is a Bitmap.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hotaru {

struct Bitmap {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;

  Bitmap() = default;
  Bitmap(int width, int height) { Resize(width, height); }

  int Stride() const { return Width * 3; }
  bool Empty() const { return Width <= 0 || Height <= 0; }
  uint8_t* Row(int y) { return Pixels.data() + size_t(y) * size_t(Stride()); }
  const uint8_t* Row(int y) const { return Pixels.data() + size_t(y) * size_t(Stride()); }
  uint8_t* At(int x, int y) { return Row(y) + size_t(x) * 3; }
  const uint8_t* At(int x, int y) const { return Row(y) + size_t(x) * 3; }

  // Changes the size; the contents become black.
  void Resize(int width, int height) {
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    Pixels.assign(size_t(Width) * size_t(Height) * 3, 0);
  }

  // Fills with a colour in the game's 0x00BBGGRR form.
  void Fill(uint32_t colour) {
    const uint8_t b = uint8_t(colour >> 16), g = uint8_t(colour >> 8), r = uint8_t(colour);
    for (size_t i = 0; i + 2 < Pixels.size(); i += 3) {
      Pixels[i] = b;
      Pixels[i + 1] = g;
      Pixels[i + 2] = r;
    }
  }

  bool operator==(const Bitmap&) const = default;
};

// Game-surface size. Every full-screen surface is this size.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kToolbarHeight = 24;

}  // namespace hotaru
