#include "interface.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "pictures.h"

namespace hotaru::demo {

namespace {

int Ch(uint32_t c, int shift) {
  return int((c >> shift) & 255);
}

uint32_t Lerp(uint32_t a, uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto ch = [&](int s) { return int(std::lround(Ch(a, s) * (1 - t) + Ch(b, s) * t)); };
  return Rgb(ch(0), ch(8), ch(16));
}

void SetPixel(Bitmap& b, int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= b.Width || y >= b.Height) return;
  uint8_t* p = b.At(x, y);
  p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
}

uint32_t GetPixel(const Bitmap& b, int x, int y) {
  const uint8_t* p = b.At(x, y);
  return Rgb(p[2], p[1], p[0]);
}

void SetMask(Bitmap& m, int x, int y, int value) {
  SetPixel(m, x, y, Rgb(value, value, value));
}

// Fraction (0..1) of the pixel (px, py) inside the rounded rectangle, from 4x4 samples.
double RoundedCoverage(int px, int py, double x, double y, double w, double h, double r) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const double fx = px + (sx + 0.5) / 4, fy = py + (sy + 0.5) / 4;
      if (fx < x || fy < y || fx > x + w || fy > y + h) continue;
      const double cx = std::clamp(fx, x + r, x + w - r), cy = std::clamp(fy, y + r, y + h - r);
      if ((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy) <= r * r) ++inside;
    }
  }
  return inside / 16.0;
}

// An image and its mask of the same size, painted together.
struct Layer {
  Bitmap image, mask;
  Layer(int w, int h) : image(w, h), mask(w, h) {}

  // Paints colour over (image) and alpha over (mask) with the coverage of a rounded rectangle:
  // image = mix(image, colour, coverage), mask = max-ish mix towards alpha.
  template <typename ColourAt>
  void Rounded(double x, double y, double w, double h, double r, ColourAt colourAt, int alpha) {
    for (int py = std::max(0, int(y)); py < std::min(image.Height, int(y + h) + 1); ++py) {
      for (int px = std::max(0, int(x)); px < std::min(image.Width, int(x + w) + 1); ++px) {
        const double c = RoundedCoverage(px, py, x, y, w, h, r);
        if (c <= 0) continue;
        SetPixel(image, px, py, Lerp(GetPixel(image, px, py), colourAt(px, py), c));
        const int m = mask.At(px, py)[0];
        SetMask(mask, px, py, int(std::lround(m * (1 - c) + alpha * c)));
      }
    }
  }
  void Rounded(double x, double y, double w, double h, double r, uint32_t colour, int alpha) {
    Rounded(
        x, y, w, h, r, [colour](int, int) { return colour; }, alpha);
  }
  // A ring: the rounded rectangle minus the one inset by `width`.
  void Ring(double x, double y, double w, double h, double r, double width, uint32_t colour,
            int alpha) {
    for (int py = std::max(0, int(y)); py < std::min(image.Height, int(y + h) + 1); ++py) {
      for (int px = std::max(0, int(x)); px < std::min(image.Width, int(x + w) + 1); ++px) {
        const double c = RoundedCoverage(px, py, x, y, w, h, r) -
                         RoundedCoverage(px, py, x + width, y + width, w - 2 * width, h - 2 * width,
                                         std::max(0.0, r - width));
        if (c <= 0) continue;
        SetPixel(image, px, py, Lerp(GetPixel(image, px, py), colour, c));
        const int m = mask.At(px, py)[0];
        SetMask(mask, px, py, std::max(m, int(std::lround(m * (1 - c) + alpha * c))));
      }
    }
  }
  void Text(int x, int y, std::string_view text, uint32_t colour) {
    DrawText(image, x, y, text, colour, 1);
    Bitmap shape(mask.Width, mask.Height);
    DrawText(shape, x, y, text, 0xFFFFFF, 1);
    for (int py = 0; py < mask.Height; ++py)
      for (int px = 0; px < mask.Width; ++px)
        if (shape.At(px, py)[0]) SetMask(mask, px, py, 255);
  }
};

// Copies an image and its mask into a sheet: the image at (x, y), the mask at (mx, my).
void Place(Bitmap& sheet, const Layer& l, int x, int y, int mx, int my) {
  for (int py = 0; py < l.image.Height; ++py) {
    for (int px = 0; px < l.image.Width; ++px) {
      SetPixel(sheet, x + px, y + py, GetPixel(l.image, px, py));
      SetPixel(sheet, mx + px, my + py, GetPixel(l.mask, px, py));
    }
  }
}

void PlaceImage(Bitmap& sheet, const Bitmap& image, int x, int y) {
  for (int py = 0; py < image.Height; ++py)
    for (int px = 0; px < image.Width; ++px)
      SetPixel(sheet, x + px, y + py, GetPixel(image, px, py));
}

// Panel colours: a deep night blue, lighter at the top.
constexpr uint32_t kPanelTop = Rgb(34, 46, 86);
constexpr uint32_t kPanelBottom = Rgb(12, 16, 38);
constexpr uint32_t kBorder = Rgb(176, 196, 236);
constexpr uint32_t kBorderInner = Rgb(84, 104, 156);
constexpr int kPanelAlpha = 196;

