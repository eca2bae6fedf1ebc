// Targets of our JPEG and PNG wrappers with structured inputs. The system libraries are not
// instrumented, so raw bytes give the fuzzer little to go on; here the input chooses what a file
// is made of (components, bit depths, sizes, progressive or interlaced coding, damage), the
// target makes that file with the libraries' encoders, and the promises are about the wrappers'
// own decisions: which files they accept, at what size, with which pixels, and that they refuse
// the rest, leaving the target untouched.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// clang-format off: jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
// clang-format on

#include "fuzz_targets.h"
#include "graphics/png_io.h"
#include "resources/picture_codec.h"
#include "target_list.h"

namespace hotaru::fuzz {
namespace {

// Reads the structured input a byte at a time; zeros once it runs out.
class Reader {
 public:
  explicit Reader(ByteView input) : input_(input) {}
  uint8_t Byte() { return pos_ < input_.size() ? input_[pos_++] : 0; }
  ByteView Rest() const { return input_.subspan(std::min(pos_, input_.size())); }

 private:
  ByteView input_;
  size_t pos_ = 0;
};

// A picture's samples made from the input: a pattern, so that every size has content.
uint8_t Sample(ByteView seed, size_t i) {
  const uint8_t s = seed.empty() ? 0 : seed[i % seed.size()];
  return uint8_t(s + i * 29);
}

// Changes a few bytes of a file past its first `keep` bytes: (position, value) pairs.
void Damage(Bytes& file, Reader& in, size_t keep) {
  const int edits = in.Byte() % 4;
  for (int i = 0; i < edits && file.size() > keep; ++i) {
    const size_t at = keep + (size_t(in.Byte()) << 8 | in.Byte()) % (file.size() - keep);
    file[at] = in.Byte();
  }
}

// ---- JPEG -------------------------------------------------------------------------------------

struct JpegThrow {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void JpegThrowExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegThrow*>(cinfo->err)->jump, 1);
}

struct JpegPlan {
  int kind = 0;  // 0 grey, 1 YCbCr, 2 RGB, 3 CMYK, 4 YCCK
  int width = 1, height = 1, quality = 75;
  bool progressive = false, restarts = false, optimize = false, arithmetic = false;
  bool subsample = false;
};

int Components(int kind) {
  return kind == 0 ? 1 : kind <= 2 ? 3 : 4;
}

Bytes MakeJpeg(const JpegPlan& plan, ByteView seed) {
  jpeg_compress_struct cinfo;
  JpegThrow err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegThrowExit;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  const int components = Components(plan.kind);
  cinfo.image_width = JDIMENSION(plan.width);
  cinfo.image_height = JDIMENSION(plan.height);
  cinfo.input_components = components;
  static const J_COLOR_SPACE kIn[] = {JCS_GRAYSCALE, JCS_RGB, JCS_RGB, JCS_CMYK, JCS_CMYK};
  static const J_COLOR_SPACE kStored[] = {JCS_GRAYSCALE, JCS_YCbCr, JCS_RGB, JCS_CMYK, JCS_YCCK};
  cinfo.in_color_space = kIn[plan.kind];
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, kStored[plan.kind]);
  jpeg_set_quality(&cinfo, plan.quality, TRUE);
  if (plan.progressive) jpeg_simple_progression(&cinfo);
  if (plan.restarts) cinfo.restart_interval = 1;
  cinfo.optimize_coding = plan.optimize ? TRUE : FALSE;
  cinfo.arith_code = plan.arithmetic ? TRUE : FALSE;
  if (components > 1 && !plan.subsample) {
    for (int c = 0; c < components; ++c)
      cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(plan.width) * size_t(components));
  while (cinfo.next_scanline < cinfo.image_height) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = Sample(seed, cinfo.next_scanline * 977 + i);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// The position of the first frame header (SOFn) found by walking the marker segments, or the
// file's end.
size_t FrameHeaderAt(const Bytes& jpeg) {
  size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
    const uint8_t marker = jpeg[i + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return i;
    if (marker == 0xDA) break;  // the scan starts: no frame header before it
    i += 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  }
  return jpeg.size();
}

Bitmap Sentinel() {
  Bitmap b(3, 1);
  b.Fill(0x00ABCDEF);
  return b;
}

}  // namespace

