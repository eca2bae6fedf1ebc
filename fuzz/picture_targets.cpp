// Targets of the picture decoders: the compressed entries and their stages, JPEG and PNG.
#include <zlib.h>

#include "graphics/png_io.h"
#include "resources/picture_codec.h"
#include "target_list.h"

namespace hotaru::fuzz {
namespace {

// Round trips stay cheap: only pictures up to this many bytes are encoded again.
constexpr size_t kRoundTripBytes = 1 << 16;

// Small pictures of the kinds the encoders treat differently: flat areas, gradients, noise.
std::vector<Bitmap> SamplePictures() {
  std::vector<Bitmap> out;
  // Four sizes, from a single pixel up to odd widths such as 7 and 33, each as a flat, a gradient
  // and a speckled bitmap: twelve in all, in that order.
  const int sizes[][2] = {{1, 1}, {7, 5}, {16, 16}, {33, 9}};
  uint32_t noise = 12345;
  for (const auto& size : sizes) {
    Bitmap flat(size[0], size[1]);
    flat.Fill(0x00336699);
    Bitmap gradient(size[0], size[1]);
    Bitmap speckled(size[0], size[1]);
    for (int y = 0; y < size[1]; ++y) {
      for (int x = 0; x < size[0]; ++x) {
        uint8_t* g = gradient.At(x, y);
        g[0] = uint8_t(x * 8);
        g[1] = uint8_t(y * 8);
        g[2] = uint8_t((x + y) * 4);
        uint8_t* s = speckled.At(x, y);
        for (int c = 0; c < 3; ++c) {
          // A fixed-seed linear congruential sequence, so the speckles are the same on every run.
          // It advances for every channel of every pixel, even where the fixed pattern is used.
          noise = noise * 1103515245u + 12345u;
          // Noise appears only where (x / 4 + y) % 3 is zero, which gives bands of noise between
          // plain areas.
          s[c] = (x / 4 + y) % 3 == 0 ? uint8_t(noise >> 16) : uint8_t(40 * c);
        }
      }
    }
    out.push_back(std::move(flat));
    out.push_back(std::move(gradient));
    out.push_back(std::move(speckled));
  }
  return out;
}

// A bitmap a refusing decoder must leave exactly as it was.
Bitmap Sentinel() {
  // Compared with a fresh Sentinel() afterwards, so any write by a refusing decoder shows up.
  Bitmap b(2, 1);
  b.Fill(0x00123456);
  return b;
}

// Checks both the dimensions and that the buffer holds exactly three bytes per pixel.
std::string CheckSize(const Bitmap& b, int width, int height) {
  if (b.Width != width || b.Height != height) return "decoded size differs from the stored size";
  if (b.Pixels.size() != size_t(width) * size_t(height) * 3) return "pixel buffer of a wrong size";
  return {};
}

}  // namespace

std::string RunPicture(ByteView input) {
  Bitmap out = Sentinel();
  std::string error;
  // A refusal must leave the sentinel untouched and must give a reason.
  if (!DecodePicture(input, out, &error)) {
    if (!(out == Sentinel())) return "a refused entry changed the bitmap";
    if (error.empty()) return "a refusal without a reason";
    return {};
  }
  // An accepted entry must have a readable header, and its stored size must match the decoded
  // bitmap.
  const std::optional<PictureHeader> header = ReadPictureHeader(input);
  if (!header) return "an entry without a header was accepted";
  if (std::string bad = CheckSize(out, header->Width, header->Height); !bad.empty()) return bad;
  // The round trip encodes again with the same stage flags the input used, and must decode back to
  // identical pixels.
  if (out.Pixels.size() <= kRoundTripBytes) {
    PictureEncodeOptions options;
    options.RunLength = (header->Flags & kPictureRunLength) != 0;
    options.Difference = (header->Flags & kPictureDifference) != 0;
    options.ChainLimit = 8;
    Bitmap back;
    if (!DecodePicture(EncodePicture(out, options), back) || !(back == out)) {
      return "the picture encoded again does not decode to the same pixels";
    }
  }
  return {};
}

std::vector<Bytes> PictureSeeds() {
  std::vector<Bytes> seeds;
  int variant = 0;
  for (const Bitmap& picture : SamplePictures()) {
    PictureEncodeOptions options;
    // The variant's two low bits cycle through all four run-length and difference combinations
    // across the twelve pictures; the signature takes the variant number.
    options.RunLength = (variant & 1) != 0;
    options.Difference = (variant & 2) != 0;
    options.Signature = uint16_t(variant);
    seeds.push_back(EncodePicture(picture, options));
    ++variant;
  }
  return seeds;
}

// Input: one byte choosing the stage (0 dictionary, 1 run-length, 2 differences), three bytes of
// target size (at most 256 KiB), then the stream.
std::string RunPictureStages(ByteView input) {
  // Shorter inputs lack the stage byte and the size bytes.
  if (input.size() < 4) return {};
  // Little-endian, masked to 18 bits so the target stays below 256 KiB. For example, bytes 00 10
  // 04 give 0x41000 & 0x3FFFF = 4096.
  const size_t target =
      (size_t(input[1]) | size_t(input[2]) << 8 | size_t(input[3]) << 16) & 0x3FFFF;
  const ByteView stream = input.subspan(4);
  Bytes out;
  switch (input[0] % 3) {
    case 0:
      // Any stream may be refused. An accepted one must fill exactly target bytes, and packing its
      // output must unpack to the same bytes.
      if (UnpackDictionary(stream, target, out)) {
        if (out.size() != target) return "the dictionary stage gave a wrong size";
        Bytes back;
        if (!UnpackDictionary(PackDictionary(out, 8), target, back) || back != out) {
          return "the dictionary stage does not round-trip";
        }
      }
      break;
    case 1:
      if (ExpandRuns(stream, target, out)) {
        if (out.size() != target) return "the run-length stage gave a wrong size";
        Bytes back;
        if (!ExpandRuns(PackRuns(out), target, back) || back != out) {
          return "the run-length stage does not round-trip";
        }
      }
      break;
    default: {
      Bytes data(stream.begin(), stream.end());
      // Any bytes are valid here: undoing the differences and then applying them must reproduce
      // the stream exactly.
      UndoDifferences(data.data(), data.size());
      ApplyDifferences(data.data(), data.size());
      if (!std::equal(data.begin(), data.end(), stream.begin(), stream.end())) {
        return "the difference stage does not round-trip";
      }
      break;
    }
  }
  return {};
}

std::vector<Bytes> PictureStageSeeds() {
  std::vector<Bytes> seeds;
  for (const Bitmap& picture : SamplePictures()) {
    const ByteView raw = picture.Pixels;
    for (uint8_t stage = 0; stage < 3; ++stage) {
      // The size header matches the raw pixels. For example, a 33x9 picture has 891 bytes, stored
      // as 7B 03 00.
      Bytes seed = {stage, uint8_t(raw.size()), uint8_t(raw.size() >> 8),
                    uint8_t(raw.size() >> 16)};
      // Stage 2 takes the raw pixels as they are, since the difference round trip accepts any
      // stream.
      const Bytes stream = stage == 0   ? PackDictionary(raw)
                           : stage == 1 ? PackRuns(raw)
                                        : Bytes(raw.begin(), raw.end());
      seed.insert(seed.end(), stream.begin(), stream.end());
      seeds.push_back(std::move(seed));
    }
  }
  return seeds;
}

std::string RunJpeg(ByteView input) {
  Bitmap out = Sentinel();
  std::string error;
  // Unlike picture entries, a refusal here needs no reason; only the sentinel must stay intact.
  if (!DecodeJpeg(input, out, &error)) {
    if (!(out == Sentinel())) return "a refused JPEG changed the bitmap";
    return {};
  }
  if (out.Empty()) return "an empty picture was accepted";
  // Passing the bitmap's own dimensions leaves only the buffer-length check in force.
  return CheckSize(out, out.Width, out.Height);
}

std::vector<Bytes> JpegSeeds() {
  std::vector<Bytes> seeds;
  const int qualities[] = {10, 75, 100};
  int i = 0;
  for (const Bitmap& picture : SamplePictures()) {
    // Qualities cycle through 10, 75 and 100 across the twelve pictures.
    seeds.push_back(EncodeJpeg(picture, qualities[i++ % 3]));
  }
  return seeds;
}

namespace {

// Recomputes the CRC of every chunk, so that mutations reach the decoder instead of stopping at
// the checksum.
Bytes WithFixedPngChecksums(ByteView input) {
  Bytes data(input.begin(), input.end());
  size_t pos = 8;
  // Walks the chunks after the 8-byte signature. Each chunk needs 12 bytes of length, type and CRC
  // around its body.
  while (pos + 12 <= data.size()) {
    const size_t length = size_t(data[pos]) << 24 | size_t(data[pos + 1]) << 16 |
                          size_t(data[pos + 2]) << 8 | size_t(data[pos + 3]);
    // Written as a subtraction, so a huge declared length cannot overflow. The walk stops at the
    // first chunk that runs past the data and leaves the bytes after it as they were.
    if (length > data.size() - pos - 12) break;
    // The CRC covers the type and the body, not the length field.
    const uLong crc = crc32(0, data.data() + pos + 4, uInt(length + 4));
    uint8_t* out = data.data() + pos + 8 + length;
    out[0] = uint8_t(crc >> 24);
    out[1] = uint8_t(crc >> 16);
    out[2] = uint8_t(crc >> 8);
    out[3] = uint8_t(crc);
    pos += 12 + length;
  }
  return data;
}

void AppendPngChunk(Bytes& png, const char* type, ByteView body) {
  const uint32_t length = uint32_t(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(length >> shift));
  // start marks the type field, where the CRC begins.
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), body.begin(), body.end());
  const uLong crc = crc32(0, png.data() + start, uInt(png.size() - start));
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
}

