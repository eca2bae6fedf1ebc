/*
 * Turns Shift-JIS face names into FreeType faces through an alias table and fontconfig, renders
 * characters and caches the results under a 64-bit key. Story glyphs are drawn monochrome on a
 * double-size canvas, thickened by a redraw one row lower, and halved by ReduceGlyphCanvas into
 * coverage plus a soft shadow. Plain and smooth glyphs keep the rendered bitmap and are painted by
 * DrawRasterGlyph. Face lookups are remembered, failures included, and each glyph cache is emptied
 * whole once it grows past its limit.
 */
#include "graphics/glyph_cache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "common/sjis.h"

namespace hotaru {

namespace {

// --- Face names ------------------------------------------------------------------------------

// Folds a UTF-8 face name for the alias table: ASCII lower case, full-width ASCII to ASCII,
// blanks (ASCII and ideographic) removed.
std::string FoldFaceName(std::string_view utf8) {
  // Example: "ＭＳ 明朝" folds to "ms明朝": the full-width M (U+FF2D) maps to 'M' and then to 'm', the
  // blank is dropped, and the kanji bytes pass through.
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = uint8_t(utf8[i]);
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    // Three-byte sequences: U+3000 (ideographic space) and U+FF01..U+FF5E (full-width ASCII).
    if (c == 0xE3 && i + 2 < utf8.size() && uint8_t(utf8[i + 1]) == 0x80 &&
        uint8_t(utf8[i + 2]) == 0x80) {
      i += 3;
      continue;
    }
    if (c == 0xEF && i + 2 < utf8.size()) {
      const char32_t cp = char32_t(((c & 0x0F) << 12) | ((uint8_t(utf8[i + 1]) & 0x3F) << 6) |
                                   (uint8_t(utf8[i + 2]) & 0x3F));
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        char a = char(cp - 0xFF01 + 0x21);
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        out += a;
        i += 3;
        continue;
      }
    }
    // Every other byte is copied alone, so multibyte sequences other than the two handled above
    // survive unchanged.
    out += char(c);
    ++i;
  }
  return out;
}

struct FaceAlias {
  std::vector<std::string_view> names;  // folded names
  std::vector<const char*> families;    // fontconfig families, most wanted first
};

const std::vector<FaceAlias>& AliasTable() {
  // Resolve takes the first entry whose names contain the folded name; entry 0 also serves as the
  // fallback family list when a face cannot be found.
  static const std::vector<FaceAlias> table = {
      {{"ms明朝", "msp明朝", "msmincho", "mspmincho", "明朝", "mincho"},
       {"IPAMincho", "IPAexMincho", "IPAPMincho", "Noto Serif CJK JP", "serif"}},
      {{"msゴシック", "mspゴシック", "msuiゴシック", "msgothic", "mspgothic", "msuigothic",
        "ゴシック", "gothic"},
       {"IPAGothic", "IPAexGothic", "IPAPGothic", "Noto Sans CJK JP", "sans-serif"}},
      {{"fixedsys", "terminal", "system", "courier", "couriernew"}, {"IPAGothic", "monospace"}},
  };
  return table;
}

struct FontFile {
  std::string path;
  int index = 0;
  std::string family;
};

bool HasJapanese(FcPattern* pattern) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch || !langs) return false;
  // Accepts "ja" matched exactly or with a different territory; a face without a language set
  // counts as not Japanese.
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

// Asks fontconfig for the best outline face among `families` with Japanese coverage. With
// `exactFamily`, only a face of the first family itself is accepted.
bool MatchFont(FcConfig* config, const std::vector<std::string>& families, bool exactFamily,
               FontFile& out) {
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  for (const auto& f : families)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  // The request asks for the listed families, Japanese coverage and outlines, but fontconfig may
  // still return a face without them, so the match is checked again below.
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool ok = false;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0;
  FcBool outline = FcFalse;
  // A face is taken only when it has a file, Japanese coverage, and either outlines or no outline
  // flag at all.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file && HasJapanese(match) &&
      (FcPatternGetBool(match, FC_OUTLINE, 0, &outline) != FcResultMatch || outline)) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    std::string familyName;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
      familyName = reinterpret_cast<const char*>(family);
    ok = true;
    // For a name outside the alias table, fontconfig's nearest substitute could be any face, so
    // only a match that lists the requested family among its names is accepted.
    if (exactFamily && !families.empty()) {
      ok = false;
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(families[0].c_str())) == 0)
          ok = true;
      }
    }
    if (ok) out = {reinterpret_cast<const char*>(file), index, familyName};
  }
  FcPatternDestroy(match);
  return ok;
}

