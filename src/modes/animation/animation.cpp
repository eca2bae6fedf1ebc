/*
 * Plays the anim command. PlayAnimation parses the argument, finds the entry in the Anim archive,
 * reads its header and then its tables, and passes the parsed frames to a Player. Player::Run
 * keeps an absolute clock from one start tick and asks StepAnimationClock how far to advance, how
 * long to sleep and how many frames were dropped. It draws key frames whole, draws partial frames
 * at their offsets, and replays dropped frames at catch-up markers. Sound starts before the loop
 * and stops after ShowLastFrame. EffectBusy, TransitionRunning and state.Anim are set for the run
 * and cleared at its end.
 */
#include "modes/animation/animation.h"

#include <algorithm>
#include <string>

#include "audio/sound.h"
#include "common/number_text.h"
#include "common/sjis.h"
#include "common/trace.h"
#include "graphics/surface_ops.h"
#include "platform/platform.h"
#include "resources/animation_format.h"
#include "resources/archive.h"
#include "resources/archive_lookup.h"
#include "resources/picture_codec.h"
#include "script/expression.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

// The tables of an entry are read whole before playing; more than this is refused (about four
// million frames).
constexpr uint64_t kMaxAnimationTables = 64u << 20;

struct AnimationArgs {
  std::string_view name;
  int32_t x = 0, y = 0;
  int32_t skippable = 0;
};

// Returns field n of a comma-separated text, without its comma, and an empty view when the text
// has fewer than n commas. For "op,10,20", field 1 is "10" and field 3 is empty.
std::string_view Field(std::string_view text, int n) {
  for (int i = 0; i < n; ++i) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return {};
    text.remove_prefix(comma + 1);
  }
  return text.substr(0, text.find(','));
}

// A missing skippable field leaves skippable at 0, so the animation cannot be cut short. The name
// is a view into argument and is valid only while the caller's text lives.
AnimationArgs ParseArgs(GameState& state, std::string_view argument) {
  AnimationArgs args;
  args.name = Field(argument, 0);
  args.x = ParseLenientInt(Field(argument, 1));
  args.y = ParseLenientInt(Field(argument, 2));
  const std::string_view skip = Field(argument, 3);
  if (!skip.empty()) args.skippable = Evaluate(state, skip);
  return args;
}

// Every trace line carries state.Anim.Name, so PlayAnimation sets that name before its first
// trace.
void TraceAnim(GameState& state, std::string_view action, nlohmann::json fields = {}) {
  if (!state.Services.Trace) return;
  fields["name"] = sjis::ToUtf8Lossy(state.Anim.Name);
  fields["action"] = action;
  TraceEvent(state.Services.Trace, "anim", std::move(fields));
}

// Plays one opened, parsed animation.
class Player {
 public:
  Player(GameState& state, EntryStream& stream, const ParsedAnimation& parsed,
         const AnimationArgs& args)
      : state_(state), stream_(stream), parsed_(parsed), args_(args) {}

  void Run();

 private:
  // Decodes frame i; nullptr (and a trace line once) when it cannot be read or decoded.
  const Bitmap* Decode(int i);
  void Draw(int i, const Bitmap& picture, Bitmap& target, bool atOffset);
  bool DrawFrame(int i, bool atOffset);
  void ShowLastFrame();
  void StartSound();
  void StopSound();

  GameState& state_;
  // The player holds only references. The stream, parsed tables and args must outlive Run, as the
  // caller's locals do in PlayAnimation.
  EntryStream& stream_;
  const ParsedAnimation& parsed_;
  const AnimationArgs& args_;
  JpegDecoder decoder_;
  Bytes data_;  // the frame read last; its memory reused
};

const Bitmap* Player::Decode(int i) {
  const AnimationFrame& f = parsed_.Frames[size_t(i)];
  // Catch-up markers carry no picture of their own, and frames not marked Usable are refused
  // before any read.
  if (!f.Usable || f.Is(AnimationFrameKind::CatchUp)) return nullptr;
  std::string error = "cannot read the frame";
  const Bitmap* picture = nullptr;
  // error keeps its default text when the read fails. Otherwise it is passed to the decoder.
  if (stream_.Read(f.Offset, size_t(f.Size), data_)) picture = decoder_.Decode(data_, &error);
  if (!picture) {
    Trace(state_.Services.Trace, 3,
          "anim " + state_.Anim.Name + ": frame " + std::to_string(i) + ": " + error);
  }
  return picture;
}

