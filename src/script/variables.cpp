/*
 * Maps each flag space to its byte range in the shared flag area and reads, sets or clears single
 * bits there, checking every number against the space's flag count first. Values are read and
 * written by flat index behind a similar bounds check. The two change hooks apply S000 to the tool
 * bar and S026 to auto mode.
 */
#include "script/variables.h"

#include <algorithm>

#include "shell/game_state.h"
#include "system/toolbar.h"
#include "text/message_window.h"

namespace hotaru {
namespace {

int FlagAreaStart(FlagSpace space) {
  switch (space) {
    case FlagSpace::E: return kFlagBytesE;
    case FlagSpace::F: return kFlagBytesF;
    case FlagSpace::T: return kFlagBytesT;
    case FlagSpace::Seen: return kFlagBytesSeen;
  }
  return 0;
}

// The bytes a space occupies in the flag area.
int FlagAreaSize(FlagSpace space) {
  // E and F take 128 bytes and T takes 1250, exactly their flag counts divided by 8. Picture-seen
  // has 256 bytes for 2000 flags (250 bytes), so clearing it also zeroes its six spare bytes.
  switch (space) {
    case FlagSpace::E:
      return kFlagBytesSeen - kFlagBytesE;
    case FlagSpace::Seen:
      return kFlagBytesReserved - kFlagBytesSeen;
    case FlagSpace::T:
      return kFlagBytesF - kFlagBytesT;
    case FlagSpace::F:
      return kFlagAreaSize - kFlagBytesF;
  }
  return 0;
}

// Because the check uses the flag count, T 9999 lands in byte 640 + 1249 = 1889, the last T byte,
// and T 10000 can never reach the F area.
bool ValidFlag(FlagSpace space, int number) { return number >= 0 && number < FlagCount(space); }

}  // namespace

int FlagCount(FlagSpace space) {
  switch (space) {
    case FlagSpace::E:
    case FlagSpace::F: return 1024;
    case FlagSpace::T: return 10000;
    case FlagSpace::Seen: return 2000;
  }
  return 0;
}

void SetFlag(GameState& state, FlagSpace space, int number) {
  if (!ValidFlag(space, number)) return;
  state.Vars.Flags[size_t(FlagAreaStart(space) + number / 8)] |= uint8_t(1u << (number % 8));
}

void ClearFlag(GameState& state, FlagSpace space, int number) {
  if (!ValidFlag(space, number)) return;
  state.Vars.Flags[size_t(FlagAreaStart(space) + number / 8)] &= uint8_t(~(1u << (number % 8)));
}

void ClearFlagSpace(GameState& state, FlagSpace space) {
  const auto first = state.Vars.Flags.begin() + FlagAreaStart(space);
  std::fill(first, first + FlagAreaSize(space), 0);
}

void ClearStoryFlagsAndValues(GameState& state) {
  ClearFlagSpace(state, FlagSpace::F);
  std::fill(state.Vars.Values.begin() + kValueV, state.Vars.Values.begin() + kValueP, 0);
}

bool TestFlag(const GameState& state, FlagSpace space, int number) {
  if (!ValidFlag(space, number)) return false;
  return (state.Vars.Flags[size_t(FlagAreaStart(space) + number / 8)] >> (number % 8)) & 1;
}

bool ValidValueIndex(int index) { return index >= 0 && index < kValueCount; }

int32_t Value(const GameState& state, int index) {
  // 0 is also a real stored value, so a caller that must tell the two cases apart checks
  // ValidValueIndex.
  return ValidValueIndex(index) ? state.Vars.Values[size_t(index)] : 0;
}

bool SetValue(GameState& state, int index, int32_t value) {
  if (!ValidValueIndex(index)) return false;
  state.Vars.Values[size_t(index)] = value;
  return true;
}

void OnSaveEnableChanged(GameState& state) { UpdateToolbar(state); }

void OnAutoLevelValueChanged(GameState& state) {
  int32_t& value = state.Vars.S(AutoLevelValue);
  // The clamp writes back into the store, so S026 itself changes: 15 becomes 10 and -3 becomes 0.
  // If the result already equals AutoLevel, nothing is redrawn.
  value = std::clamp(value, 0, 10);
  if (value == state.AutoLevel) return;
  state.AutoLevel = value;
  state.SaveCaptionBlue = value != 0;  // the tool bar follows on its next refresh
  state.ButtonStates[kButtonAuto - 1] = value != 0 ? kButtonLit : kButtonNormal;
  DrawAutoIndicator(state, 2);
  DrawButtons(state, 1);
}

}  // namespace hotaru
