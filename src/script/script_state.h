// Script memory and executor state: the buffers and registers the script engine owns in
// GameState. Positions are byte offsets into ScriptBuffer; save files store them, which is why
// the buffers are fixed arrays of the original size.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hotaru {

constexpr int32_t kScriptBufferSize = 262144;
constexpr int kLineBufferSize = 256;
constexpr int kCallStackSlots = 9;
constexpr int kScriptNameSize = 30;  // bytes of a stored script name, NUL included

struct CallSlot {
  std::string Name;  // at most 29 bytes
  int32_t Position = 0;
};

struct ScriptState {
  std::array<uint8_t, kScriptBufferSize> ScriptBuffer{};
  int32_t ScriptLength = 0;
  int32_t ScriptPos = 0;
  int32_t LineStart = 0;
  std::string CurrentScriptName;  // at most 29 bytes
  std::string StartScriptName;    // the script asked for at start or on return to the title
  bool NeedNextLine = false;
  bool ScriptRunning = false;

  // Text typed ahead of the rest of the line (a substituted name or number).
  std::string PendingText;
  size_t PendingPos = 0;

  std::array<CallSlot, kCallStackSlots> CallStack{};
  int32_t CallDepth = 0;

  std::array<uint8_t, kScriptBufferSize> AuxScriptBuffer{};
  int32_t AuxScriptLength = 0;
  int32_t AuxScriptPos = 0;

  // Executor registers.
  std::array<uint8_t, kLineBufferSize> LineBuffer{};
  int32_t LinePos = 0;
  int32_t CharDelay = 1;
  bool PageFastForward = false;
};

}  // namespace hotaru
