/*
 * Plays the change from PrevScreenSurface to ScreenSurface on the window, chosen by number.
 * RunTransition forces 0 when GMode or SkipState is set, replaces 1 to 24 with the dither on CPU
 * levels below 2, and dispatches through RunNumbered. Each effect receives a Run binding the old
 * and new screens, the work surface and the window, and paces itself with TimedSteps deadlines or
 * with WaitFrame. WaitFrame returns how many frame periods passed, so a late frame advances
 * further. Several effects draw into PrevScreenSurface, so afterwards it no longer holds the old
 * picture.
 */
#include "graphics/transitions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "common/trace.h"
#include "graphics/frame_clock.h"
#include "graphics/kernels.h"
#include "graphics/screen_overlays.h"
#include "graphics/surface_ops.h"
#include "platform/platform.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

constexpr int W = kScreenWidth, H = kScreenHeight;
constexpr double kDegrees = 0.0174532925;

// Column and row offsets inside a 4x4 cell, read together by round; each round copies the pixels
// at one offset pair.
constexpr int kDitherColumn[16] = {0, 2, 2, 0, 1, 1, 3, 3, 1, 3, 0, 2, 2, 0, 3, 1};
constexpr int kDitherRow[16] = {0, 2, 0, 2, 1, 3, 1, 3, 0, 2, 1, 3, 1, 3, 0, 2};

// What every transition works with.
struct Run {
  GameState& state;
  const Bitmap& next;  // ScreenSurface
  Bitmap& prev;        // PrevScreenSurface
  Bitmap& work;        // WorkSurface
  Bitmap& window;

  // The references are bound once, so effects that assign to work or write into prev change
  // LayerState itself.
  explicit Run(GameState& s)
      : state(s),
        next(s.Layers.ScreenSurface),
        prev(s.Layers.PrevScreenSurface),
        work(s.Layers.WorkSurface),
        window(ThePlatform().WindowSurface()) {}

  // Copies a rectangle of the new screen to the window.
  void Show(int x, int y, int w, int h) { CopySame(window, next, x, y, w, h); }
  // Inclusive bounds, as the circle drawings give them.
  void ShowSpan(int x0, int y0, int x1, int y1) { Show(x0, y0, x1 - x0 + 1, y1 - y0 + 1); }
  void Present() { PresentWindow(); }
  void Draw(const Bitmap& b) { ShowOnWindow(b); }
  // A click or close request: show the new screen and stop.
  bool Skipped() {
    // The full new screen is drawn before reporting the skip, so callers can simply return.
    if (state.SkipRequest == 0 && !ThePlatform().TerminateRequested()) return false;
    Draw(next);
    return true;
  }
};

// A step of `ms`: the deadline is taken at the start, the step drawn, then waited for.
template <typename DrawStep>
void TimedSteps(Run& run, int count, uint32_t ms, DrawStep drawStep) {
  // The deadline is taken before drawing, so drawing time counts towards the step. A skip is
  // checked only after the wait.
  for (int step = 0; step < count; ++step) {
    const uint32_t deadline = ThePlatform().Ticks() + ms;
    drawStep(step);
    run.Present();
    WaitUntil(deadline);
    if (run.Skipped()) return;
  }
}

void Dither(Run& run) {
  StartFrameClock(run.state);
  // n is the number of periods that WaitFrame reported, and the next frame copies that many
  // offsets. The dither therefore ends after all 16 offsets, however many frames that takes.
  for (int round = 0, n = 1; round < 16;) {
    for (int s = round; s < round + n; ++s) {
      const int cx = kDitherColumn[s % 16], cy = kDitherRow[s % 16];
      for (int y = cy; y < H; y += 4)
        for (int x = cx; x < W; x += 4) {
          // Writes into PrevScreenSurface, where the partial picture builds up before each draw.
          uint8_t* d = run.prev.At(x, y);
          const uint8_t* p = run.next.At(x, y);
          d[0] = p[0], d[1] = p[1], d[2] = p[2];
        }
    }
    run.Draw(run.prev);
    n = WaitFrame(run.state, 30);
    round += n;
  }
}

