// The settings of the game as read from the settings store at start-up (and after the settings
// dialog). Plain values; SettingsStore (settings_store.h) reads and writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hotaru {

struct SettingValues {
  int32_t Left = 0;  // window position; default: centred on the desktop
  int32_t Top = 0;
  int32_t BGM = 0;    // 0 music on, 1 off
  int32_t Wave = 0;   // 0 sounds on, 1 every effect and voice off
  int32_t Delay = 0;  // 0 character by character, 1 fast
  int32_t GMode = 0;  // 0 normal pictures, 1 fast (every transition is a cut)
  int32_t SMode = 0;  // 0 window, 1 full screen, 2 borderless at the top-left corner
  int32_t Clear = 0;  // games completed
  int32_t Seen = 1;   // skipping stops at unread text
  int32_t SkipMode = 0;
  int32_t BreakonSelect = 1;
  int32_t OnMemoryMode = 1;
  std::string FontName = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";  // "ＭＳ 明朝" in Shift-JIS
  int32_t DirectSoundGlobal = 0;
  std::array<int32_t, 4> SE = {1, 1, 1, 1};
  int32_t Vol1 = 0;  // voices, hundredths of a decibel
  int32_t Vol2 = 0;  // effects
  int32_t Vol3 = -700;  // music
  int32_t FONTAA = 1;
  int32_t FONTBOLD = 0;
  std::string PlayerName = "vu";  // Shift-JIS
  std::string CDDir = "NULL";
  std::string GameDir;
  std::string CdAudioDrive;
};

}  // namespace hotaru
