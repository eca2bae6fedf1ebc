#include "text/backlog.h"

#include <algorithm>
#include <cstring>

#include "common/sjis.h"
#include "shell/game_state.h"

namespace hotaru {

namespace {

constexpr int kLineBytes = kBacklogLineSize - 1;  // the last byte of a slot is its NUL

// Keeps the write position inside the current slot, whatever a loaded save file held.
int LineStart(const TextState& text) {
  return kBacklogLineSize * text.BacklogCount;
}

}  // namespace

void AppendBacklog(GameState& state, uint8_t byte) {
  TextState& text = state.Text;
  if (text.BacklogCount < 0 || text.BacklogCount > kBacklogLines) text.BacklogCount = 0;
  const int start = LineStart(text);
  if (text.BacklogWritePos < start || text.BacklogWritePos > start + kLineBytes)
    text.BacklogWritePos =
        start + int(std::strlen(reinterpret_cast<const char*>(&text.Backlog[size_t(start)])));
  if (text.BacklogWritePos >= start + kLineBytes) return;
  // A character that begins in the last free byte would be cut in half: the line is full.
  if (text.BacklogWritePos == start + kLineBytes - 1 && sjis::IsLeadByte(byte)) {
    int pos = start;
    while (pos < text.BacklogWritePos) pos += sjis::IsLeadByte(text.Backlog[size_t(pos)]) ? 2 : 1;
    if (pos == text.BacklogWritePos) {
      text.BacklogWritePos = start + kLineBytes;
      return;
    }
  }
  text.Backlog[size_t(text.BacklogWritePos++)] = byte;
  text.Backlog[size_t(text.BacklogWritePos)] = 0;
}

void CloseBacklogLine(GameState& state) {
  TextState& text = state.Text;
  if (text.BacklogCount < 0 || text.BacklogCount > kBacklogLines) text.BacklogCount = 0;
  const int start = LineStart(text);
  const int end = std::clamp(text.BacklogWritePos, start, start + kLineBytes);
  std::memset(&text.Backlog[size_t(end)], 0, size_t(start + kBacklogLineSize - end));
  if (text.BacklogCount < kBacklogLines) {
    ++text.BacklogCount;
  } else {
    std::memmove(text.Backlog.data(), text.Backlog.data() + kBacklogLineSize,
                 size_t(kBacklogLines) * kBacklogLineSize);
  }
  text.BacklogWritePos = LineStart(text);
  std::memset(&text.Backlog[size_t(text.BacklogWritePos)], 0, kBacklogLineSize);
}

std::string_view BacklogLine(const GameState& state, int i) {
  const TextState& text = state.Text;
  if (i < 0 || i > kBacklogLines) return {};
  const char* line = reinterpret_cast<const char*>(&text.Backlog[size_t(i) * kBacklogLineSize]);
  return std::string_view(line, strnlen(line, kBacklogLineSize - 1));
}

}  // namespace hotaru