// 1, 2: blinds of 16 columns or rows.
void Blinds(Run& run, bool vertical) {
  // Step h opens column h of every 16-column band, 50 bands across, or row h of 38 bands down, so
  // 16 steps open everything.
  TimedSteps(run, 16, vertical ? 15 : 20, [&](int h) {
    if (vertical)
      for (int band = 0; band < 50; ++band) run.Show(band * 16 + h, 0, 1, H);
    else
      for (int band = 0; band < 38; ++band) run.Show(0, band * 16 + h, W, 1);
  });
}

// 3: band k of 16 columns starts opening at step k.
void SoftWipe(Run& run) {
  // At step e, band k shows e - k + 1 columns, capped at 16; at e = 5, band 0 shows 6 columns and
  // band 5 shows one. Band 49 begins at step 49 and is full at step 64, within the 70 steps.
  TimedSteps(run, 70, 20, [&](int e) {
    for (int k = 0; k <= e && k < 50; ++k) run.Show(16 * k, 0, std::min(16, e - k + 1), H);
  });
}

// The midpoint circle of transitions 4 (edge strips and the inner square) and 19 (whole rows).
void IrisStrips(Run& run, int r) {
  // Walks one octant from (r, 0), mirroring it four ways around (400, 300). The four spans are
  // drawn only when x has changed, so each column and row at distance x is copied once per radius.
  int x = r, y = 0, d = r, previousX = -1;
  while (x >= y) {
    if (x != previousX) {
      run.ShowSpan(400 + x, 300 - y, 400 + x, 300 + y);
      run.ShowSpan(400 - x, 300 - y, 400 - x, 300 + y);
      run.ShowSpan(400 - y, 300 - x, 400 + y, 300 - x);
      run.ShowSpan(400 - y, 300 + x, 400 + y, 300 + x);
      previousX = x;
    }
    d = d - 2 * y + 1;
    ++y;
    if (d < 0) {
      d += 2 * (x - 1);
      --x;
    }
  }
  // After the loop, x < y, so this fills the square that the strips surround.
  run.ShowSpan(400 - x, 300 - y, 400 + x, 300 + y);
}

// Each octant step copies whole row spans at distances y and x from the centre row, each capped at
// 400 pixels either side. Rows more than 300 from the centre are skipped.
void IrisRows(Run& run, int r) {
  int x = r, y = 0, d = r;
  while (x >= y) {
    if (y <= 300) {
      const int half = std::min(x, 400);
      run.ShowSpan(400 - half, 300 - y, 400 + half, 300 - y);
      run.ShowSpan(400 - half, 300 + y, 400 + half, 300 + y);
    }
    if (x <= 300) {
      const int half = std::min(y, 400);
      run.ShowSpan(400 - half, 300 - x, 400 + half, 300 - x);
      run.ShowSpan(400 - half, 300 + x, 400 + half, 300 + x);
    }
    d = d - 2 * y + 1;
    ++y;
    if (d < 0) {
      d += 2 * (x - 1);
      --x;
    }
  }
}

void Iris(Run& run) {
  StartFrameClock(run.state);
  // r grows by 4 for each 30 ms period, from 5 up to 499. Each radius copies only its ring,
  // because the smaller radii already covered the inside.
  for (int r = 5; r <= 499;) {
    IrisStrips(run, r);
    run.Present();
    r += 4 * WaitFrame(run.state, 30);
    if (run.Skipped()) return;
  }
  run.Draw(run.next);
}

// 5: 32x32 tiles opening from the left or the right by the parity of column + row.
void Tiles(Run& run) {
  // At step s each 32x32 tile shows s + 1 columns. Tiles with odd column + row grow from their
  // left edge and the others from their right edge, over 25 x 19 tiles.
  TimedSteps(run, 32, 20, [&](int step) {
    const int e = step + 1;
    for (int row = 0; row < 19; ++row)
      for (int col = 0; col < 25; ++col) {
        const int x = col * 32, y = row * 32;
        run.Show((col + row) % 2 ? x : x + 32 - e, y, e, 32);
      }
  });
}