// Cache keys: the character code (Shift-JIS bytes), the font, the kind and size of glyph.
enum class GlyphKind : uint64_t { Story = 0, Plain = 1, Smooth = 2 };

// From the top: 8 bits of font index (-1 becomes 0xFF), 1 bold bit, 3 kind bits, 16 bits of height
// biased by 0x8000, and 32 bits of character code. Glyph clamps the height to ±1000, so the biased
// value fits.
uint64_t MakeKey(int font, bool bold, GlyphKind kind, int height, uint32_t code) {
  return (uint64_t(uint32_t(font) & 0xFF) << 56) | (uint64_t(bold) << 55) | (uint64_t(kind) << 52) |
         (uint64_t(uint32_t(height + 0x8000) & 0xFFFF) << 32) | code;
}

uint32_t CharCode(std::string_view sjisChar) {
  if (sjisChar.empty()) return 0;
  if (sjisChar.size() == 1) return uint8_t(sjisChar[0]);
  // The 0x10000 flag keeps two-byte codes apart from one-byte ones: 0x82 0xA0 becomes 0x182A0,
  // while 'A' stays 0x41.
  return (uint32_t(uint8_t(sjisChar[0])) << 8) | uint8_t(sjisChar[1]) | 0x10000;
}

constexpr size_t kMaxCachedGlyphs = 8192;

}  // namespace

// Each output pixel sums a 2x2 block of the canvas and divides by 3, capped at 255: with story
// pixels of 0 or 255, 1, 2, 3 and 4 lit pixels give 85, 170, 255 and 255.
void ReduceGlyphCanvas(const uint8_t* canvas, StoryGlyph& out) {
  std::array<uint8_t, kGlyphSize * kGlyphSize> cover{};
  for (int i = 0; i < kGlyphSize; ++i) {
    const uint8_t* r0 = canvas + size_t(2 * i) * kGlyphCanvasSize;
    const uint8_t* r1 = r0 + kGlyphCanvasSize;
    for (int j = 0; j < kGlyphSize; ++j) {
      const int sum = r0[2 * j] + r0[2 * j + 1] + r1[2 * j] + r1[2 * j + 1];
      cover[size_t(i * kGlyphSize + j)] = uint8_t(std::min(sum / 3, 255));
    }
  }
  // The shadow adds coverage/k at offsets k = 1..4 down and to the right, saturating at 255, so
  // the cell must be at least kGlyphSize + 4 wide and high for these indexes to stay in bounds.
  std::array<int, kGlyphCellWidth * kGlyphCellHeight> shadow{};
  for (int k = 1; k <= 4; ++k) {
    for (int i = 0; i < kGlyphSize; ++i) {
      for (int j = 0; j < kGlyphSize; ++j) {
        int& s = shadow[size_t((i + k) * kGlyphCellWidth + j + k)];
        s = std::min(255, s + cover[size_t(i * kGlyphSize + j)] / k);
      }
    }
  }
  for (int i = 0; i < kGlyphSize; ++i) {
    for (int j = 0; j < kGlyphSize; ++j) {
      // Both outputs store each value three times per pixel, once per colour byte, with their own
      // row strides.
      uint8_t* p = &out.Coverage[size_t(i * StoryGlyph::kCoverageStride + j * 3)];
      p[0] = p[1] = p[2] = cover[size_t(i * kGlyphSize + j)];
    }
  }
  for (int i = 0; i < kGlyphCellHeight; ++i) {
    for (int j = 0; j < kGlyphCellWidth; ++j) {
      uint8_t* p = &out.Shadow[size_t(i * StoryGlyph::kShadowStride + j * 3)];
      p[0] = p[1] = p[2] = uint8_t(shadow[size_t(i * kGlyphCellWidth + j)]);
    }
  }
}

