#include "system/global_data.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/trace.h"
#include "platform/files.h"
#include "shell/game_state.h"
#include "shell/settings_store.h"
#include "system/save_codec.h"
#include "system/save_files.h"

namespace hotaru {
namespace {

constexpr int kGlobalValues = 10;

// The global blocks of the flag area, in the order of the file: E (128 bytes), the picture-seen
// flags (256) and the area after them (256).
GlobalFile FromMemory(const GameState& state) {
  GlobalFile g;
  const auto& flags = state.Vars.Flags;
  std::copy_n(flags.begin() + kFlagBytesE, g.GlobalFlags.size(), g.GlobalFlags.begin());
  std::copy_n(flags.begin() + kFlagBytesSeen, g.GlobalFlags2.size(), g.GlobalFlags2.begin());
  std::copy_n(flags.begin() + kFlagBytesReserved, g.GlobalFlags3.size(), g.GlobalFlags3.begin());
  g.ReadMarks = state.Text.ReadMarks;
  return g;
}

template <size_t N>
void OrInto(uint8_t* memory, const std::array<uint8_t, N>& file) {
  for (size_t i = 0; i < N; ++i) memory[i] |= file[i];
}

// Writes the file unless it already holds exactly these bytes. Returns the size written (or
// already there), 0 when the write failed.
size_t WriteIfChanged(const std::string& path, const Bytes& bytes,
                      const std::optional<Bytes>& current) {
  if (current && *current == bytes) return bytes.size();
  return WriteFileReplacing(path, bytes) ? bytes.size() : 0;
}

}  // namespace

void LoadRecollectionTable(GameState& state) {
  const std::string path = SaveFolderPath(state, "kaiso.dat");
  std::optional<Bytes> bytes = ReadFileBytes(path, kRecollectionFileSize);
  if (!bytes) {
    bytes = Bytes(kRecollectionFileSize, 0);
    WriteFileReplacing(path, *bytes);
  }
  RecollectionFile file;
  DecodeRecollectionFile(*bytes, file);
  state.RecollectionTable = file.Table;
}

void SyncGlobalData(GameState& state) {
  const std::string globalPath = SaveFolderPath(state, "save0.dat");
  // One byte more than the file holds: a longer file is written back at its proper size.
  std::optional<Bytes> stored = ReadFileBytes(globalPath, kGlobalFileSize + 1);
  std::error_code ec;
  if (!stored && !std::filesystem::exists(globalPath, ec)) {
    // A new (or deleted) global file starts the read marks afresh.
    state.Text.ReadMarks.fill(0);
    stored = Bytes(kGlobalFileSize, 0);
    if (!WriteFileReplacing(globalPath, *stored)) stored.reset();
  }
  if (stored) {
    GlobalFile file;  // what a short file does not hold adds nothing
    DecodeGlobalFile(*stored, file);
    auto& flags = state.Vars.Flags;
    OrInto(flags.data() + kFlagBytesE, file.GlobalFlags);
    OrInto(flags.data() + kFlagBytesSeen, file.GlobalFlags2);
    OrInto(flags.data() + kFlagBytesReserved, file.GlobalFlags3);
    OrInto(state.Text.ReadMarks.data(), file.ReadMarks);
  }
  const size_t globalSize = WriteIfChanged(globalPath, EncodeGlobalFile(FromMemory(state)), stored);

  if (SettingsStore* store = state.Services.Store) {
    for (int i = 0; i < kGlobalValues; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "GV%02d", i);
      const int32_t value = state.Vars.Values[size_t(kValueG + i)];
      // Only values that differ are written: each write saves the whole settings file.
      if (store->ReadInteger(kSettingsKey, kSettingsSection, name, ~value) != value)
        store->WriteInteger(kSettingsKey, kSettingsSection, name, value);
    }
  }

  const std::string kaisoPath = SaveFolderPath(state, "kaiso.dat");
  RecollectionFile kaiso;
  kaiso.Table = state.RecollectionTable;
  const size_t kaisoSize = WriteIfChanged(kaisoPath, EncodeRecollectionFile(kaiso),
                                          ReadFileBytes(kaisoPath, kRecollectionFileSize + 1));
  TraceEvent(state.Services.Trace, "global",
             {{"action", "sync"}, {"save0", globalSize}, {"kaiso", kaisoSize}});
}

}  // namespace hotaru