// 6: cross-fade through WorkSurface, not interruptible.
void RowCrossFade(Run& run) {
  // There is no skip check, so the fade always runs to the end. The weight rises by 16 for each 10
  // ms period from 48.
  StartFrameClock(run.state);
  for (int w = 48; w < 256;) {
    for (int y = 0; y < H; ++y)
      CrossFadeRow(run.next.Row(y), run.prev.Row(y), run.work.Row(y), size_t(W) * 3, w);
    run.Draw(run.work);
    w += 16 * WaitFrame(run.state, 10);
  }
  run.Draw(run.next);
}

// 7, 8: interlaced shutters from both ends.
void Shutter(Run& run, bool rows) {
  const int count = rows ? 60 : 80;
  TimedSteps(run, count, rows ? 20 : 15, [&](int step) {
    const int e = step * 10;
    const int last = (rows ? H : W) - 1;
    for (int k = 0; k <= 8; k += 2) {
      if (rows) {
        run.Show(0, e + k, W, 1);
        run.Show(0, last - e - k, W, 1);
      } else {
        run.Show(e + k, 0, 1, H);
        run.Show(last - e - k, 0, 1, H);
      }
    }
  });
}

// 9, 13: whole-screen cross-fade from weight 0 to 256.
void ScreenCrossFade(Run& run, int weightStep, uint32_t period) {
  // The weight steps by weightStep each period. For 9 that is 12 every 40 ms, 22 frames on time;
  // for 13 it is 2 every 50 ms, 129 frames. ProcessMessages keeps the window answering through the
  // long fade.
  StartFrameClock(run.state);
  for (int w = 0; w <= 256;) {
    CrossFade(run.next, run.prev, w, run.work);
    run.Draw(run.work);
    ThePlatform().ProcessMessages();
    w += weightStep * WaitFrame(run.state, period);
    if (run.Skipped()) return;
  }
  run.Draw(run.next);
}

// 10, 11: squares opening in a diagonal wave.
void Squares(Run& run, int cell, int steps) {
  // The square in each cell starts growing at step col + row and stops at half the cell, so cells
  // farther from the top-left corner open later.
  const int half = cell / 2;
  const int columns = (W + cell - 1) / cell, rows = (H + cell - 1) / cell;
  TimedSteps(run, steps, 30, [&](int o) {
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < columns; ++col) {
        const int size = std::min(o - (col + row), half);
        if (size < 1) continue;
        const int cx = col * cell + half, cy = row * cell + half;
        run.Show(cx - size, cy - size, 2 * size, 2 * size);
      }
  });
}

// 12: a gradient band sweeping from the left.
void GradientSweep(Run& run) {
  // A mask row for MaskedBlendRow: 32 pixels of 0, then a ramp rising by 1 per pixel to 255, 288
  // pixels in all.
  std::array<uint8_t, 288 * 3> table{};
  for (int i = 0; i < 256; ++i) table[size_t(32 + i) * 3] = table[size_t(32 + i) * 3 + 1] =
      table[size_t(32 + i) * 3 + 2] = uint8_t(i);
  run.work = run.prev;
  StartFrameClock(run.state);
  // f is the band's left edge. While f is negative the first -f mask pixels are cut off, so f =
  // -100 covers 188 pixels from column 0 starting at mask pixel 100. Past 512 the width shrinks to
  // 800 - f pixels, so the band never passes column 800.
  for (int f = -280; f < 800;) {
    int groups, column = std::max(f, 0);
    size_t tableStart = 0;
    if (f < 0) {
      groups = (3 * f + 864) / 8;
      tableStart = size_t(-f) * 3;
    } else if (f <= 512) {
      groups = 108;
    } else {
      groups = (2400 - 3 * f) / 8;
    }
    const size_t bytes = size_t(std::max(groups, 0)) * 8;
    for (int y = 0; y < H && bytes > 0; ++y) {
      uint8_t* out = run.work.At(column, y);
      MaskedBlendRow(run.next.At(column, y), run.prev.At(column, y), table.data() + tableStart,
                     out, bytes);
    }
    run.Draw(run.work);
    f += 8 * WaitFrame(run.state, 20);
    if (run.Skipped()) return;
  }
}

