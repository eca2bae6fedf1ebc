#include "save_pictures.h"

#include <algorithm>
#include <string_view>

#include "pictures.h"

namespace hotaru::demo {
namespace {

constexpr uint32_t kPaperTop = Rgb(236, 232, 218);
constexpr uint32_t kPaperBottom = Rgb(196, 210, 228);
constexpr uint32_t kInk = Rgb(40, 48, 72);
constexpr uint32_t kCellFill = Rgb(214, 218, 226);
constexpr uint32_t kCellEdge = Rgb(150, 160, 184);
constexpr int kFace = 104, kIcon = 70;

// A filled rectangle with round corners of radius r.
void RoundedRect(Bitmap& b, int x, int y, int w, int h, int r, uint32_t colour) {
  FillRect(b, x + r, y, w - 2 * r, h, colour);
  FillRect(b, x, y + r, w, h - 2 * r, colour);
  FillDisc(b, x + r, y + r, r, colour);
  FillDisc(b, x + w - 1 - r, y + r, r, colour);
  FillDisc(b, x + r, y + h - 1 - r, r, colour);
  FillDisc(b, x + w - 1 - r, y + h - 1 - r, r, colour);
}

// A bordered rounded panel.
void Panel(Bitmap& b, int x, int y, int w, int h, int r, uint32_t fill, uint32_t edge) {
  RoundedRect(b, x, y, w, h, r, edge);
  RoundedRect(b, x + 2, y + 2, w - 4, h - 4, std::max(1, r - 2), fill);
}

void CentredText(Bitmap& b, int x, int y, int w, int h, std::string_view text, uint32_t colour,
                 int scale) {
  DrawText(b, x + (w - TextWidth(text, scale)) / 2 + scale / 2, y + (h - 7 * scale) / 2, text,
           colour, scale);
}

enum class Look { Normal, Hover, Pressed };

// A round 104x104 button face at (x, y) of the sheet.
void Face(Bitmap& sheet, int x, int y, std::string_view label, Look look) {
  FillRect(sheet, x, y, kFace, kFace, Rgb(226, 226, 222));
  const uint32_t ring = look == Look::Normal ? Rgb(110, 124, 160) : Rgb(60, 90, 170);
  const uint32_t fill = look == Look::Normal  ? Rgb(244, 242, 234)
                        : look == Look::Hover ? Rgb(206, 222, 250)
                                              : Rgb(150, 176, 230);
  const int inset = look == Look::Pressed ? 2 : 0;
  FillDisc(sheet, x + 52, y + 52, 48, ring);
  FillDisc(sheet, x + 52, y + 52 + inset, 44, fill);
  CentredText(sheet, x, y + inset, kFace, kFace, label,
              look == Look::Normal ? kInk : Rgb(20, 40, 110), 2);
}

}  // namespace

Bitmap SaveScreenBackground() {
  Bitmap b(800, 600);
  VerticalGradient(b, kPaperTop, kPaperBottom);
  // The two grids: 20 slots each, cells 70x70 at 76 across and 77 down.
  for (int half = 0; half < 2; ++half) {
    const int left = half == 0 ? 31 : 471;
    Panel(b, left - 12, 60, 4 * 76 + 18, 5 * 77 + 14, 10, Rgb(226, 228, 232), kCellEdge);
    DrawText(b, left - 4, 44, half == 0 ? "SLOTS 1-20" : "QUICK SAVES 21-40", kInk, 2);
    for (int n = 0; n < 20; ++n)
      Panel(b, left + 76 * (n % 4), 71 + 77 * (n / 4), kIcon, kIcon, 6, kCellFill, kCellEdge);
  }
  // The delete and back buttons (the save or load button comes from the parts sheet).
  Bitmap faces(kFace, 2 * kFace);
  Face(faces, 0, 0, "DELETE", Look::Normal);
  Face(faces, 0, kFace, "BACK", Look::Normal);
  for (int y = 0; y < 2 * kFace; ++y)
    for (int x = 0; x < kFace; ++x) {
      const int dy = y < kFace ? 232 + y : 368 + y - kFace;
      std::copy_n(faces.At(x, y), 3, b.At(352 + x, dy));
    }
  // The strip where the hovered slot's date, day and title appear (black text at x 160).
  Panel(b, 148, 504, 640, 76, 8, Rgb(250, 250, 246), kCellEdge);
  return b;
}

Bitmap SaveScreenParts() {
  Bitmap sheet(320, 488);
  sheet.Fill(Rgb(226, 226, 222));
  const char* const labels[] = {"LOAD", "SAVE", "DELETE", "BACK"};
  for (int row = 0; row < 4; ++row) {
    Face(sheet, 0, row * kFace, labels[row], Look::Normal);
    Face(sheet, kFace, row * kFace, labels[row], Look::Hover);
    Face(sheet, 2 * kFace, row * kFace, labels[row], Look::Pressed);
  }
  // The slot icon: a card with room at its top left for the year, the date and the time.
  Panel(sheet, 0, 416, kIcon, kIcon, 6, Rgb(252, 248, 236), Rgb(120, 96, 60));
  FillRect(sheet, 6, 416 + 60, kIcon - 12, 4, Rgb(230, 160, 70));
  // The titles.
  const struct {
    int x;
    const char* text;
  } titles[] = {{70, "LOAD"}, {191, "SAVE"}};
  for (const auto& t : titles) {
    FillRect(sheet, t.x, 416, 120, 60, Rgb(236, 232, 218));
    CentredText(sheet, t.x, 416, 120, 60, t.text, kInk, 4);
  }
  return sheet;
}

}  // namespace hotaru::demo