uint32_t PanelAt(int y, int height) {
  return Lerp(kPanelTop, kPanelBottom, double(y) / height);
}

enum class ButtonLook { Normal, Hover, Lit };

// A button filling its whole rectangle (opaque, so that the lit and hover images can replace
// the normal one by a plain copy). `panelY` is its top in the frame, for the corner colour.
Bitmap Button(int w, int h, std::string_view label, ButtonLook look, int panelY) {
  Layer l(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(l.image, x, y, PanelAt(panelY + y, 138));
  const uint32_t face = look == ButtonLook::Lit     ? Rgb(236, 184, 84)
                        : look == ButtonLook::Hover ? Rgb(96, 132, 210)
                                                    : Rgb(52, 70, 122);
  const uint32_t faceLow = look == ButtonLook::Lit     ? Rgb(196, 128, 40)
                           : look == ButtonLook::Hover ? Rgb(64, 92, 166)
                                                       : Rgb(32, 44, 84);
  const uint32_t edge = look == ButtonLook::Normal ? Rgb(120, 140, 190) : Rgb(240, 244, 255);
  l.Rounded(
      0.5, 0.5, w - 1, h - 1, std::min(6.0, h / 2.0),
      [&](int, int y) { return Lerp(face, faceLow, double(y) / h); }, 255);
  l.Ring(0.5, 0.5, w - 1, h - 1, std::min(6.0, h / 2.0), 1.2, edge, 255);
  const uint32_t ink = look == ButtonLook::Lit     ? Rgb(60, 30, 0)
                       : look == ButtonLook::Hover ? Rgb(255, 255, 255)
                                                   : Rgb(200, 210, 235);
  DrawText(l.image, (w - TextWidth(label, 1) + 1) / 2, (h - 7) / 2, label, ink, 1);
  return l.image;
}

struct ButtonSpec {
  int left, top, right, bottom;  // in the frame, inclusive
  int litX, litY, hoverX, hoverY;
  const char* label;
};
// In drawing order: where sheet images touch, the later one wins (the hide button's images are
// never drawn by the game, its rectangle lies outside the button strip).
constexpr ButtonSpec kButtonSpecs[] = {
    {775, 142, 799, 165, 434, 281, 69, 281, "HIDE"},
    {735, 17, 763, 45, 60, 305, 30, 305, "SKIP"},
    {663, 17, 722, 45, 218, 276, 154, 276, "AUTO"},
    {615, 49, 771, 69, 281, 297, 281, 297, "QUICK SAVE"},
    {615, 73, 771, 93, 437, 297, 437, 297, "QUICK LOAD"},
    {623, 17, 651, 45, 60, 276, 30, 276, "LOG"},
    {615, 97, 771, 117, 593, 297, 593, 297, "VOICE"},
};

}  // namespace

Bitmap InterfaceParts() {
  constexpr int kW = 784, kH = 138;
  Bitmap sheet(784, 360);
  sheet.Fill(Rgb(255, 0, 255));  // unused areas in an obvious colour

  // The frame: translucent panel, a bright rim, an inner line, the text area and the buttons.
  Layer frame(kW, kH);
  frame.Rounded(
      1, 1, kW - 2, kH - 2, 16, [](int, int y) { return PanelAt(y, kH); }, kPanelAlpha);
  frame.Ring(1, 1, kW - 2, kH - 2, 16, 2.2, kBorder, 255);
  frame.Ring(6, 6, kW - 12, kH - 12, 12, 1.0, kBorderInner, 220);
  // A soft highlight along the top of the text area.
  frame.Rounded(14, 8, 580, 3, 1.5, Rgb(90, 120, 190), 150);
  // The divider between text and buttons.
  frame.Rounded(604, 16, 2, kH - 32, 1, kBorderInner, 230);
  for (const ButtonSpec& b : kButtonSpecs) {
    if (b.bottom >= kH) continue;
    const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    const Bitmap normal = Button(w, h, b.label, ButtonLook::Normal, b.top);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        SetPixel(frame.image, b.left + x, b.top + y, GetPixel(normal, x, y));
        SetMask(frame.mask, b.left + x, b.top + y, 255);
      }
  }
  Place(sheet, frame, 0, 0, 0, kH);

  for (const ButtonSpec& b : kButtonSpecs) {
    const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    const int panelY = std::min(b.top, kH - h);
    PlaceImage(sheet, Button(w, h, b.label, ButtonLook::Hover, panelY), b.hoverX, b.hoverY);
    PlaceImage(sheet, Button(w, h, b.label, ButtonLook::Lit, panelY), b.litX, b.litY);
  }

  // Wait cursor: a small glowing chevron that bobs up and down.
  for (int k = 0; k < 8; ++k) {
    Layer c(24, 24);
    const double bob = 3.0 * std::sin(2 * M_PI * k / 7.0);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        int inside = 0, glow = 0;
        for (int s = 0; s < 16; ++s) {
          const double fx = x + (s % 4 + 0.5) / 4 - 12, fy = y + (s / 4 + 0.5) / 4 - 10 - bob;
          // A downward triangle 14 wide and 8 tall.
          if (fy >= -4 && fy <= 4 && std::abs(fx) <= (4 - fy) * 7.0 / 8.0) ++inside;
          if (fy >= -6 && fy <= 6 && std::abs(fx) <= (6 - fy) * 9.0 / 12.0 + 1) ++glow;
        }
        const double a = inside / 16.0, g = glow / 16.0;
        const uint32_t colour = Lerp(Rgb(255, 170, 60), Rgb(255, 244, 200), a);
        SetPixel(c.image, x, y, colour);
        SetMask(c.mask, x, y, int(std::lround(std::max(a * 255, g * 90))));
      }
    }
    Place(sheet, c, 88 + 24 * k, 305, 88 + 24 * k, 329);
  }
  return sheet;
}