// 14: each row split at a random column; the 1200 halves shown in a shuffled order.
void RandomHalves(Run& run) {
  // Each row is split at a column from 20 to 619.
  std::array<int, H> split{};
  for (int y = 0; y < H; ++y) split[size_t(y)] = 20 + run.state.Random.Next() % 600;
  std::array<int, 2 * H> halves{};  // entry 2y: left half of row y; 2y + 1: its right half
  std::iota(halves.begin(), halves.end(), 0);
  for (int i = 0; i < 2 * H; ++i)
    std::swap(halves[size_t(i)], halves[size_t(2 * (run.state.Random.Next() % 600))]);
  // 50 groups of 24 halves cover all 1200 halves, with one group shown per 20 ms sleep.
  for (int k = 0; k < 50; ++k) {
    for (int j = k * 24; j < k * 24 + 24; ++j) {
      const int half = halves[size_t(j)], y = half / 2, s = split[size_t(y)];
      if (half % 2 == 0)
        run.Show(0, y, s, 1);
      else
        run.Show(s, y, W - s, 1);
    }
    run.Present();
    ThePlatform().Sleep(20);
    ThePlatform().ProcessMessages();
    if (run.Skipped()) return;
  }
}

// 15: a band of 128 rows in which the old picture moves towards the new by 16 a step.
void MeltingBand(Run& run) {
  // The 128-row band moves 8 rows per step, so each row stays in it for 16 steps. At up to 16 per
  // step, that is enough to close any byte difference of up to 255.
  for (int e = -124; e <= 660; e += 8) {
    for (int y = std::max(e, 0); y < std::min(e + 128, H); ++y) {
      uint8_t* p = run.prev.Row(y);
      const uint8_t* n = run.next.Row(y);
      for (int i = 0; i < W * 3; ++i) {
        const int diff = int(n[i]) - int(p[i]);
        // Each byte moves at most 16 towards its new value per step.
        p[i] = uint8_t(p[i] + std::clamp(diff, -16, 16));
      }
    }
    run.Draw(run.prev);
    if (run.Skipped()) return;
  }
}

// 16: slanted blinds of 20 columns, built in PrevScreenSurface and drawn on odd steps.
void SlantedBlinds(Run& run) {
  // Even steps build the picture without drawing or waiting, so one frame appears for every two
  // steps, each at least 30 ms apart.
  for (int e = 0; e < 95; ++e) {
    const bool drawn = e % 2 == 1;
    const uint32_t deadline = ThePlatform().Ticks() + 30;
    for (int h = 0; h < 20; ++h) {
      // Band b gets 20 - h columns at step b - 19 + h, so it widens by one column per step from
      // step b - 19 until it reaches 20 at step b. Subtracting y slants each row one pixel further
      // left.
      const int band = e + h - 19, width = 20 - h;
      for (int y = 0; y < H; ++y) {
        const int x0 = std::max(20 * band - y, 0), x1 = std::min(20 * band - y + width, W);
        if (x0 < x1) CopySame(run.prev, run.next, x0, y, x1 - x0, 1);
      }
    }
    if (!drawn) continue;
    run.Draw(run.prev);
    WaitUntil(deadline);
    if (run.Skipped()) return;
  }
}