// Input: kind, width, height, quality, flags (progressive, restarts, optimised, arithmetic,
// subsampled, frame size raised past the ceiling, cut short, damaged), then damage and samples.
std::string RunJpegMade(ByteView input) {
  Reader in(input);
  JpegPlan plan;
  plan.kind = in.Byte() % 5;
  plan.width = 1 + in.Byte() % 48;
  plan.height = 1 + in.Byte() % 48;
  plan.quality = 1 + in.Byte() % 100;
  const uint8_t flags = in.Byte();
  plan.progressive = flags & 1;
  plan.restarts = flags & 2;
  plan.optimize = flags & 4;
  plan.arithmetic = flags & 8;
  plan.subsample = flags & 16;
  const bool huge = flags & 32, cut = flags & 64, damaged = flags & 128;
  const uint8_t cutAt = in.Byte();
  Bytes file = MakeJpeg(plan, in.Rest());
  if (file.empty() && plan.arithmetic) {  // a library built without arithmetic coding
    plan.arithmetic = false;
    file = MakeJpeg(plan, in.Rest());
  }
  if (file.empty()) return "the encoder failed on a plan it accepts";
  const bool intact = !huge && !cut && !damaged;
  const size_t sof = FrameHeaderAt(file);
  if (huge && sof + 9 <= file.size()) {
    file[sof + 5] = 0xFF, file[sof + 6] = 0xF0;  // height 65520
    file[sof + 7] = 0xFF, file[sof + 8] = 0xF0;  // width 65520
  }
  if (cut) file.resize(std::max<size_t>(2, file.size() - 1 - (file.size() - 2) * cutAt / 256));
  if (damaged) Damage(file, in, sof + 10);

  Bitmap out = Sentinel();
  std::string error;
  const bool ok = DecodeJpeg(file, out, &error);
  if (!ok && !(out == Sentinel())) return "a refused JPEG changed the bitmap";
  if (!ok && error.empty()) return "a refused JPEG without a reason";
  if (ok && (out.Empty() || out.Pixels.size() != size_t(out.Width) * size_t(out.Height) * 3))
    return "an accepted JPEG of a wrong size";
  const bool supported = Components(plan.kind) != 4;
  if (intact && supported) {
    if (!ok)
      return "a sound " + std::to_string(Components(plan.kind)) +
             "-component JPEG was refused: " + error;
    if (out.Width != plan.width || out.Height != plan.height)
      return "a JPEG decoded at a wrong size";
    if (plan.kind == 0) {
      for (size_t i = 0; i < out.Pixels.size(); i += 3) {
        if (out.Pixels[i] != out.Pixels[i + 1] || out.Pixels[i] != out.Pixels[i + 2])
          return "a grey JPEG came out in colour";
      }
    }
  }
  if (intact && !supported && (ok || error != "unsupported JPEG colour space"))
    return "a four-component JPEG was not refused as such";
  if (huge && !damaged && ok) return "a JPEG past the size ceiling was accepted";
  if (cut && !damaged && ok) return "a JPEG cut short was accepted";

  // The decoder that animations keep gives the same answers, whatever it decoded before.
  JpegDecoder decoder;
  const Bitmap* first = decoder.Decode(MakeJpeg(JpegPlan{}, {}));
  const Bitmap* again = decoder.Decode(file);
  if (bool(again) != ok || (first == nullptr)) return "the reused decoder answered otherwise";
  if (again && !(*again == out)) return "the reused decoder gave other pixels";
  if (!decoder.Decode(MakeJpeg(JpegPlan{}, {}))) return "the reused decoder broke on a refusal";
  return {};
}