void Player::Draw(int i, const Bitmap& picture, Bitmap& target, bool atOffset) {
  const AnimationFrame& f = parsed_.Frames[size_t(i)];
  // Key frames are drawn at the animation's position. Partial frames are drawn at that position
  // plus their own X and Y.
  const int x = args_.x + (atOffset ? f.X : 0);
  const int y = args_.y + (atOffset ? f.Y : 0);
  CopyRect(target, x, y, picture, 0, 0, picture.Width, picture.Height);
}

bool Player::DrawFrame(int i, bool atOffset) {
  const Bitmap* picture = Decode(i);
  if (!picture) return false;
  Draw(i, *picture, ThePlatform().WindowSurface(), atOffset);
  return true;
}

void Player::StartSound() {
  const AnimationHeader& h = parsed_.Header;
  if (parsed_.Sound == AnimationSound::OneShot) {
    Bytes sound;
    if (stream_.Read(h.SoundOffset, parsed_.SoundBytes, sound)) PlayAnimSound(state_, sound);
  } else if (parsed_.Sound == AnimationSound::Streamed) {
    // The streamed music is addressed in the archive file itself: the entry's file offset plus the
    // sound offset inside the entry, narrowed to 32 bits.
    StartAnimMusic(state_, stream_.Path(), uint32_t(stream_.FileOffset() + h.SoundOffset),
                   parsed_.SoundBytes);
  }
}

void Player::StopSound() {
  if (parsed_.Sound == AnimationSound::OneShot) StopAnimSound(state_);
  if (parsed_.Sound == AnimationSound::Streamed) StopAnimMusic(state_);
}

// The picture of the last frame, built from the key frame before it and the partial frames
// after that, on ScreenSurface and the window: it stays when the animation is over.
void Player::ShowLastFrame() {
  const int last = int(parsed_.Frames.size()) - 1;
  // FramesToShow gives the indices that build the last picture. A frame that fails to decode is
  // skipped, leaving what the earlier frames drew.
  for (int i : FramesToShow(parsed_.Frames, last)) {
    const Bitmap* picture = Decode(i);
    if (!picture) continue;
    const bool partial = parsed_.Frames[size_t(i)].Is(AnimationFrameKind::Partial);
    Draw(i, *picture, state_.Layers.ScreenSurface, partial);
    Draw(i, *picture, ThePlatform().WindowSurface(), partial);
  }
  ThePlatform().Present();
}