// 17: passes of a blend table applied to the four pixel phases in turn.
void PhasedBlend(Run& run) {
  run.work = run.prev;
  const int32_t value = run.state.Vars.S(PhasedBlendPasses);
  // Values outside 1 to 128 fall back to 16 passes.
  const int passes = value >= 1 && value <= 128 ? value : 16;
  std::vector<uint8_t> table(65536);
  static constexpr int kPhaseRow[4] = {0, 1, 0, 1}, kPhaseColumn[4] = {0, 1, 1, 0};
  for (int h = 1; h <= passes; ++h) {
    for (int n = 0; n < 256; ++n)
      for (int o = 0; o < 256; ++o) table[size_t(n * 256 + o)] = uint8_t((o * (passes - h) + n * h) / passes);
    // Each pass updates the four 2x2 phases one at a time, 50 ms apart, so a pass takes at least
    // 200 ms.
    for (int e = 0; e < 4; ++e) {
      const uint32_t deadline = ThePlatform().Ticks() + 50;
      for (int y = kPhaseRow[e]; y < H; y += 2) {
        const uint8_t* n = run.next.Row(y);
        const uint8_t* o = run.prev.Row(y);
        uint8_t* out = run.work.Row(y);
        for (int x = kPhaseColumn[e]; x < W; x += 2)
          for (int c = 0; c < 3; ++c) {
            const size_t i = size_t(x) * 3 + size_t(c);
            out[i] = table[size_t(n[i]) * 256 + o[i]];
          }
      }
      run.Draw(run.work);
      WaitUntil(deadline);
      if (run.Skipped()) return;
    }
  }
}

// 18: the new picture's middle slides in from both edges.
void SlidingHalves(Run& run) {
  StartFrameClock(run.state);
  // The e columns ending at the new picture's centre column 400 fill the window's left edge, and
  // the e columns starting there fill its right edge. e grows by 32 for each 40 ms period.
  for (int e = 32; e <= 400;) {
    CopyRect(run.window, 0, 0, run.next, 400 - e, 0, e, H);
    CopyRect(run.window, W - e, 0, run.next, 400, 0, e, H);
    run.Present();
    e += 32 * WaitFrame(run.state, 40);
    if (run.Skipped()) return;
  }
  run.Draw(run.next);
}

// 19: a disc of whole rows.
void IrisByRows(Run& run) {
  const int limit = std::max(std::abs(run.state.Vars.S(LeftFigureX) - 400) + 500,
                             std::abs(run.state.Vars.S(RightFigureX) - 300) + 500);
  // Radii 5, 15, 25 and so on, one ring of rows per 20 ms step, up to limit. The final full draw
  // happens only when SkipRequest is 0.
  TimedSteps(run, (limit - 5 + 9) / 10, 20, [&](int step) { IrisRows(run, 5 + 10 * step); });
  if (run.state.SkipRequest == 0) run.Draw(run.next);
}

// 20: 80x60 blocks fading in one after another in a random order.
void RandomBlocks(Run& run) {
  run.work = run.prev;
  // 96 slots: the 16 empty ones come first, and slots 16 to 79 hold the 64 shuffled blocks of an 8
  // x 8 grid of 80 x 60 blocks.
  std::array<int, 96> order;
  order.fill(-1);
  std::array<int, 64> blocks;
  std::iota(blocks.begin(), blocks.end(), 0);
  for (int i = 0; i < 64; ++i)
    std::swap(blocks[size_t(i)], blocks[size_t(run.state.Random.Next() % 64)]);
  std::copy(blocks.begin(), blocks.end(), order.begin() + 16);
  // Empty or out-of-range slots are ignored, so the 17-slot window can run off either end of the
  // order.
  auto blend = [&](int entry, int weight) {
    if (entry < 0 || entry >= 96 || order[size_t(entry)] < 0) return;
    const int b = order[size_t(entry)];
    CrossFadeBlock(run.prev, run.next, 80 * (b % 8), 60 * (b / 8), weight, run.work);
  };
  StartFrameClock(run.state);
  // At step e, slot s gets weight 16*(s - e), which falls by 16 per step from 256. The four slots
  // just reached get weight 0 again, which finishes them even when a late frame skips up to 3
  // steps.
  for (int e = 0; e < 80;) {
    if (e > 3)
      for (int k = e - 3; k <= e; ++k) blend(k, 0);
    for (int h = 0; h <= 16; ++h) blend(e + h, 16 * h);
    run.Draw(run.work);
    e += WaitFrame(run.state, 40);
    if (run.Skipped()) return;
  }
  run.Draw(run.next);
}

