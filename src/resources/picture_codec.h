// The game's compressed picture entries ("gra" pictures) and JPEG pictures, decoded into the one
// Bitmap type. Pure functions: bytes in, picture or refusal out.
//
// A compressed entry is a 16-byte little-endian header followed by the packed stream:
//   0  u16 signature (not interpreted)     8  u32 middle size (output of the dictionary stage
//   2  u8  flags: 0x40 run-length stage,          when the run-length stage is used)
//          0x80 difference stage          12  u16 width
//   3  u8  bytes per pixel (always 3)     14  u16 height
//   4  u32 packed size                    16  packed stream (packed size bytes)
// The raw image is width x height x 3 bytes, blue-green-red, rows top-down without padding,
// which is exactly Bitmap::Pixels.
//
// Decoding is safe on any input: every read and write is bounded, and an entry that would need
// a read or write outside its buffers is refused as corrupt, leaving the target bitmap as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/bitmap.h"
#include "common/bytes.h"

namespace hotaru {

constexpr size_t kPictureHeaderSize = 16;
constexpr uint8_t kPictureRunLength = 0x40;
constexpr uint8_t kPictureDifference = 0x80;

// The largest raw image (width x height x 3) the decoders accept: 64 MiB, about 22 million
// pixels. Real pictures are at most a few screens (scroll pictures); anything bigger is taken
// for a damaged header rather than allocated.
constexpr size_t kMaxPictureBytes = size_t(64) << 20;

struct PictureHeader {
  uint16_t Signature = 0;
  uint8_t Flags = 0;
  uint8_t BytesPerPixel = 3;
  uint32_t PackedSize = 0;
  uint32_t MiddleSize = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
};

// Reads the header; nullopt when the entry is shorter than a header.
std::optional<PictureHeader> ReadPictureHeader(ByteView entry);
void WritePictureHeader(const PictureHeader& header, uint8_t* out);

// Decodes a compressed picture entry into `out` (resized to the picture). Returns false and
// leaves `out` untouched when the entry is corrupt: truncated, a code, run or match reaching
// outside the input or output, a match distance before the start of the output, a size above
// kMaxPictureBytes, an empty picture, or bytes per pixel other than 3 (no stored picture has
// another value, and the rows are laid out for 3). `error` (optional) receives the reason.
bool DecodePicture(ByteView entry, Bitmap& out, std::string* error = nullptr);

// The three decoding stages, exposed for the tests and the tools. Each returns false on a
// corrupt input; `out` then holds no meaningful data.
// Dictionary stage: packed stream to exactly `target` bytes.
bool UnpackDictionary(ByteView packed, size_t target, Bytes& out);
// Run-length stage: `in` to exactly `target` bytes.
bool ExpandRuns(ByteView in, size_t target, Bytes& out);
// Difference stage, in place: each of the three channels becomes the running sum (mod 256) of
// its stored bytes through the whole image.
void UndoDifferences(uint8_t* data, size_t size);

// How many codes of each form an encoding used.
struct PackStats {
  size_t Literals = 0, LiteralRuns = 0, ShortMatches = 0, MediumMatches = 0, LongMatches = 0;
  size_t Long255 = 0, Long256 = 0, Long1024 = 0, Long4096 = 0;  // long matches of these lengths
  size_t Runs = 0, LiteralBlocks = 0;                           // run-length stage
};

struct PictureEncodeOptions {
  bool RunLength = false;   // add the run-length stage (flag 0x40)
  bool Difference = false;  // store per-channel differences (flag 0x80)
  uint16_t Signature = 0;
  int ChainLimit = 64;  // hash-chain candidates tried per position
};

// Encodes a picture (at most 65535 x 65535 pixels) into an entry that DecodePicture turns back
// into the same pixels.
Bytes EncodePicture(const Bitmap& picture, const PictureEncodeOptions& options = {},
                    PackStats* stats = nullptr);

// Encoder stages, the inverses of the decoder stages.
Bytes PackDictionary(ByteView raw, int chainLimit = 64, PackStats* stats = nullptr);
Bytes PackRuns(ByteView raw, PackStats* stats = nullptr);
void ApplyDifferences(uint8_t* data, size_t size);

// Decodes a JPEG file into `out` (24-bit, blue-green-red). Returns false and leaves `out`
// untouched when the data are not a JPEG this decoder can read, are damaged or truncated, or
// the picture is larger than kMaxPictureBytes.
bool DecodeJpeg(ByteView data, Bitmap& out, std::string* error = nullptr);
// A JPEG decoder kept across pictures, for the frames of an animation: one decompressor, and
// one picture whose memory is reused while the frames keep their size.
class JpegDecoder {
 public:
  JpegDecoder();
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;
  // The decoded picture, valid until the next call; nullptr (and the reason in *error) when the
  // data are refused as DecodeJpeg refuses them.
  const Bitmap* Decode(ByteView data, std::string* error = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Encodes a picture as a baseline JPEG (quality 1-100). For the tools, tests and benchmarks.
Bytes EncodeJpeg(const Bitmap& picture, int quality);

}  // namespace hotaru