// A PNG of a kind the encoder never writes (grey, palette, alpha, 1 to 16 bits), with a pattern.
Bytes HandMadePng(int width, int height, uint8_t colourType, uint8_t bitDepth) {
  // Samples per pixel by PNG colour type: grey and palette 1, grey with alpha 2, RGB 3, RGBA 4.
  const int samples = colourType == 0 || colourType == 3 ? 1
                      : colourType == 4                  ? 2
                      : colourType == 2                  ? 3
                                                         : 4;
  // Bits are rounded up to whole bytes: a row of 9 pixels takes 2 bytes at 1-bit grey and 72 bytes
  // at 16-bit RGBA.
  const size_t rowBytes = (size_t(width) * size_t(samples) * bitDepth + 7) / 8;
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(uint8_t(y % 5));  // each filter type in turn
    for (size_t i = 0; i < rowBytes; ++i) raw.push_back(uint8_t(i * 37 + size_t(y) * 11));
  }
  // compress shrinks packedSize to the length it actually wrote, and the resize keeps only that
  // much.
  uLongf packedSize = compressBound(uLong(raw.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
  packed.resize(packedSize);

  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  for (uint32_t v : {uint32_t(width), uint32_t(height)}) {
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(v >> shift));
  }
  header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});
  AppendPngChunk(png, "IHDR", header);
  // Palette images get 1 << bitDepth entries (4 for 2-bit, 256 for 8-bit) and a tRNS chunk that
  // gives the first two entries alpha 0 and 128.
  if (colourType == 3) {
    Bytes palette;
    for (int i = 0; i < (1 << bitDepth); ++i) {
      palette.insert(palette.end(), {uint8_t(i * 16), uint8_t(255 - i), uint8_t(i * 3)});
    }
    AppendPngChunk(png, "PLTE", palette);
    const Bytes transparency = {0, 128};
    AppendPngChunk(png, "tRNS", transparency);
  }
  AppendPngChunk(png, "IDAT", packed);
  AppendPngChunk(png, "IEND", {});
  return png;
}

}  // namespace

