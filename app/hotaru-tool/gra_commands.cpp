// hotaru-tool gra: decode, encode and inspect compressed picture entries.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "common/sjis.h"
#include "graphics/layers.h"
#include "graphics/png_io.h"
#include "platform/headless/headless_platform.h"
#include "resources/archive.h"
#include "resources/picture_codec.h"
#include "script/picture_arguments.h"
#include "shell/game_state.h"
#include "tools/dev_trace.h"

namespace hotaru::tool {
namespace {

namespace fs = std::filesystem;

// With archive empty, in is a path to an entry file; otherwise it is an entry name looked up
// inside the archive.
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
  return ReadEntryOrFile(s.in, s.archive);
}

// The same three leading bytes that RecogniseData takes as a JPEG.
bool IsJpeg(const Bytes& data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// JPEG bytes go to the JPEG decoder and everything else is treated as a compressed picture entry.
// On failure, NotAKindMessage names the kind the bytes really look like when it is another known
// kind.
void DecodeCommand(const Source& s, std::string out) {
  const Bytes data = ReadSource(s);
  Bitmap picture;
  std::string error;
  const bool ok = IsJpeg(data) ? DecodeJpeg(data, picture, &error)
                               : DecodePicture(data, picture, &error);
  if (!ok)
    throw ToolError{
        NotAKindMessage(s.in, data, DataKind::PictureEntry, "corrupt picture (" + error + ")")};
  // Default output is the file name part of IN with .png, written in the current folder. For
  // example, "pics/A001.bin" gives "A001.png", and with --archive the entry name "A001" gives the
  // same.
  if (out.empty()) out = fs::path(s.in).filename().replace_extension(".png").string();
  WriteOutputFile(out, EncodePng(picture));
}

void EncodeCommand(const std::string& in, const std::string& out, bool rle, bool diff,
                   bool stats) {
  const Bytes png = ReadInputFile(in);
  const auto picture = DecodePng(png);
  if (!picture) throw ToolError{NotAKindMessage(in, png, DataKind::Png, "not a readable PNG")};
  // Size is checked before encoding; an empty picture is refused with the same message as an
  // oversized one.
  if (picture->Width > 65535 || picture->Height > 65535 || picture->Empty())
    throw ToolError{in + ": a picture must be 1 to 65535 pixels each way"};
  PackStats st;
  // The two flags choose the encoder stages independently. st is filled by the encoder and printed
  // only with --stats, after the file has been written, so size is the written entry's length.
  const Bytes entry = EncodePicture(*picture, {.RunLength = rle, .Difference = diff}, &st);
  WriteOutputFile(out, entry);
  if (stats) {
    std::printf(
        "literals %zu\nliteral runs %zu\nshort matches %zu\nmedium matches %zu\n"
        "long matches %zu (255: %zu, 256: %zu, 1024: %zu, 4096: %zu)\n"
        "run-length runs %zu\nrun-length literal blocks %zu\nsize %zu\n",
        st.Literals, st.LiteralRuns, st.ShortMatches, st.MediumMatches, st.LongMatches,
        st.Long255, st.Long256, st.Long1024, st.Long4096, st.Runs, st.LiteralBlocks, entry.size());
  }
}

// The header is printed only for an entry that decodes: a file of another kind has no header to
// show.
void InfoCommand(const Source& s) {
  const Bytes data = ReadSource(s);
  Bitmap picture;
  std::string error;
  if (IsJpeg(data)) {
    // A JPEG has no picture header, so only its decoded size and the byte count are printed.
    if (!DecodeJpeg(data, picture, &error)) throw ToolError{s.in + ": corrupt JPEG (" + error + ")"};
    std::printf("kind jpeg\nwidth %d\nheight %d\nsize %zu\n", picture.Width, picture.Height,
                data.size());
    return;
  }
  // The header is read before decoding so the error can tell a file too short for a header from
  // one whose body is corrupt.
  const auto h = ReadPictureHeader(data);
  if (!h || !DecodePicture(data, picture, &error)) {
    throw ToolError{
        NotAKindMessage(s.in, data, DataKind::PictureEntry,
                        h ? "corrupt picture (" + error + ")" : "shorter than a picture header")};
  }
  std::printf(
      "signature 0x%04X\nflags 0x%02X%s%s\nbytes per pixel %u\npacked size %u\nmiddle size %u\n"
      "width %u\nheight %u\nentry size %zu\n",
      h->Signature, h->Flags, (h->Flags & kPictureRunLength) ? " run-length" : "",
      (h->Flags & kPictureDifference) ? " difference" : "", h->BytesPerPixel, h->PackedSize,
      h->MiddleSize, h->Width, h->Height, data.size());
}

// A headless window that remembers what it showed at a chosen clock time: the last picture
// presented at or before that time.
class SnapPlatform : public HeadlessPlatform {
 public:
  // Stores the target time and takes the current window at once, so a snap exists even if nothing
  // is presented by that time.
  void SnapAt(uint32_t tick) {
    at_ = tick;
    snap = WindowSurface();
  }
  void Present() override {
    HeadlessPlatform::Present();
    // Casting the unsigned difference to int32_t keeps the comparison right across clock
    // wraparound. With at_ = 1000, Ticks 990 gives -10 and replaces the snap; Ticks 1010 gives 10
    // and leaves the last snap taken at or before the target.
    if (at_ && int32_t(Ticks() - *at_) <= 0) snap = WindowSurface();
  }
  // Empty until SnapAt is called; then the window as last presented no later than the target.
  std::optional<Bitmap> snap;

 private:
  std::optional<uint32_t> at_;
};

// snapAt below 0 means the window is taken after the last command; cpuLevel and fast go into the
// GameState before any command runs.
struct ShowOptions {
  std::string game = ".";
  std::vector<std::string> commands;
  std::string out;
  int snapAt = -1;
  int cpuLevel = 2;
  bool fast = false;
};

// Runs picture commands on the game's archives in a headless window and writes what the window
// shows, at the end or at a time within the last command.
// A picture that cannot be shown (not in the archives, a bad argument) is an error of the
// command; problems of the archives themselves are warnings.
void ShowCommand(const ShowOptions& o) {
  std::error_code ec;
  if (!fs::is_directory(o.game, ec)) throw ToolError{"no game folder " + o.game};
  std::vector<std::string> scriptErrors;
  // Only channel 3 trace events are used. Messages beginning "MBL: " are archive problems, printed
  // as warnings with that prefix removed. All others are kept and end the command that produced
  // them.
  DevTrace trace([&](std::string_view ev, const nlohmann::json& fields) {
    if (ev != "trace" || fields.value("channel", 0) != 3) return;
    const std::string message = fields.value("msg", "");
    if (message.starts_with("MBL: ")) {
      std::fprintf(stderr, "hotaru-tool: warning: %s\n", message.substr(5).c_str());
    } else {
      scriptErrors.push_back(message);
    }
  });
  SnapPlatform platform;
  SetPlatform(&platform);
  auto state = std::make_unique<GameState>();
  state->Services.Trace = &trace;
  state->GameDir = o.game;
  state->CpuLevel = o.cpuLevel;
  state->Settings.GMode = o.fast ? 1 : 0;
  // Figure positions are set before any command; a "set:" command can overwrite them later.
  state->Vars.S(LeftFigureX) = 200;
  state->Vars.S(RightFigureX) = 600;
  LoadArchiveIndexes(*state, o.game);
  for (size_t i = 0; i < o.commands.size(); ++i) {
    const std::string& c = o.commands[i];
    // Armed just before the last command starts, so --snap-at counts from that command's start on
    // the platform clock.
    if (i + 1 == o.commands.size() && o.snapAt >= 0)
      platform.SnapAt(platform.Ticks() + uint32_t(o.snapAt));
    // Text before the first colon is the verb. Without a colon the whole text is a picture
    // argument: "A001,9" goes to ShowPicture, "update:500" calls UpdateScreen(state, 500).
    const size_t colon = c.find(':');
    const std::string verb = colon == std::string::npos ? "" : c.substr(0, colon);
    const std::string arg = colon == std::string::npos ? c : c.substr(colon + 1);
    if (verb.empty() || verb == "gra") {
      ShowPicture(*state, ParsePictureArgument(arg));
    } else if (verb == "clrb") {
      const ClearFiguresRequest clear = ParseClearFiguresArgument(arg);
      ClearFigures(*state, clear.Side, clear.Transition);
    } else if (verb == "update") {
      // atoi gives 0 for text that is not a number.
      UpdateScreen(*state, std::atoi(arg.c_str()));
    } else if (verb == "scroll") {
      ScrollPicture(*state, ParseScrollArgument(arg));
    } else if (verb == "direct") {
      const DirectRequest direct = ParseDirectArgument(arg);
      ShowDirect(*state, direct.Name, direct.Milliseconds, direct.X, direct.Y);
    } else if (verb == "sepia") {
      ApplySepia(*state);
    } else if (verb == "set") {  // set:Snnn=value
      const size_t eq = arg.find('=');
      // Example: "set:S12=5" sets S(12) to 5, and "set:S5000=1" is clamped to S(999). A value that
      // is not a number stores 0. Malformed text ends with exit code 2, as a usage error.
      if (arg.size() < 2 || (arg[0] != 'S' && arg[0] != 's') || eq == std::string::npos)
        throw ToolError{"bad set command: " + c, 2};
      state->Vars.S(std::clamp(std::atoi(arg.c_str() + 1), 0, 999)) =
          std::atoi(arg.c_str() + eq + 1);
    } else {
      throw ToolError{"unknown command: " + c, 2};
    }
    // Checked after every command so the message quotes the command that failed; only the first
    // collected error is reported, and a "GRA:" one is phrased as a picture missing from the
    // archives.
    if (!scriptErrors.empty()) {
      std::string what = scriptErrors.front();
      if (what.starts_with("GRA:")) what = "no picture " + what.substr(4) + " in the archives";
      throw ToolError{"\"" + c + "\": " + what + " (" + o.game + ")"};
    }
  }
  // Uses the snap when --snap-at armed one, otherwise the window as it is after the last command.
  const Bitmap& shown = platform.snap ? *platform.snap : platform.WindowSurface();
  WriteOutputFile(o.out, EncodePng(shown));
  SetPlatform(nullptr);
}

}  // namespace

// Option storage is static because the callbacks capture nothing and run during parsing, after
// this function has returned.
void AddGraCommands(CLI::App& app) {
  auto* gra = app.add_subcommand("gra", "Decode, encode and inspect compressed pictures");
  gra->require_subcommand(0, 1);

  static Source decodeSource, infoSource;
  static std::string decodeOut, encodeIn, encodeOut;
  static bool rle = false, diff = false, stats = false;

  auto* decode = gra->add_subcommand("decode", "Picture entry (or JPEG) to PNG");
  AddSourceOptions(decode, decodeSource);
  // Left empty, DecodeCommand derives the name from IN.
  decode->add_option("-o,--out", decodeOut, "PNG to write (default: IN with .png)");
  decode->callback([] { DecodeCommand(decodeSource, decodeOut); });

  auto* encode = gra->add_subcommand("encode", "PNG to a compressed picture entry");
  encode->add_option("IN", encodeIn, "PNG to read")->required();
  encode->add_option("-o,--out", encodeOut, "entry file to write")->required();
  encode->add_flag("--rle", rle, "add the run-length stage");
  encode->add_flag("--diff", diff, "store per-channel differences");
  encode->add_flag("--stats", stats, "print how many codes of each form were used");
  encode->callback([] { EncodeCommand(encodeIn, encodeOut, rle, diff, stats); });

  static ShowOptions show;
  auto* showCmd = gra->add_subcommand(
      "show",
      "Run picture commands on a game's archives in a headless window and write the window as "
      "a PNG. Commands: picture command text (\"A001,9\", \"B001,L,0\"), or clrb:ARG, "
      "update:N, scroll:ARG, direct:ARG, sepia, set:Snnn=V");
  showCmd->add_option("COMMAND", show.commands, "commands, run in order")->required();
  showCmd->add_option("--game", show.game, "game folder with the archives (default: .)");
  showCmd->add_option("-o,--out", show.out, "PNG to write")->required();
  showCmd->add_option("--snap-at", show.snapAt,
                      "milliseconds after the start of the last command at which to take the "
                      "window (default: at the end)");
  showCmd->add_option("--cpu-level", show.cpuLevel, "processor level (below 2: fallbacks)");
  showCmd->add_flag("--fast", show.fast, "fast pictures: every transition is a cut");
  showCmd->callback([] { ShowCommand(show); });

  auto* info = gra->add_subcommand("info", "Print the header fields of a picture entry");
  AddSourceOptions(info, infoSource);
  info->callback([] { InfoCommand(infoSource); });
}

}  // namespace hotaru::tool