void DrawRasterGlyph(Bitmap& target, int x, int y, const RasterGlyph& glyph, uint32_t colour) {
  // colour is 0xRRGGBB, and red is written to p[0].
  const int c[3] = {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
  for (int gy = 0; gy < glyph.Height; ++gy) {
    const int ty = y + glyph.Top + gy;
    if (ty < 0 || ty >= target.Height) continue;
    const uint8_t* a = glyph.Alpha.data() + size_t(gy) * size_t(glyph.Width);
    uint8_t* row = target.Row(ty);
    for (int gx = 0; gx < glyph.Width; ++gx) {
      const int tx = x + glyph.Left + gx;
      const int alpha = a[gx];
      // Clipping is done per pixel against the target, so a glyph may hang over any edge.
      if (alpha == 0 || tx < 0 || tx >= target.Width) continue;
      uint8_t* p = row + size_t(tx) * 3;
      if (alpha == 255) {
        p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]);
      } else {
        for (int ch = 0; ch < 3; ++ch)
          p[ch] = uint8_t((p[ch] * (255 - alpha) + c[ch] * alpha + 127) / 255);
      }
    }
  }
}

struct GlyphCache::Impl {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  // Opened font files, by path and index.
  struct OpenFont {
    FontFile file;
    FT_Face face = nullptr;
  };
  // The faces are owned here and closed in ~Impl; indexes into fonts are what Resolve returns and
  // what MakeKey stores.
  std::vector<OpenFont> fonts;
  // Face names already resolved (Shift-JIS name -> index in fonts, -1 for none).
  std::vector<std::pair<std::string, int>> resolved;
  std::unordered_map<uint64_t, std::unique_ptr<StoryGlyph>> story;
  std::unordered_map<uint64_t, std::unique_ptr<RasterGlyph>> raster;
  StoryGlyph blankStory;
  RasterGlyph blankRaster;
  // The last lookup of the text face, which nearly every call repeats.
  std::string lastName;
  // The fast path needs lastFont >= 0, so a name that resolved to -1 goes through resolved
  // instead.
  int lastFont = -1;

  ~Impl() {
    for (auto& f : fonts)
      if (f.face) FT_Done_Face(f.face);
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  int OpenFontFile(const FontFile& file) {
    for (size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i].file.path == file.path && fonts[i].file.index == file.index) return int(i);
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return -1;
    // Bitmap-only faces are refused, because Render needs outlines to size, embolden and render.
    if (!FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      return -1;
    }
    // Unicode charmap, because Render looks up the code points that sjis::DecodeChar returns.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    fonts.push_back({file, face});
    return int(fonts.size() - 1);
  }

  int Resolve(std::string_view sjisName) {
    if (lastFont >= 0 && sjisName == lastName) return lastFont;
    for (const auto& [name, font] : resolved) {
      if (name == sjisName) {
        lastName = name, lastFont = font;
        return font;
      }
    }
    const std::string utf8 = sjis::ToUtf8Lossy(sjisName);
    const std::string folded = FoldFaceName(utf8);
    std::vector<std::string> families;
    bool exact = false;
    for (const auto& alias : AliasTable()) {
      if (std::find(alias.names.begin(), alias.names.end(), folded) != alias.names.end()) {
        for (const char* f : alias.families) families.emplace_back(f);
        break;
      }
    }
    // A name outside the alias table is asked for as itself and must match exactly.
    if (families.empty() && !utf8.empty()) {
      families.push_back(utf8);
      exact = true;
    }
    FontFile file;
    int font = -1;
    if (!families.empty() && MatchFont(config, families, exact, file)) font = OpenFontFile(file);
    if (font < 0) {
      // Not installed: the default story face, then any Japanese face at all.
      std::vector<std::string> mincho;
      for (const char* f : AliasTable()[0].families) mincho.emplace_back(f);
      if (MatchFont(config, mincho, false, file)) font = OpenFontFile(file);
      // An empty family list with no exact check accepts any Japanese outline face.
      if (font < 0 && MatchFont(config, {}, false, file)) font = OpenFontFile(file);
    }
    // The result is recorded even when it is -1.
    resolved.emplace_back(std::string(sjisName), font);
    lastName = std::string(sjisName), lastFont = font;
    return font;
  }

