// hotaru-tool wady: the compressed sound format. Decode to WAV, encode from WAV, show a header.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/wady.h"
#include "audio/wave_file.h"
#include "commands.h"
#include "resources/archive.h"
#include "resources/archive_format.h"

namespace hotaru::tool {
namespace {

namespace fs = std::filesystem;

struct SourceOptions {
  // A file path, or the entry name when archive is not empty.
  std::string input;
  std::string archive;
};

Bytes ReadEntryBytes(const SourceOptions& source) {
  return ReadEntryOrFile(source.input, source.archive);
}

void Decode(const SourceOptions& source, const std::string& output) {
  Bytes entry = ReadEntryBytes(source);
  std::string error;
  WadyHeader header;
  // Fills header and error as well as returning the samples; an empty result means the entry could
  // not be decoded.
  std::optional<Bytes> pcm = DecodeWadyEntry(entry, &header, &error);
  if (!pcm) throw ToolError{NotAKindMessage(source.input, entry, DataKind::Wady, error)};
  // The decoder writes 16-bit samples in the entry's channel layout at its rate, whatever the
  // format record claims.
  WaveFormat format = WaveFormat::Pcm16(
      header.DecodeChannels(), header.Rate > 0 ? header.Rate : int(header.Format.SamplesPerSec));
  Bytes wave = BuildPcmWave(format, *pcm);
  // Without -o, the output is written in the current folder, named after the input's file name
  // with its folder dropped: "se/foo.wad" gives "foo.wav", and an entry "BGM01" read with
  // --archive gives "BGM01.wav".
  const std::string out = output.empty()
                              ? fs::path(source.input).filename().replace_extension(".wav").string()
                              : output;
  WriteOutputFile(out, wave);
  std::printf("%s: %s, %s, %d Hz -> %s\n", source.input.c_str(),
              CountOf(header.Frames, "frame").c_str(),
              CountOf(size_t(header.DecodeChannels()), "channel").c_str(),
              int(format.SamplesPerSec), out.c_str());
}

void Encode(const std::string& input, const std::string& output,
            std::optional<uint32_t> loopStart) {
  Bytes file = ReadInputFile(input);
  std::string error;
  std::optional<RiffWave> wave = ParseRiffWave(file, &error);
  if (!wave) throw ToolError{NotAKindMessage(input, file, DataKind::Wave, error)};
  const WaveFormat& f = wave->Format;
  // Only format tag 1 (integer PCM) is accepted, with one or two channels and 8 or 16 bits per
  // sample; anything else is refused before any sample is read.
  if (f.FormatTag != 1 || (f.Channels != 1 && f.Channels != 2) ||
      (f.BitsPerSample != 8 && f.BitsPerSample != 16)) {
    throw ToolError{input + ": only 8- or 16-bit PCM with 1 or 2 channels can be encoded (" +
                    WaveFormatTagName(f.FormatTag) + ")"};
  }
  const uint8_t* data = file.data() + wave->DataOffset;
  size_t bytesPerSample = f.BitsPerSample / 8;
  // Any partial frame at the end of the data is dropped: 1,003 data bytes of 16-bit stereo (4
  // bytes a frame) give 250 frames, and the last 3 bytes are ignored.
  size_t frames = wave->DataSize / (bytesPerSample * f.Channels);
  std::vector<int16_t> samples(frames * f.Channels);
  for (size_t i = 0; i < samples.size(); ++i) {
    // 8-bit WAV samples are unsigned around 128, so (x - 128) << 8 maps them onto 16 bits: 0 gives
    // -32768, 128 gives 0 and 255 gives 32512.
    samples[i] = bytesPerSample == 2 ? ReadS16(data + 2 * i) : int16_t((int(data[i]) - 128) << 8);
  }
  // A loop start equal to the frame count is allowed; only a value past it is refused.
  if (loopStart && *loopStart > frames) {
    throw ToolError{"loop start " + std::to_string(*loopStart) + " is past the last frame (" +
                    std::to_string(frames) + ")"};
  }
  Bytes entry = EncodeWady(samples.data(), frames, f.Channels, int(f.SamplesPerSec), loopStart);
  WriteOutputFile(output, entry);
}

void Info(const SourceOptions& source) {
  Bytes entry = ReadEntryBytes(source);
  // The magic and the minimum size are checked before WadyHeader::Read touches the first
  // kWadyHeaderSize bytes.
  if (!HasWadyMagic(entry) || entry.size() < kWadyHeaderSize) {
    throw ToolError{NotAKindMessage(source.input, entry, DataKind::Wady, "not a WADY entry")};
  }
  WadyHeader h = WadyHeader::Read(entry.data());
  std::printf("entry size      %zu\n", entry.size());
  std::printf("channels        %u (%s)\n", h.Channels, h.Channels == 1 ? "mono" : "two channels");
  std::printf("rate            %d\n", h.Rate);
  std::printf("coded length    %u\n", h.CodedLength);
  std::printf("frames          %u\n", h.Frames);
  std::printf("pcm bytes       %u\n", h.PcmBytes);
  // The stored value is also shown divided by DecodeChannels(): 44100 with two channels is frame
  // 22050.
  std::printf("loop start      %u (frame %u)\n", h.LoopStart, h.LoopStart / h.DecodeChannels());
  std::printf("loop sums       %d %d\n", h.LoopSumA, h.LoopSumB);
  std::printf("format          tag %u, %u ch, %u Hz, %u B/s, align %u, %u bits\n",
              h.Format.FormatTag, h.Format.Channels, h.Format.SamplesPerSec,
              h.Format.AvgBytesPerSec, h.Format.BlockAlign, h.Format.BitsPerSample);
  // Printed only for a positive rate; for example, 88,200 frames at 44,100 Hz prints 2.000 s.
  if (h.Rate > 0) std::printf("duration        %.3f s\n", double(h.Frames) / h.Rate);
  std::string error;
  // Problems are printed, not thrown, so the header of a damaged entry is still shown in full.
  if (!ParseWadyEntry(entry, &error)) std::printf("problem         %s\n", error.c_str());
  // The sum is taken in 64 bits, so a large CodedLength cannot wrap around and pass the check.
  if (uint64_t(kWadyHeaderSize) + h.CodedLength > entry.size()) {
    std::printf("problem         coded length past the end of the entry\n");
  }
}

}  // namespace

void AddWadyCommands(CLI::App& app) {
  CLI::App* wady =
      app.add_subcommand("wady", "Decode, encode and inspect compressed sounds (WADY)");
  wady->require_subcommand(0, 1);

  // The options live as long as the program: the callbacks run after parsing.
  static struct {
    // Shared by decode and info; only one subcommand runs per call, so they never conflict.
    SourceOptions source;
    std::string in, out;
    // -1 means "not given"; the NonNegativeNumber check keeps user values at 0 or above, and the
    // encode callback turns only those into a loop start.
    int64_t loopStart = -1;
  } o;

  CLI::App* decode = wady->add_subcommand("decode", "Entry to a 16-bit PCM WAV file");
  decode->add_option("IN", o.source.input, "entry file, or the entry name with --archive")
      ->required();
  decode->add_option("--archive", o.source.archive, "read the entry IN from this archive (.mbl)");
  decode->add_option("-o,--out", o.out, "WAV to write (default: IN with .wav)");
  decode->callback([] { Decode(o.source, o.out); });

  CLI::App* encode = wady->add_subcommand("encode", "PCM WAV file to an entry");
  encode->add_option("IN", o.in, "PCM WAV file (8 or 16 bits, 1 or 2 channels)")->required();
  encode->add_option("-o,--out", o.out, "entry file to write")->required();
  encode->add_option("--loop-start", o.loopStart, "frame where a music stream continues")
      ->check(CLI::NonNegativeNumber);
  encode->callback([] {
    std::optional<uint32_t> loop;
    if (o.loopStart >= 0) loop = uint32_t(o.loopStart);
    Encode(o.in, o.out, loop);
  });

  CLI::App* info = wady->add_subcommand("info", "Print the header fields of an entry");
  info->add_option("IN", o.source.input, "entry file, or the entry name with --archive")
      ->required();
  info->add_option("--archive", o.source.archive, "read the entry IN from this archive (.mbl)");
  info->callback([] { Info(o.source); });
}

}  // namespace hotaru::tool