std::string RunPng(ByteView input) {
  // Checksums are fixed first, so mutated inputs get past the CRC checks and into the decoder.
  const Bytes data = WithFixedPngChecksums(input);
  const std::optional<Bitmap> decoded = DecodePng(data);
  // A refusal is always allowed here.
  if (!decoded) return {};
  if (decoded->Empty()) return "an empty picture was accepted";
  if (std::string bad = CheckSize(*decoded, decoded->Width, decoded->Height); !bad.empty()) {
    return bad;
  }
  // Small pictures only: encoding again and decoding must give back exactly the same bitmap.
  if (decoded->Pixels.size() <= kRoundTripBytes) {
    const std::optional<Bitmap> back = DecodePng(EncodePng(*decoded));
    if (!back || !(*back == *decoded)) return "the picture encoded again is not the same";
  }
  return {};
}

std::vector<Bytes> PngSeeds() {
  std::vector<Bytes> seeds;
  for (const Bitmap& picture : SamplePictures()) seeds.push_back(EncodePng(picture));
  const struct {
    uint8_t colourType, bitDepth;
  } kinds[] = {{0, 1}, {0, 8}, {0, 16}, {2, 16}, {3, 2}, {3, 8}, {4, 8}, {6, 8}, {6, 16}};
  for (const auto& kind : kinds) seeds.push_back(HandMadePng(9, 6, kind.colourType, kind.bitDepth));
  return seeds;
}

}  // namespace hotaru::fuzz
