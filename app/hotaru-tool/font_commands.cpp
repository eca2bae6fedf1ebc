// hotaru-tool font: which installed face a game face name resolves to, and sample renderings of
// story text the way the message window draws it (for checking a machine's fonts).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "common/sjis.h"
#include "graphics/glyph_cache.h"
#include "graphics/glyphs.h"
#include "graphics/png_io.h"
#include "graphics/surface_ops.h"
#include "shell/game_state.h"

namespace hotaru::tool {
namespace {

// Every name's resolution is printed before the startup check, so the mapping still shows when no
// Japanese face exists. The failure then exits with 1 and a fixed message instead of the cache's
// own text.
void WhichCommand(const std::vector<std::string>& names) {
  GlyphCache glyphs;
  for (const std::string& name : names) {
    // Names arrive in UTF-8 and are handed to the cache in Shift-JIS; an empty result prints
    // "(none)".
    const std::string resolved = glyphs.ResolvedFace(sjis::FromUtf8Lossy(name));
    std::printf("%s: %s\n", name.c_str(), resolved.empty() ? "(none)" : resolved.c_str());
  }
  const std::string problem = glyphs.StartupProblem();
  if (!problem.empty()) throw ToolError{"no Japanese face is installed"};
}

// Filled in by the parser for "font render"; colour is limited to 0-7 by the option's check.
struct RenderOptions {
  std::vector<std::string> lines;  // UTF-8
  std::string out;
  std::string face = "ＭＳ 明朝";
  bool bold = false;
  bool plain = false;
  int colour = 0;
};

// Each line in cells of 13 pixels a half-width character, 32 pixels a line, over a grey
// gradient so that the shadow shows.
void RenderCommand(const RenderOptions& o) {
  GlyphCache glyphs;
  if (!glyphs.StartupProblem().empty()) throw ToolError{"no Japanese face is installed"};
  // The GameState carries the glyph cache through Services and supplies its screen surface as the
  // canvas for the drawing calls below.
  auto state = std::make_unique<GameState>();
  state->Services.Glyphs = &glyphs;
  glyphs.SetTextFace(sjis::FromUtf8Lossy(o.face), o.bold);
  std::vector<std::string> sjisLines;
  // Counts Shift-JIS bytes, so a double-byte character takes two 13-pixel columns. Starting at 1
  // keeps the canvas from being zero wide when every line is empty.
  size_t columns = 1;
  for (const std::string& line : o.lines) {
    sjisLines.push_back(sjis::FromUtf8Lossy(line));
    columns = std::max(columns, sjisLines.back().size());
  }
  Bitmap& canvas = state->Layers.ScreenSurface;
  // Example: two lines whose longest is 10 bytes give 10*13+48 = 178 pixels wide and 2*32+44 = 108
  // pixels high; the text starts 8 pixels in from the top left.
  canvas.Resize(int(columns) * 13 + 16 + 32, int(sjisLines.size()) * 32 + 16 + 28);
  for (int y = 0; y < canvas.Height; ++y) {
    // v runs from 60 on the top row to 180 on the bottom one, so the channels v+20, v and v-20
    // stay within 40..200. The max guards against dividing by zero for a one-row canvas.
    const int v = 60 + 120 * y / std::max(1, canvas.Height - 1);
    for (int x = 0; x < canvas.Width; ++x) {
      uint8_t* p = canvas.At(x, y);
      p[0] = uint8_t(v + 20), p[1] = uint8_t(v), p[2] = uint8_t(v - 20);
    }
  }
  SetTextColour(*state, o.colour);
  // Scratch cell the size of one glyph, reused for every character of the blended path.
  Bitmap cell(kGlyphCellWidth, kGlyphCellHeight);
  for (size_t i = 0; i < sjisLines.size(); ++i) {
    const std::string& line = sjisLines[i];
    int column = 0;
    for (size_t pos = 0; pos < line.size();) {
      const size_t n = sjis::CharLength(line, pos);
      const std::string_view ch(line.data() + pos, n);
      const int x = 8 + 13 * column, y = 8 + 32 * int(i);
      if (o.plain) {
        DrawPlainCharacter(*state, ch, x, y, kPlainTextHeight, TextPaletteColour(o.colour),
                           false);
      } else {
        // Copies the background into the cell, blends the glyph onto it and copies the result
        // back, so the blend mixes with the gradient under that spot.
        CopyRect(cell, 0, 0, canvas, x, y, cell.Width, cell.Height);
        BlendGlyph(*state, RenderGlyph(*state, ch), cell, 0, 0);
        CopyRect(canvas, x, y, cell, 0, 0, cell.Width, cell.Height);
      }
      // Advances by the byte length: one column for a half-width character, two for a double-byte
      // one, matching the canvas width above.
      column += int(n);
      pos += n;
    }
  }
  WriteOutputFile(o.out, EncodePng(canvas));
}

}  // namespace

void AddFontCommands(CLI::App& app) {
  auto* font = app.add_subcommand("font", "Installed faces and sample story text");
  font->require_subcommand(0, 1);

  static std::vector<std::string> whichNames;
  auto* which = font->add_subcommand("which", "Print the installed face each game face name uses");
  which->add_option("NAME", whichNames, "face names as the game gives them (UTF-8)")->required();
  which->callback([] { WhichCommand(whichNames); });

  static RenderOptions render;
  auto* draw = font->add_subcommand("render", "Draw lines of story text to a PNG");
  draw->add_option("TEXT", render.lines, "lines of text (UTF-8)")->required();
  draw->add_option("-o,--out", render.out, "PNG to write")->required();
  draw->add_option("--face", render.face, "face name as the game gives it (default ＭＳ 明朝)");
  draw->add_flag("--bold", render.bold, "bold, as the FONTBOLD setting");
  draw->add_flag("--plain", render.plain, "the plain path (FONTAA off): monochrome, hard shadow");
  draw->add_option("--colour", render.colour, "text colour number 0-7")->check(CLI::Range(0, 7));
  draw->callback([] { RenderCommand(render); });
}

}  // namespace hotaru::tool