// --- Shaped transitions: shapes painted into masks --------------------------------------------

void SetMaskPixels(Bitmap& mask, int y, int x0, int x1, uint8_t value) {
  // Rows outside the mask are ignored, and the span is clipped to [0, Width) with x1 exclusive.
  // All three bytes of each pixel are written.
  if (y < 0 || y >= mask.Height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, mask.Width);
  if (x0 < x1) std::fill(mask.At(x0, y), mask.At(x0, y) + size_t(x1 - x0) * 3, value);
}

// Pixels whose centres lie inside the disc.
void PaintDisc(Bitmap& mask, int cx, int cy, int r, uint8_t value) {
  // A pixel counts when its centre x + 0.5 lies within cx ± half on row centre y + 0.5; the
  // ceil(... - 0.5) bounds give exactly those pixels.
  for (int y = cy - r; y < cy + r; ++y) {
    const double dy = y + 0.5 - cy;
    const double q = double(r) * r - dy * dy;
    if (q < 0) continue;
    const double half = std::sqrt(q);
    SetMaskPixels(mask, y, int(std::ceil(cx - half - 0.5)), int(std::ceil(cx + half - 0.5)), value);
  }
}

struct Point {
  int x, y;
};

// Pixels whose centres lie inside the polygon (even-odd rule).
void PaintPolygon(Bitmap& mask, const std::vector<Point>& points, uint8_t value) {
  // Even-odd scanline fill: at each row centre the edge crossings are sorted and filled in pairs.
  // The half-open y test keeps a vertex shared by two edges from counting twice and skips
  // horizontal edges.
  int top = mask.Height, bottom = -1;
  for (const Point& p : points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  top = std::max(top, 0);
  bottom = std::min(bottom, mask.Height - 1);
  std::vector<double> crossings;
  for (int y = top; y <= bottom; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % points.size()];
      if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
        crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / double(b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      SetMaskPixels(mask, y, int(std::ceil(crossings[i] - 0.5)),
                    int(std::ceil(crossings[i + 1] - 0.5)), value);
  }
}

// Angle 0 lies radius pixels left of (400, 300), and y grows downward as the sine grows.
Point PolarPoint(double degrees, double radius) {
  return {int(400 - radius * std::cos(degrees * kDegrees)),
          int(300 + radius * std::sin(degrees * kDegrees))};
}

// Ten points that alternate between the outer and inner radius every 36 degrees, starting at
// angle.
std::vector<Point> Star(double angle, double outer, double inner) {
  std::vector<Point> points;
  for (int j = 0; j < 5; ++j) {
    points.push_back(PolarPoint(angle + 72 * j, outer));
    points.push_back(PolarPoint(angle + 72 * j + 36, inner));
  }
  return points;
}

// For 21 to 23, each pass paints the shape into maskB, which is never cleared, and adds maskB into
// maskA. For 24, maskA is cleared and a single star is painted at a grey of e/2, capped at 255.
// passes is the last WaitFrame count, so late frames paint extra steps.
void Shaped(Run& run, int t) {
  Bitmap maskA(W, H), maskB(W, H);
  constexpr uint8_t kBrush = 16;
  StartFrameClock(run.state);
  int passes = 1;
  int e = t == 23 ? 0 : 5, counter = 0;
  // Limits: 549 for the disc and the star, 249 for the double sweep (which starts at 0 and steps
  // 4), and 659 for the growing star of 24.
  const int limit = t == 21 || t == 22 ? 549 : t == 23 ? 249 : 659;
  while (e <= limit) {
    if (t == 24) {
      maskA.Fill(0);
      const uint8_t grey = uint8_t(std::min(255, e / 2));
      PaintPolygon(maskA, Star(e, e, (e + counter) / 2.0), grey);
    } else {
      for (int p = 0; p < passes; ++p) {
        if (t == 21) {
          PaintDisc(maskB, 400, 300, e, kBrush);
        } else if (t == 22) {
          PaintPolygon(maskB, Star(e, e, e / 2.0), kBrush);
        } else {
          PaintPolygon(maskB, {{400, 300}, PolarPoint(e, 600), PolarPoint(e + 40, 600)}, kBrush);
          PaintPolygon(maskB, {{400, 300}, PolarPoint(e + 180, 600), PolarPoint(e + 220, 600)},
                       kBrush);
        }
        AddSaturated(maskA, maskB, maskA);
        e += t == 23 ? 4 : 5;
      }
    }
    // Blends from prev to next through maskA into work, then draws work.
    MaskedBlend(run.prev, run.next, maskA, run.work);
    run.Draw(run.work);
    passes = WaitFrame(run.state, 40);
    if (t == 24) {
      counter += passes + 2;
      e += 5 * passes;
    }
    // A skip breaks the loop, and the new screen is still drawn after it.
    if (run.state.SkipRequest != 0 || ThePlatform().TerminateRequested()) break;
  }
  run.Draw(run.next);
}

void RunNumbered(Run& run, int t) {
  switch (t) {
    case 0: run.Draw(run.next); break;
    case 1: Blinds(run, true); break;
    case 2: Blinds(run, false); break;
    case 3: SoftWipe(run); break;
    case 4: Iris(run); break;
    case 5: Tiles(run); break;
    case 6: RowCrossFade(run); break;
    case 7: Shutter(run, true); break;
    case 8: Shutter(run, false); break;
    case 9: ScreenCrossFade(run, 12, 40); break;
    case 10: Squares(run, 64, 57); break;
    case 11: Squares(run, 32, 59); break;
    case 12: GradientSweep(run); break;
    case 13: ScreenCrossFade(run, 2, 50); break;
    case 14: RandomHalves(run); break;
    case 15: MeltingBand(run); break;
    case 16: SlantedBlinds(run); break;
    case 17: PhasedBlend(run); break;
    case 18: SlidingHalves(run); break;
    case 19: IrisByRows(run); break;
    case 20: RandomBlocks(run); break;
    case 21: case 22: case 23: case 24: Shaped(run, t); break;
    default: break;  // outside 0-24: nothing is drawn
  }
}

}  // namespace

// SkipRequest is cleared first, so a click made before the transition does not cut it short.
void RunTransition(GameState& state, int t) {
  state.EffectBusy = true;
  state.TransitionRunning = true;
  state.SkipRequest = 0;
  // Any GMode or SkipState other than 0 turns the transition into an instant draw.
  if (state.Settings.GMode != 0 || state.SkipState != 0) t = 0;
  TraceEvent(state.Services.Trace, "transition", {{"n", t}});
  Run run(state);
  // Without the vector unit every transition is the dither; numbers outside 0-24 still draw
  // nothing on such machines.
  if (state.CpuLevel < 2 && t > 0 && t < kTransitionCount) {
    // After the dither, t becomes 0, so the whole new screen is drawn once more.
    Dither(run);
    t = 0;
  }
  RunNumbered(run, t);
  // In the novel layout, PrevScreenSurface is reset to the shown screen, because several effects
  // draw into it.
  if (state.Text.NovelLayout) state.Layers.PrevScreenSurface = state.Layers.ScreenSurface;
  // The overlays hear of the end while TransitionRunning is still true.
  NotifyTransitionEnded(state);
  state.EffectBusy = false;
  state.TransitionRunning = false;
}

}  // namespace hotaru