  // Loads and renders one character and returns the font that drew it (-1 when none could).
  // A character the face lacks is taken from the default Mincho or Gothic face when one of them
  // has it; otherwise the face's own missing-character glyph is drawn. The bitmap is left in
  // that font's glyph slot.
  int Render(int font, bool bold, int height, std::string_view sjisChar, bool mono) {
    if (font < 0) return -1;
    const char32_t cp = sjis::DecodeChar(sjisChar);
    FT_UInt index = FT_Get_Char_Index(fonts[size_t(font)].face, FT_ULong(cp));
    if (index == 0) {
      // Resolve overwrites lastName and lastFont with the alternative name here, so the next
      // lookup of the text face goes through resolved.
      for (std::string_view alternative : {kFaceMincho, kFaceGothic}) {
        const int alt = Resolve(alternative);
        if (alt < 0 || alt == font) continue;
        if (FT_UInt i = FT_Get_Char_Index(fonts[size_t(alt)].face, FT_ULong(cp)); i != 0) {
          font = alt, index = i;
          break;
        }
      }
    }
    FT_Face face = fonts[size_t(font)].face;
    FT_Size_RequestRec request{};
    // A positive height asks for that cell height in pixels and any other for that em height, both
    // as 26.6 fixed point; a width of 0 follows the height.
    request.type = height > 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.height = FT_Long(std::abs(height)) * 64;
    request.width = 0;
    if (FT_Request_Size(face, &request) != 0) return -1;
    // Embedded bitmaps are skipped so the glyph comes from its outline, which emboldening and
    // rendering need.
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(face, index, flags) != 0) return -1;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return -1;
    if (bold) {
      // Synthetic bold as Windows does it: strokes widened horizontally, about 1/24 em.
      const FT_Pos strength = std::max<FT_Pos>(64, face->size->metrics.y_ppem * 64 / 24);
      FT_Outline_EmboldenXY(&face->glyph->outline, strength, 0);
      face->glyph->metrics.horiAdvance += strength;
      face->glyph->advance.x += strength;
    }
    if (FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
      return -1;
    return font;
  }

  int Ascent(int font) const {
    return int((fonts[size_t(font)].face->size->metrics.ascender + 32) >> 6);
  }

  // Copies the rendered bitmap of face->glyph as coverage bytes.
  void TakeBitmap(int font, RasterGlyph& out) {
    FT_GlyphSlot slot = fonts[size_t(font)].face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.Left = slot->bitmap_left;
    // Top counts down from the ascender line, so the y passed to DrawRasterGlyph is the top of the
    // line: an ascent of 20 and a bitmap_top of 15 give a Top of 5.
    out.Top = Ascent(font) - slot->bitmap_top;
    out.Width = int(bm.width);
    out.Height = int(bm.rows);
    out.Advance = int((slot->advance.x + 32) >> 6);
    out.Alpha.assign(size_t(out.Width) * size_t(out.Height), 0);
    for (int y = 0; y < out.Height; ++y) {
      const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
      uint8_t* dst = out.Alpha.data() + size_t(y) * size_t(out.Width);
      for (int x = 0; x < out.Width; ++x) {
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
          dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        else
          dst[x] = src[x];
      }
    }
  }

  void TrimCaches() {
    // Clearing destroys the cached glyphs, so a reference returned by Story, Plain or Glyph lasts
    // only until a later call inserts a glyph past the limit.
    if (story.size() > kMaxCachedGlyphs) story.clear();
    if (raster.size() > kMaxCachedGlyphs) raster.clear();
  }
};

GlyphCache::GlyphCache() : impl_(std::make_unique<Impl>()) {
  // A FreeType failure throws; a null fontconfig config only makes MatchFont fail, so every name
  // then resolves to -1.
  if (FT_Init_FreeType(&impl_->library) != 0)
    throw std::runtime_error("the FreeType font library could not start");
  impl_->config = FcInitLoadConfigAndFonts();
  textFace_ = std::string(kFaceMincho);
}

GlyphCache::~GlyphCache() = default;

std::string GlyphCache::StartupProblem() {
  // Empty when either default face resolves; otherwise a message in Japanese and English.
  if (impl_->Resolve(kFaceMincho) >= 0 || impl_->Resolve(kFaceGothic) >= 0) return {};
  return "日本語のフォントが見つかりません。\n"
         "日本語フォント（例: fonts-ipafont-mincho, "
         "fonts-ipafont-gothic）をインストールしてください。\n"
         "No Japanese font was found. Install a Japanese font (for example the packages "
         "fonts-ipafont-mincho and fonts-ipafont-gothic).";
}

void GlyphCache::SetTextFace(std::string_view sjisFaceName, bool bold) {
  textFace_ = std::string(sjisFaceName);
  textBold_ = bold;
}

std::string GlyphCache::ResolvedFace(std::string_view sjisFaceName) {
  const int font = impl_->Resolve(sjisFaceName);
  if (font < 0) return {};
  const auto& f = impl_->fonts[size_t(font)].file;
  // Family and path for display; empty when no face at all was found.
  return f.family + " (" + f.path + ")";
}