std::vector<Bytes> JpegMadeSeeds() {
  std::vector<Bytes> seeds;
  // Found by fuzzing: a damaged progressive picture without its Huffman tables, which the
  // decoder kept for animations decoded with the tables of the picture before.
  seeds.push_back(FromLiteral("\x00\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x00\xC3"));
  for (uint8_t kind = 0; kind < 5; ++kind) {
    for (uint8_t flags : {0, 1, 2 | 16, 4 | 8, 32, 64, 128, 1 | 64}) {
      seeds.push_back({kind, uint8_t(5 + kind * 7), uint8_t(9 + flags % 13), 60, flags, 100, 2, 0,
                       40, 7, 1, 200, 0});
    }
  }
  return seeds;
}

// ---- PNG --------------------------------------------------------------------------------------

namespace {

struct PngPlan {
  int colourType = 2, bitDepth = 8, width = 1, height = 1;
  bool interlace = false, transparency = false, gamma = false, significant = false;
};

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

int Channels(int colourType) {
  return colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
}

Bytes MakePng(const PngPlan& plan, ByteView seed) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  png_set_IHDR(png, info, png_uint_32(plan.width), png_uint_32(plan.height), plan.bitDepth,
               plan.colourType, plan.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (plan.colourType == 3) {
    png_color palette[256];
    for (int i = 0; i < 256; ++i)
      palette[i] = {png_byte(i * 7), png_byte(255 - i), png_byte(i * 3)};
    png_set_PLTE(png, info, palette, 1 << plan.bitDepth);
  }
  if (plan.transparency) {
    png_byte alpha[4] = {0, 64, 128, 255};
    png_color_16 key{};
    key.gray = key.red = 1;
    if (plan.colourType == 3)
      png_set_tRNS(png, info, alpha, std::min(4, 1 << plan.bitDepth), nullptr);
    if (plan.colourType == 0 || plan.colourType == 2) png_set_tRNS(png, info, nullptr, 0, &key);
  }
  if (plan.gamma) png_set_gAMA(png, info, 0.7);
  if (plan.significant) {
    png_color_8 bits{};
    bits.red = bits.green = bits.blue = bits.gray = bits.alpha =
        png_byte(plan.bitDepth > 8 ? 12 : plan.bitDepth);
    if (plan.colourType == 3) bits.red = bits.green = bits.blue = 5;
    png_set_sBIT(png, info, &bits);
  }
  png_write_info(png, info);
  if (plan.bitDepth == 16) png_set_swap(png);
  const size_t rowBytes =
      (size_t(plan.width) * size_t(Channels(plan.colourType)) * size_t(plan.bitDepth) + 7) / 8;
  std::vector<uint8_t> row(rowBytes);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < plan.height; ++y) {
      for (size_t i = 0; i < rowBytes; ++i) row[i] = Sample(seed, size_t(y) * 131 + i);
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

uint32_t ReadBig32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Writes a chunk's CRC again after its body was changed.
void FixChunkCrc(Bytes& png, size_t chunk) {
  const uint32_t length = ReadBig32(png.data() + chunk);
  if (chunk + 12 + length > png.size()) return;
  const uint32_t crc = uint32_t(::crc32(0, png.data() + chunk + 4, uInt(length + 4)));
  uint8_t* p = png.data() + chunk + 8 + length;
  p[0] = uint8_t(crc >> 24), p[1] = uint8_t(crc >> 16), p[2] = uint8_t(crc >> 8),
  p[3] = uint8_t(crc);
}

}  // namespace

// Input: colour type, bit depth, width, height, flags (interlaced, transparency, gamma,
// significant bits, size raised past the ceiling, zero width, image data cut short, damaged),
// then damage and samples.
std::string RunPngMade(ByteView input) {
  static const int kTypes[] = {0, 2, 3, 4, 6};
  static const int kDepths[5][5] = {
      {1, 2, 4, 8, 16}, {8, 16, 8, 16, 8}, {1, 2, 4, 8, 8}, {8, 16, 8, 16, 8}, {8, 16, 8, 16, 8}};
  Reader in(input);
  const int type = in.Byte() % 5;
  PngPlan plan;
  plan.colourType = kTypes[type];
  plan.bitDepth = kDepths[type][in.Byte() % 5];
  plan.width = 1 + in.Byte() % 40;
  plan.height = 1 + in.Byte() % 40;
  const uint8_t flags = in.Byte();
  plan.interlace = flags & 1;
  plan.transparency = flags & 2;
  plan.gamma = flags & 4;
  plan.significant = flags & 8;
  const bool huge = flags & 16, zero = flags & 32, cut = flags & 64, damaged = flags & 128;
  const uint8_t cutAt = in.Byte();
  Bytes file = MakePng(plan, in.Rest());
  if (file.size() < 33) return "the encoder failed on a plan it accepts";
  const bool intact = !huge && !zero && !cut && !damaged;
  // IHDR is the first chunk: its width and height at 16 and 20.
  if (huge || zero) {
    const uint32_t w = zero ? 0 : 0x4000, h = zero ? uint32_t(plan.height) : 0x4000;
    for (int i = 0; i < 4; ++i) {
      file[16 + size_t(i)] = uint8_t(w >> (24 - 8 * i));
      file[20 + size_t(i)] = uint8_t(h >> (24 - 8 * i));
    }
    FixChunkCrc(file, 8);
  }
  // The end of the image data: a file cut before it cannot be shown whole.
  size_t dataEnd = 0;
  for (size_t chunk = 8; chunk + 12 <= file.size();) {
    const size_t next = chunk + 12 + ReadBig32(file.data() + chunk);
    if (std::memcmp(file.data() + chunk + 4, "IDAT", 4) == 0) dataEnd = next;
    chunk = next;
  }
  if (cut) file.resize(33 + (file.size() - 33) * cutAt / 256);
  if (damaged) Damage(file, in, 33);

  const std::optional<Bitmap> decoded = DecodePng(file);
  if (decoded && (decoded->Empty() ||
                  decoded->Pixels.size() != size_t(decoded->Width) * size_t(decoded->Height) * 3))
    return "an accepted PNG of a wrong size";
  if (intact) {
    if (!decoded) return "a sound PNG was refused";
    if (decoded->Width != plan.width || decoded->Height != plan.height)
      return "a PNG decoded at a wrong size";
    const bool plain = !plan.transparency && !plan.gamma && plan.bitDepth == 8;
    if (plain && (plan.colourType == 0 || plan.colourType == 2)) {
      // Grey and RGB samples come out as they were, in blue, green, red order.
      for (int y = 0; y < plan.height && !plan.interlace; ++y) {
        for (int x = 0; x < plan.width; ++x) {
          const uint8_t* p = decoded->At(x, y);
          const size_t i = size_t(x) * size_t(Channels(plan.colourType));
          const uint8_t r = Sample(in.Rest(), size_t(y) * 131 + i);
          const uint8_t g = plan.colourType == 0 ? r : Sample(in.Rest(), size_t(y) * 131 + i + 1);
          const uint8_t b = plan.colourType == 0 ? r : Sample(in.Rest(), size_t(y) * 131 + i + 2);
          if (p[0] != b || p[1] != g || p[2] != r) return "a PNG's pixels came out changed";
        }
      }
    }
  }
  if ((huge || zero) && !damaged && decoded)
    return "a PNG of no size or past the ceiling was accepted";
  if (cut && !damaged && decoded && file.size() < dataEnd)
    return "a PNG cut inside its image data was accepted";
  return {};
}

std::vector<Bytes> PngMadeSeeds() {
  std::vector<Bytes> seeds;
  for (uint8_t type = 0; type < 5; ++type) {
    for (uint8_t depth = 0; depth < 5; ++depth) {
      seeds.push_back({type, depth, uint8_t(3 + depth * 5), uint8_t(4 + type), uint8_t(depth & 1),
                       0, 11, 22, 33});
    }
    for (uint8_t flags : {2, 4, 8, 16, 32, 64, 128}) {
      seeds.push_back({type, 3, 9, 7, flags, 120, 1, 0, 50, 9, 3});
    }
  }
  return seeds;
}

}  // namespace hotaru::fuzz