Bitmap NamePlate() {
  constexpr int kW = 200, kH = 44;
  Layer l(kW, kH);
  l.Rounded(
      1, 1, kW - 2, kH - 2, 12,
      [](int, int y) { return Lerp(Rgb(52, 66, 118), Rgb(20, 26, 56), y / 44.0); }, 210);
  l.Ring(1, 1, kW - 2, kH - 2, 12, 2.0, kBorder, 255);
  l.Rounded(12, 10, 4, kH - 20, 2, Rgb(236, 184, 84), 255);  // an accent bar
  Bitmap sheet(kW, 2 * kH);
  Place(sheet, l, 0, 0, 0, kH);
  return sheet;
}

Bitmap AutoIndicator() {
  Bitmap sheet(176, 48);
  Layer bar(152, 24);
  bar.Rounded(
      0.5, 0.5, 151, 23, 11.5, [](int, int y) { return PanelAt(y * 3, 72); }, 190);
  bar.Ring(0.5, 0.5, 151, 23, 11.5, 1.5, kBorder, 255);
  bar.Rounded(30, 11, 92, 2, 1, kBorderInner, 255);  // the groove
  for (int level = 1; level <= 10; ++level)
    bar.Rounded(15 + 9 * level + 11, 8, 2, 8, 1, Rgb(150, 170, 220), 255);
  bar.Text(124, 8, "AUTO", Rgb(236, 184, 84));
  Place(sheet, bar, 0, 0, 0, 24);
  Layer marker(24, 24);
  marker.Rounded(4, 4, 16, 16, 8, Rgb(140, 80, 20), 140);  // glow
  marker.Rounded(
      6, 6, 12, 12, 6,
      [](int, int y) { return Lerp(Rgb(255, 230, 150), Rgb(236, 150, 50), y / 24.0); }, 255);
  Place(sheet, marker, 152, 0, 152, 24);
  return sheet;
}

Bitmap ChoiceList(int count) {
  const int w = 422, h = 36 + 30 * count;
  Layer l(w, h);
  l.Rounded(
      1, 1, w - 2, h - 2, 14, [h](int, int y) { return PanelAt(y, h); }, kPanelAlpha);
  l.Ring(1, 1, w - 2, h - 2, 14, 2.2, kBorder, 255);
  for (int j = 0; j + 1 < count; ++j)
    l.Rounded(40, 18 + 30 * j + 28, w - 80, 1, 0.5, kBorderInner, 200);
  Bitmap sheet(2 * w, h);
  Place(sheet, l, 0, 0, w, 0);
  return sheet;
}

Bitmap PlainPanel() {
  const int w = 400, h = 120;
  Layer l(w, h);
  l.Rounded(
      1, 1, w - 2, h - 2, 14, [h](int, int y) { return PanelAt(y, h); }, kPanelAlpha);
  l.Ring(1, 1, w - 2, h - 2, 14, 2.2, kBorder, 255);
  Bitmap sheet(2 * w, h);
  Place(sheet, l, 0, 0, w, 0);
  return sheet;
}

Bitmap BacklogArrows() {
  Bitmap sheet(64, 96);
  for (int k = 0; k < 2; ++k) {
    const bool up = k == 0;
    Layer l(32, 32);
    l.Rounded(
        1, 1, 30, 30, 15, [](int, int y) { return PanelAt(y * 4, 128); }, 200);
    l.Ring(1, 1, 30, 30, 15, 1.5, kBorder, 255);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        int inside = 0;
        for (int s = 0; s < 16; ++s) {
          const double fx = x + (s % 4 + 0.5) / 4 - 16, fy = y + (s / 4 + 0.5) / 4 - 16;
          const double t = up ? fy + 5 : 5 - fy;  // 0 at the tip, 10 at the base
          if (t >= 0 && t <= 10 && std::abs(fx) <= t * 0.8) ++inside;
        }
        if (inside == 0) continue;
        const double a = inside / 16.0;
        SetPixel(l.image, x, y, Lerp(GetPixel(l.image, x, y), Rgb(255, 236, 190), a));
        SetMask(l.mask, x, y, std::max<int>(l.mask.At(x, y)[0], int(std::lround(255 * a))));
      }
    }
    Place(sheet, l, 0, up ? 0 : 64, 32, up ? 0 : 64);
  }
  return sheet;
}

}  // namespace hotaru::demo