const StoryGlyph& GlyphCache::Story(std::string_view sjisChar) {
  const int font = impl_->Resolve(textFace_);
  // Story glyphs use the same key layout, with kGlyphCanvasSize as the height and their own kind
  // bits.
  const uint64_t key =
      MakeKey(font, textBold_, GlyphKind::Story, kGlyphCanvasSize, CharCode(sjisChar));
  if (auto it = impl_->story.find(key); it != impl_->story.end()) return *it->second;
  // Without a face, the shared blank glyph is returned and nothing is cached.
  if (font < 0) return impl_->blankStory;
  impl_->TrimCaches();
  auto glyph = std::make_unique<StoryGlyph>();
  std::array<uint8_t, kGlyphCanvasSize * kGlyphCanvasSize> canvas{};
  if (const int drawn = impl_->Render(font, textBold_, kGlyphCanvasSize, sjisChar, true);
      drawn >= 0) {
    RasterGlyph bits;
    impl_->TakeBitmap(drawn, bits);
    // Drawn at (0, 0) and again at (0, 1), white on black.
    for (int dy = 0; dy <= 1; ++dy) {
      for (int y = 0; y < bits.Height; ++y) {
        const int cy = bits.Top + y + dy;
        if (cy < 0 || cy >= kGlyphCanvasSize) continue;
        for (int x = 0; x < bits.Width; ++x) {
          const int cx = bits.Left + x;
          if (cx < 0 || cx >= kGlyphCanvasSize) continue;
          if (bits.Alpha[size_t(y * bits.Width + x)])
            canvas[size_t(cy * kGlyphCanvasSize + cx)] = 255;
        }
      }
    }
  }
  // A failed render still caches the reduced empty canvas, so that character is not rendered
  // again.
  ReduceGlyphCanvas(canvas.data(), *glyph);
  ++rasterised_;
  return *impl_->story.emplace(key, std::move(glyph)).first->second;
}

const RasterGlyph& GlyphCache::Plain(std::string_view sjisChar, int height) {
  // Plain glyphs use the current text face and bold setting and are never smoothed.
  return Glyph(sjisChar, TextStyle{textFace_, textBold_, height, false});
}

const RasterGlyph& GlyphCache::Glyph(std::string_view sjisChar, const TextStyle& style) {
  const int font = impl_->Resolve(style.Face);
  const uint64_t key =
      MakeKey(font, style.Bold, style.Smooth ? GlyphKind::Smooth : GlyphKind::Plain,
              std::clamp(style.Height, -1000, 1000), CharCode(sjisChar));
  if (auto it = impl_->raster.find(key); it != impl_->raster.end()) return *it->second;
  if (font < 0) return impl_->blankRaster;
  impl_->TrimCaches();
  auto glyph = std::make_unique<RasterGlyph>();
  if (const int drawn = impl_->Render(font, style.Bold, std::clamp(style.Height, -1000, 1000),
                                      sjisChar, !style.Smooth);
      drawn >= 0)
    impl_->TakeBitmap(drawn, *glyph);
  ++rasterised_;
  return *impl_->raster.emplace(key, std::move(glyph)).first->second;
}

int GlyphCache::DrawString(Bitmap& target, int x, int y, std::string_view sjis,
                           const TextStyle& style, uint32_t colour) {
  int pen = x;
  for (size_t pos = 0; pos < sjis.size();) {
    const size_t n = sjis::CharLength(sjis, pos);
    // A NUL byte ends the text even inside the view; otherwise CharLength would pair it with the
    // next byte as a two-byte character.
    if (sjis[pos] == '\0') break;
    const RasterGlyph& g = Glyph(sjis.substr(pos, n), style);
    DrawRasterGlyph(target, pen, y, g, colour);
    pen += g.Advance;
    pos += n;
  }
  return pen - x;
}

// Walks the text as DrawString does, so its result equals DrawString's return value for the same
// text and style.
int GlyphCache::MeasureString(std::string_view sjis, const TextStyle& style) {
  int width = 0;
  for (size_t pos = 0; pos < sjis.size();) {
    const size_t n = sjis::CharLength(sjis, pos);
    if (sjis[pos] == '\0') break;
    width += Glyph(sjis.substr(pos, n), style).Advance;
    pos += n;
  }
  return width;
}

}  // namespace hotaru