void Player::Run() {
  Platform& platform = ThePlatform();
  AnimationState& anim = state_.Anim;
  const int32_t period = parsed_.Header.PeriodMs;
  const int count = int(parsed_.Frames.size());
  StartSound();
  state_.EffectBusy = true;
  state_.TransitionRunning = true;
  // Clearing SkipRequest here means only a click made during this animation can skip it.
  state_.SkipRequest = 0;
  anim.Playing = true;
  anim.Frame = 0;
  anim.Dropped = 0;
  TraceAnim(state_, "start",
            {{"frames", count}, {"period", period}, {"x", args_.x}, {"y", args_.y}});
  // All due times are measured from this one tick, so a late frame does not push back the frames
  // after it.
  const uint32_t start = platform.Ticks();
  int f = 0, dropped = 0;
  bool skipped = false;
  while (f < count) {
    anim.Frame = f;
    const AnimationFrame& frame = parsed_.Frames[size_t(f)];
    bool drew = false;
    if (frame.Is(AnimationFrameKind::Key)) {
      drew = DrawFrame(f, false);
    } else if (frame.Is(AnimationFrameKind::Partial)) {
      // A partial frame only patches the previous picture. Right after a drop that picture is
      // stale, so the partial frame is not drawn and waits for a catch-up marker to repair the
      // picture.
      if (dropped == 0) drew = DrawFrame(f, true);
    } else if (frame.Is(AnimationFrameKind::CatchUp) && dropped > 0) {
      // CatchUpFrames is given the number of frames dropped in the last step. Each returned frame
      // is drawn whole, and one success is enough to present.
      for (int i : CatchUpFrames(parsed_.Frames, f, dropped)) drew |= DrawFrame(i, false);
    }
    if (drew) {
      platform.Present();
      TraceAnim(state_, "frame", {{"frame", f}});
    }
    platform.ProcessMessages();

    // Passing the difference through uint32_t keeps elapsed correct when the 32-bit tick counter
    // wraps.
    const int64_t elapsed = int64_t(uint32_t(platform.Ticks() - start));
    // The clock is given how far behind frame f's due time (f x period) the present is. For
    // example, period 100, f = 3 and 450 ms elapsed give 150 ms late.
    const AnimationClockStep step = StepAnimationClock(elapsed - int64_t(f) * period, period);
    if (step.Dropped > 0) {
      anim.Dropped += step.Dropped;
      TraceAnim(state_, "drop", {{"frame", f}, {"dropped", step.Dropped}});
    }
    if (step.SleepMs) platform.Sleep(step.SleepMs);
    // The clamp to count makes a large jump end the loop instead of indexing past the frames.
    f = int(std::min<int64_t>(int64_t(f) + step.Advance, count));
    // dropped holds only this step's drops. It decides whether the next partial frame is drawn and
    // how many frames the next catch-up marker replays.
    dropped = step.Dropped;
    // A click skips only when skippable is non-zero, and it sets AnimationSkipped. A terminate
    // request or a closed window ends the loop either way.
    if (state_.SkipRequest != 0 && args_.skippable != 0) {
      state_.Vars.S(AnimationSkipped) = 1;
      skipped = true;
      break;
    }
    if (platform.TerminateRequested() || state_.WindowClosed) break;
  }
  // f can equal count after the loop, so it is brought back to the last frame index.
  anim.Frame = std::min(f, count - 1);
  if (skipped) TraceAnim(state_, "skipped", {{"frame", anim.Frame}});
  // The last picture is rebuilt whether the loop finished, was skipped or was stopped.
  ShowLastFrame();
  StopSound();
  state_.EffectBusy = false;
  state_.TransitionRunning = false;
  anim.Playing = false;
  TraceAnim(state_, "end", {{"frame", anim.Frame}, {"dropped", anim.Dropped}});
}

}  // namespace

void PlayAnimation(GameState& state, std::string_view argument) {
  const AnimationArgs args = ParseArgs(state, argument);
  const ArchiveIndex& index = state.Archives[Archive::Anim];
  const int entry = FindAnimation(state.Archives, args.name);
  state.Anim.Name = std::string(args.name);
  if (entry < 0) {
    TraceAnim(state, "refused", {{"reason", "no such animation"}});
    return;
  }
  EntryStream stream;
  Bytes head;
  std::optional<uint64_t> tablesEnd;
  // Only the fixed header, or the whole entry if that is shorter, is read first. From it
  // AnimationTablesEnd gives where the tables end, or nothing.
  if (stream.Open(index, entry) &&
      stream.Read(0, size_t(std::min<uint64_t>(stream.Size(), kAnimationHeaderSize)), head))
    tablesEnd = AnimationTablesEnd(head);
  ParsedAnimation parsed;
  if (!tablesEnd) {
    parsed.Error = "cannot read the header";
  } else if (*tablesEnd > stream.Size() || *tablesEnd > kMaxAnimationTables) {
    parsed = ParseAnimation(head, stream.Size());  // refused: only the header was read
  } else if (!stream.Read(0, size_t(*tablesEnd), head)) {
    parsed.Error = "cannot read the tables";
  } else {
    parsed = ParseAnimation(head, stream.Size());
  }
  // Problems are traced even when the animation still plays.
  for (const std::string& problem : parsed.Problems)
    Trace(state.Services.Trace, 3, "anim " + state.Anim.Name + ": " + problem);
  if (!parsed.ok()) {
    TraceAnim(state, "refused", {{"reason", parsed.Error}});
    return;
  }
  Player(state, stream, parsed, args).Run();
}

void RegisterAnimation(EngineTables& tables) {
  RegisterCommand(tables.Commands, "anim", [](GameState& state, std::string_view arg) {
    PlayAnimation(state, arg);
    // The whole animation has played inside the call, and EndStep then ends the script step.
    return CommandResult::EndStep;
  });
}

}  // namespace hotaru
