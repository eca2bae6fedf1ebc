/*
 * Draws the demo pictures straight into Bitmap pixel bytes, writing blue, green and red in that
 * order through the clipping Put. The shape and text helpers build on Put; Landscape, Room,
 * Character and Face combine them into whole pictures. Mix and Shade do the colour arithmetic in
 * 1/256 steps on 0x00BBGGRR values. Landscape also draws grain from the Lcg, so its output depends
 * on the exact order of the generator calls.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hotaru::demo {
namespace {

struct Glyph {
  char c;
  uint8_t rows[7];  // 5 bits a row, bit 4 the leftmost pixel
};

// Looked up by a linear scan in FindGlyph; adding a character means only adding a row here, and
// DrawText then shows it instead of the box.
constexpr Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

// Returned for any character not in kFont, so unknown text still takes up a full cell.
constexpr Glyph kUnknown = {'#', {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F}};

// Lower-case letters are folded to capitals first, so "aoi" and "AOI" draw the same.
const Glyph& FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  for (const Glyph& g : kFont)
    if (g.c == c) return g;
  return kUnknown;
}

// Clips every write, so the shape helpers may pass coordinates outside the bitmap; the bytes go in
// blue, green, red order, the reverse of the colour value's byte order.
void Put(Bitmap& b, int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= b.Width || y >= b.Height) return;
  uint8_t* p = b.At(x, y);
  p[0] = uint8_t(colour >> 16);
  p[1] = uint8_t(colour >> 8);
  p[2] = uint8_t(colour);
}

int Channel(uint32_t colour, int shift) { return int((colour >> shift) & 255); }

// t256 is the weight of b: 0 gives a, 256 gives b, 128 gives the average, e.g. channel 100 and 200
// at 128 gives 150.
uint32_t Mix(uint32_t a, uint32_t b, int t256) {
  auto ch = [&](int s) { return (Channel(a, s) * (256 - t256) + Channel(b, s) * t256) >> 8; };
  return uint32_t(ch(0)) | (uint32_t(ch(8)) << 8) | (uint32_t(ch(16)) << 16);
}

// Scales each channel by factor256/256 and caps at 255, e.g. 200 at 300 gives 234.
uint32_t Shade(uint32_t c, int factor256) {
  auto ch = [&](int s) { return std::min(255, Channel(c, s) * factor256 >> 8); };
  return uint32_t(ch(0)) | (uint32_t(ch(8)) << 8) | (uint32_t(ch(16)) << 16);
}

// A small deterministic generator for grain and placement.
struct Lcg {
  uint32_t s;
  uint32_t Next() {
    // Only the top 24 bits are returned, since the low bits of this kind of generator repeat with
    // short periods.
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
};

}  // namespace

void FillRect(Bitmap& b, int x, int y, int w, int h, uint32_t colour) {
  // Clipping the span first keeps the loop short for rectangles far outside the bitmap; a zero or
  // negative width or height draws nothing.
  const int x0 = std::max(x, 0), x1 = std::min(x + w, b.Width);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, b.Height);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) Put(b, xx, yy, colour);
}

// Includes the boundary ring, so r = 0 still paints the centre pixel.
void FillDisc(Bitmap& b, int cx, int cy, int r, uint32_t colour) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Put(b, x, y, colour);
}

void VerticalGradient(Bitmap& b, uint32_t top, uint32_t bottom) {
  for (int y = 0; y < b.Height; ++y) {
    // The last row gets t256 = 256 and so is exactly `bottom`; a one-row bitmap takes `top`.
    const uint32_t c = Mix(top, bottom, b.Height > 1 ? y * 256 / (b.Height - 1) : 0);
    for (int x = 0; x < b.Width; ++x) Put(b, x, y, c);
  }
}

// Six columns per character, five of glyph and one of gap, trailing gap included: "AOI" at scale 2
// is 36 pixels.
int TextWidth(std::string_view text, int scale) { return int(text.size()) * 6 * scale; }

void DrawText(Bitmap& b, int x, int y, std::string_view text, uint32_t colour, int scale) {
  for (char c : text) {
    const Glyph& g = FindGlyph(c);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g.rows[row] & (0x10 >> col)) FillRect(b, x + col * scale, y + row * scale, scale, scale, colour);
    x += 6 * scale;
  }
}

Bitmap Landscape(int width, int height, uint32_t seed) {
  Bitmap b(width, height);
  Lcg rng{seed};
  // Varies the hill ridges with the seed, so landscapes with different seeds differ in shape as
  // well as in trees and grain.
  const double phase = (seed % 97) * 0.1;
  const int horizon = height * 11 / 20;
  const int sunX = width * 7 / 10, sunY = height / 4, sunR = height / 12;
  // Sky with a glow around the sun.
  for (int y = 0; y < height; ++y) {
    // The ratio reaches 256 at the horizon and is capped there, so everything below the horizon
    // starts from the warm colour before the hills cover it.
    const uint32_t base = Mix(Rgb(40, 70, 150), Rgb(250, 180, 120), std::min(256, y * 256 / horizon));
    for (int x = 0; x < width; ++x) {
      const double d = std::hypot(x - sunX, y - sunY);
      // Fades linearly with distance and vanishes beyond about 222 pixels from the sun; at 100
      // pixels the glow weight is 110.
      const int glow = int(std::clamp(200.0 - d * 0.9, 0.0, 200.0));
      Put(b, x, y, Mix(base, Rgb(255, 240, 200), glow));
    }
  }
  FillDisc(b, sunX, sunY, sunR, Rgb(255, 250, 225));
  // Three ranges of hills, farther ones paler.
  const uint32_t hillColours[3] = {Rgb(110, 120, 150), Rgb(70, 110, 80), Rgb(40, 80, 40)};
  // Layers are painted far to near, each overwriting the ones before below its ridge.
  for (int layer = 0; layer < 3; ++layer) {
    const double amp = height * (0.06 + 0.03 * layer), base = horizon + layer * height * 0.1;
    for (int x = 0; x < width; ++x) {
      const double ridge = base - amp * (0.6 * std::sin(x * 0.004 * (layer + 1) + phase + layer) +
                                         0.4 * std::sin(x * 0.017 + layer * 2.1));
      for (int y = std::max(0, int(ridge)); y < height; ++y) {
        const int depth = std::min(255, int((y - ridge) * 1.2));
        // Darkens with depth below the ridge, down to 256 - 85 = 171/256 of the layer colour at
        // 213 or more pixels down.
        Put(b, x, y, Shade(hillColours[layer], 256 - depth / 3));
      }
    }
  }
  // Trees along the front range.
  for (int i = 0; i < width / 40; ++i) {
    // Each tree draws four numbers from rng, so changing their count or order shifts every later
    // tree and all the grain.
    const int tx = int(rng.Next() % uint32_t(width)), ty = height * 4 / 5 + int(rng.Next() % 40);
    const int r = 10 + int(rng.Next() % 14);
    FillRect(b, tx - 2, ty, 5, r + 10, Rgb(60, 40, 25));
    FillDisc(b, tx, ty - r / 2, r, Rgb(25, 60 + int(rng.Next() % 30), 30));
  }
  // Film grain.
  for (size_t i = 0; i < b.Pixels.size(); ++i) {
    // Adds -3..3 to every stored byte of every channel independently, clamped to 0..255.
    const int noise = int(rng.Next() % 7) - 3;
    b.Pixels[i] = uint8_t(std::clamp(int(b.Pixels[i]) + noise, 0, 255));
  }
  return b;
}

Bitmap Room(int width, int height, uint32_t wall, uint32_t floor, std::string_view caption) {
  Bitmap b(width, height);
  const int floorY = height * 2 / 3;
  FillRect(b, 0, 0, width, floorY, wall);
  for (int y = floorY; y < height; ++y)
    FillRect(b, 0, y, width, 1, Shade(floor, 200 + (y - floorY) * 56 / std::max(1, height - floorY)));
  // Floor boards.
  for (int x = 0; x < width; x += 80) FillRect(b, x, floorY, 2, height - floorY, Shade(floor, 150));
  // A window with sky.
  const int wx = width / 8, wy = height / 8, ww = width / 4, wh = height / 3;
  FillRect(b, wx - 6, wy - 6, ww + 12, wh + 12, Rgb(230, 230, 220));
  // The sky is drawn into its own bitmap so VerticalGradient can span only the window height, then
  // copied in pixel by pixel.
  Bitmap sky(ww, wh);
  VerticalGradient(sky, Rgb(90, 150, 230), Rgb(200, 225, 250));
  for (int y = 0; y < wh; ++y)
    for (int x = 0; x < ww; ++x) {
      const uint8_t* p = sky.At(x, y);
      // p[2], p[1], p[0] are red, green, blue as Put stored them, so this rebuilds the same colour
      // value.
      Put(b, wx + x, wy + y, Rgb(p[2], p[1], p[0]));
    }
  // The mullion splitting the window into two panes.
  FillRect(b, wx + ww / 2 - 2, wy, 4, wh, Rgb(230, 230, 220));
  // Furniture.
  FillRect(b, width * 6 / 10, floorY - height / 5, width / 4, height / 5, Rgb(120, 80, 50));
  FillRect(b, width * 6 / 10 + 10, floorY - height / 5 + 10, width / 4 - 20, 8, Rgb(90, 60, 35));
  FillRect(b, width / 2 - 60, floorY + 30, 120, 40, Rgb(150, 100, 70));
  DrawText(b, 20, height - 40, caption, Rgb(255, 255, 255), 3);
  return b;
}

Figure Character(int width, int height, uint32_t body, uint32_t hair, std::string_view label) {
  Figure f{Bitmap(width, height), Bitmap(width, height)};
  const double cx = width / 2.0, headR = width * 0.18, headY = height * 0.16;
  auto inside = [&](double x, double y, uint32_t& colour) {
    const double dx = x - cx;
    // Samples above 0.3 radii over the head's centre take the hair colour, the rest of the disc
    // the skin colour.
    if (dx * dx + (y - headY) * (y - headY) <= headR * headR) {
      colour = y < headY - headR * 0.3 ? hair : Rgb(250, 220, 195);
      return true;
    }
    const double neckY = headY + headR;
    if (y >= neckY && y < height) {
      const double t = (y - neckY) / (height - neckY);
      // The body half-width grows from 0.16 to 0.46 of the width over the first third of the body,
      // then stays constant.
      const double half = width * (0.16 + 0.3 * std::min(1.0, t * 3));
      if (std::abs(dx) <= half) {
        colour = body;
        return true;
      }
    }
    return false;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int covered = 0;
      uint32_t colour = 0, c = 0;
      for (int s = 0; s < 4; ++s)
        if (inside(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1), c)) ++covered, colour = c;
      // Coverage 0 to 4 samples gives mask 0, 63, 127, 191 or 255.
      const int m = covered * 255 / 4;
      // Premultiplied by the coverage, so the figure is black where the mask is clear.
      Put(f.picture, x, y, Shade(colour, m * 256 / 255));
      Put(f.mask, x, y, Rgb(m, m, m));
    }
  }
  // Eyes and a label on the body.
  FillDisc(f.picture, int(cx - headR * 0.4), int(headY + headR * 0.1), std::max(2, width / 60), 0);
  FillDisc(f.picture, int(cx + headR * 0.4), int(headY + headR * 0.1), std::max(2, width / 60), 0);
  const int scale = std::max(1, width / 100);
  DrawText(f.picture, int(cx) - TextWidth(label, scale) / 2, height * 2 / 3, label,
           Rgb(255, 255, 255), scale);
  return f;
}

Bitmap Face(int size, uint32_t skin, uint32_t hair, std::string_view label) {
  Bitmap b(size, size);
  VerticalGradient(b, Rgb(200, 210, 240), Rgb(120, 130, 180));
  FillDisc(b, size / 2, size / 2 + size / 10, size * 4 / 10, skin);
  FillRect(b, size / 6, size / 8, size * 2 / 3, size / 5, hair);
  FillDisc(b, size / 2 - size / 7, size / 2 + size / 12, std::max(1, size / 24), 0);
  FillDisc(b, size / 2 + size / 7, size / 2 + size / 12, std::max(1, size / 24), 0);
  DrawText(b, 3, size - 10, label, Rgb(255, 255, 255), 1);
  return b;
}

Bitmap Brightened(const Bitmap& b, int factor256) {
  Bitmap out = b;
  // Works on every stored byte, so all channels scale alike: at 330, 100 becomes 128 and 200 is
  // capped at 255.
  for (auto& p : out.Pixels) p = uint8_t(std::min(255, p * factor256 >> 8));
  return out;
}

}  // namespace hotaru::demo
