// The demo game's pictures, drawn from code: gradients, shapes and labels in a small built-in
// pixel font. Deterministic: the same call gives the same pixels on every machine.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bitmap.h"

namespace hotaru::demo {

// Colours are 0x00BBGGRR like the game's.
constexpr uint32_t Rgb(int r, int g, int b) {
  return uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16);
}

void FillRect(Bitmap& b, int x, int y, int w, int h, uint32_t colour);
void FillDisc(Bitmap& b, int cx, int cy, int r, uint32_t colour);
// Vertical gradient from `top` to `bottom`.
void VerticalGradient(Bitmap& b, uint32_t top, uint32_t bottom);
// A text label in the 5x7 pixel font (capital letters, digits, space and . , - ! ? : /), each
// font pixel drawn as a scale x scale square. Unknown characters draw as a box.
void DrawText(Bitmap& b, int x, int y, std::string_view text, uint32_t colour, int scale);
int TextWidth(std::string_view text, int scale);

// A photographic-like landscape: sky gradient, sun, layered hills, trees, film grain.
Bitmap Landscape(int width, int height, uint32_t seed);
// A flat interior: walls, floor, window, furniture blocks, with a caption.
Bitmap Room(int width, int height, uint32_t wall, uint32_t floor, std::string_view caption);
// A character figure (even width) and its mask: 255 where the figure covers, 0 elsewhere, soft
// one-pixel edges.
struct Figure {
  Bitmap picture;
  Bitmap mask;
};
Figure Character(int width, int height, uint32_t body, uint32_t hair, std::string_view label);
// A small face picture with a label.
Bitmap Face(int size, uint32_t skin, uint32_t hair, std::string_view label);

// Every channel scaled by factor256 / 256, capped at 255 (highlight sheets).
Bitmap Brightened(const Bitmap& b, int factor256);

}  // namespace hotaru::demo
