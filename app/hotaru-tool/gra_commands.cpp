// hotaru-tool gra: decode, encode and inspect compressed picture entries.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands.h"
#include "common/sjis.h"
#include "graphics/png_io.h"
#include "resources/archive.h"
#include "resources/picture_codec.h"

namespace hotaru::tool {
namespace {

namespace fs = std::filesystem;

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError{"cannot open " + path};
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError{"cannot read " + path};
  return data;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) throw ToolError{"cannot write " + path};
}

struct Source {
  std::string in;       // entry file, or entry name with --archive
  std::string archive;  // archive file, or empty
};

void AddSourceOptions(CLI::App* cmd, Source& s) {
  cmd->add_option("IN", s.in, "picture entry file, or the entry name with --archive")
      ->required();
  cmd->add_option("--archive", s.archive, "read the entry IN from this archive (.mbl)");
}

Bytes ReadSource(const Source& s) {
  if (s.archive.empty()) return ReadFileBytes(s.in);
  if (!fs::exists(s.archive)) throw ToolError{"cannot open " + s.archive};
  std::vector<std::string> problems;
  const ArchiveIndex index = ReadArchiveIndex(s.archive, false, &problems);
  if (index.Count == 0 && !problems.empty()) throw ToolError{problems[0]};
  auto entry = ReadNamedEntry(index, sjis::FromUtf8Lossy(s.in));
  if (!entry) throw ToolError{s.archive + ": no readable entry " + s.in};
  return std::move(*entry);
}

bool IsJpeg(const Bytes& data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

void DecodeCommand(const Source& s, std::string out) {
  const Bytes data = ReadSource(s);
  Bitmap picture;
  std::string error;
  const bool ok = IsJpeg(data) ? DecodeJpeg(data, picture, &error)
                               : DecodePicture(data, picture, &error);
  if (!ok) throw ToolError{s.in + ": corrupt picture (" + error + ")"};
  if (out.empty()) out = fs::path(s.in).filename().replace_extension(".png").string();
  WriteFileBytes(out, EncodePng(picture));
}

void EncodeCommand(const std::string& in, const std::string& out, bool rle, bool diff,
                   bool stats) {
  const auto picture = DecodePng(ReadFileBytes(in));
  if (!picture) throw ToolError{in + ": not a readable PNG"};
  if (picture->Width > 65535 || picture->Height > 65535 || picture->Empty())
    throw ToolError{in + ": a picture must be 1 to 65535 pixels each way"};
  PackStats st;
  const Bytes entry = EncodePicture(*picture, {.RunLength = rle, .Difference = diff}, &st);
  WriteFileBytes(out, entry);
  if (stats) {
    std::printf(
        "literals %zu\nliteral runs %zu\nshort matches %zu\nmedium matches %zu\n"
        "long matches %zu (255: %zu, 256: %zu, 1024: %zu, 4096: %zu)\n"
        "run-length runs %zu\nrun-length literal blocks %zu\nsize %zu\n",
        st.Literals, st.LiteralRuns, st.ShortMatches, st.MediumMatches, st.LongMatches,
        st.Long255, st.Long256, st.Long1024, st.Long4096, st.Runs, st.LiteralBlocks, entry.size());
  }
}

void InfoCommand(const Source& s) {
  const Bytes data = ReadSource(s);
  if (IsJpeg(data)) {
    Bitmap picture;
    std::string error;
    if (!DecodeJpeg(data, picture, &error)) throw ToolError{s.in + ": corrupt JPEG (" + error + ")"};
    std::printf("kind jpeg\nwidth %d\nheight %d\nsize %zu\n", picture.Width, picture.Height,
                data.size());
    return;
  }
  const auto h = ReadPictureHeader(data);
  if (!h) throw ToolError{s.in + ": shorter than a picture header"};
  std::printf(
      "signature 0x%04X\nflags 0x%02X%s%s\nbytes per pixel %u\npacked size %u\nmiddle size %u\n"
      "width %u\nheight %u\nentry size %zu\n",
      h->Signature, h->Flags, (h->Flags & kPictureRunLength) ? " run-length" : "",
      (h->Flags & kPictureDifference) ? " difference" : "", h->BytesPerPixel, h->PackedSize,
      h->MiddleSize, h->Width, h->Height, data.size());
  Bitmap picture;
  std::string error;
  if (!DecodePicture(data, picture, &error)) {
    std::fflush(stdout);
    throw ToolError{s.in + ": corrupt picture (" + error + ")"};
  }
}

}  // namespace

void AddGraCommands(CLI::App& app) {
  auto* gra = app.add_subcommand("gra", "Decode, encode and inspect compressed pictures");
  gra->require_subcommand(1);

  static Source decodeSource, infoSource;
  static std::string decodeOut, encodeIn, encodeOut;
  static bool rle = false, diff = false, stats = false;

  auto* decode = gra->add_subcommand("decode", "Picture entry (or JPEG) to PNG");
  AddSourceOptions(decode, decodeSource);
  decode->add_option("-o,--out", decodeOut, "PNG to write (default: IN with .png)");
  decode->callback([] { DecodeCommand(decodeSource, decodeOut); });

  auto* encode = gra->add_subcommand("encode", "PNG to a compressed picture entry");
  encode->add_option("IN", encodeIn, "PNG to read")->required();
  encode->add_option("-o,--out", encodeOut, "entry file to write")->required();
  encode->add_flag("--rle", rle, "add the run-length stage");
  encode->add_flag("--diff", diff, "store per-channel differences");
  encode->add_flag("--stats", stats, "print how many codes of each form were used");
  encode->callback([] { EncodeCommand(encodeIn, encodeOut, rle, diff, stats); });

  auto* info = gra->add_subcommand("info", "Print the header fields of a picture entry");
  AddSourceOptions(info, infoSource);
  info->callback([] { InfoCommand(infoSource); });
}

}  // namespace hotaru::tool
