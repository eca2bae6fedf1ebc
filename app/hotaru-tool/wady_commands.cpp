// wady: the compressed sound format. decode to WAV, encode from WAV, show a header.
#include <cstdio>
#include <fstream>
#include <iterator>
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

Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError{"cannot open " + path};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, ByteView bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw ToolError{"cannot write " + path};
}

struct SourceOptions {
  std::string input;
  std::string archive;
};

Bytes ReadArchiveEntry(const std::string& archive, const std::string& name) {
  std::vector<std::string> problems;
  ArchiveIndex index = ReadArchiveIndex(archive, IsScriptArchiveFileName(archive), &problems);
  if (index.Count == 0 && !problems.empty()) throw ToolError{problems.front()};
  std::optional<Bytes> entry = ReadNamedEntry(index, name);
  if (!entry) throw ToolError{archive + " has no readable entry " + name};
  return *entry;
}

// The entry named by the options: a file of its own, or NAME inside --archive FILE.
Bytes ReadEntryBytes(const SourceOptions& source) {
  if (source.archive.empty()) return ReadWholeFile(source.input);
  return ReadArchiveEntry(source.archive, source.input);
}

void Decode(const SourceOptions& source, const std::string& output) {
  Bytes entry = ReadEntryBytes(source);
  std::string error;
  WadyHeader header;
  std::optional<Bytes> pcm = DecodeWadyEntry(entry, &header, &error);
  if (!pcm) throw ToolError{source.input + ": " + error};
  // The decoder writes 16-bit samples in the entry's channel layout at its rate, whatever the
  // format record claims.
  WaveFormat format = WaveFormat::Pcm16(
      header.DecodeChannels(), header.Rate > 0 ? header.Rate : int(header.Format.SamplesPerSec));
  Bytes wave = BuildPcmWave(format, *pcm);
  std::string out = output.empty() ? source.input + ".wav" : output;
  WriteWholeFile(out, wave);
  std::printf("%s: %u frames, %d channel(s), %d Hz -> %s\n", source.input.c_str(), header.Frames,
              header.DecodeChannels(), format.SamplesPerSec == 0 ? 0 : int(format.SamplesPerSec),
              out.c_str());
}

void Encode(const std::string& input, const std::string& output,
            std::optional<uint32_t> loopStart) {
  Bytes file = ReadWholeFile(input);
  std::string error;
  std::optional<RiffWave> wave = ParseRiffWave(file, &error);
  if (!wave) throw ToolError{input + ": " + error};
  const WaveFormat& f = wave->Format;
  if (f.FormatTag != 1 || (f.Channels != 1 && f.Channels != 2) ||
      (f.BitsPerSample != 8 && f.BitsPerSample != 16)) {
    throw ToolError{input + ": only 8- or 16-bit PCM with 1 or 2 channels can be encoded (" +
                    WaveFormatTagName(f.FormatTag) + ")"};
  }
  const uint8_t* data = file.data() + wave->DataOffset;
  size_t bytesPerSample = f.BitsPerSample / 8;
  size_t frames = wave->DataSize / (bytesPerSample * f.Channels);
  std::vector<int16_t> samples(frames * f.Channels);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = bytesPerSample == 2 ? ReadS16(data + 2 * i) : int16_t((int(data[i]) - 128) << 8);
  }
  if (loopStart && *loopStart > frames) {
    throw ToolError{"loop start " + std::to_string(*loopStart) + " is past the last frame (" +
                    std::to_string(frames) + ")"};
  }
  Bytes entry = EncodeWady(samples.data(), frames, f.Channels, int(f.SamplesPerSec), loopStart);
  WriteWholeFile(output, entry);
}

void Info(const SourceOptions& source) {
  Bytes entry = ReadEntryBytes(source);
  if (!HasWadyMagic(entry) || entry.size() < kWadyHeaderSize) {
    throw ToolError{source.input + ": not a WADY entry"};
  }
  WadyHeader h = WadyHeader::Read(entry.data());
  std::printf("entry size      %zu\n", entry.size());
  std::printf("channels        %u (%s)\n", h.Channels, h.Channels == 1 ? "mono" : "two channels");
  std::printf("rate            %d\n", h.Rate);
  std::printf("coded length    %u\n", h.CodedLength);
  std::printf("frames          %u\n", h.Frames);
  std::printf("pcm bytes       %u\n", h.PcmBytes);
  std::printf("loop start      %u (frame %u)\n", h.LoopStart, h.LoopStart / h.DecodeChannels());
  std::printf("loop sums       %d %d\n", h.LoopSumA, h.LoopSumB);
  std::printf("format          tag %u, %u ch, %u Hz, %u B/s, align %u, %u bits\n",
              h.Format.FormatTag, h.Format.Channels, h.Format.SamplesPerSec,
              h.Format.AvgBytesPerSec, h.Format.BlockAlign, h.Format.BitsPerSample);
  if (h.Rate > 0) std::printf("duration        %.3f s\n", double(h.Frames) / h.Rate);
  std::string error;
  if (!ParseWadyEntry(entry, &error)) std::printf("problem         %s\n", error.c_str());
  if (uint64_t(kWadyHeaderSize) + h.CodedLength > entry.size()) {
    std::printf("problem         coded length past the end of the entry\n");
  }
}

}  // namespace

void AddWadyCommands(CLI::App& app) {
  CLI::App* wady = app.add_subcommand("wady", "the compressed sound format (WADY)");
  wady->require_subcommand(1);

  auto decodeSource = std::make_shared<SourceOptions>();
  auto decodeOutput = std::make_shared<std::string>();
  CLI::App* decode = wady->add_subcommand("decode", "decode an entry to a 16-bit PCM WAV file");
  decode->add_option("input", decodeSource->input, "entry file, or entry name with --archive")
      ->required();
  decode->add_option("--archive", decodeSource->archive, "read the entry from this MBL archive");
  decode->add_option("-o,--output", *decodeOutput, "output WAV (default: INPUT.wav)");
  decode->callback([=] { Decode(*decodeSource, *decodeOutput); });

  auto encodeInput = std::make_shared<std::string>();
  auto encodeOutput = std::make_shared<std::string>();
  auto loopStart = std::make_shared<int64_t>(-1);
  CLI::App* encode = wady->add_subcommand("encode", "encode a PCM WAV file as a WADY entry");
  encode->add_option("input", *encodeInput, "PCM WAV file (8 or 16 bits, 1 or 2 channels)")
      ->required();
  encode->add_option("-o,--output", *encodeOutput, "entry file to write")->required();
  encode->add_option("--loop-start", *loopStart, "frame where a music stream continues")
      ->check(CLI::NonNegativeNumber);
  encode->callback([=] {
    std::optional<uint32_t> loop;
    if (*loopStart >= 0) loop = uint32_t(*loopStart);
    Encode(*encodeInput, *encodeOutput, loop);
  });

  auto infoSource = std::make_shared<SourceOptions>();
  CLI::App* info = wady->add_subcommand("info", "show the header of an entry");
  info->add_option("input", infoSource->input, "entry file, or entry name with --archive")
      ->required();
  info->add_option("--archive", infoSource->archive, "read the entry from this MBL archive");
  info->callback([=] { Info(*infoSource); });
}

}  // namespace hotaru::tool
