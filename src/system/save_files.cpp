/*
 * Works out where the save folder is and handles the numbered slot files in its "save" subfolder.
 * ChooseSaveDir decides from values it is given, and ResolveSaveDir supplies them from a
 * write-access check and the environment. Every slot path is built by SlotPath through
 * InSlotFolder. The delete, move, swap and copy operations ignore failures and trace only the
 * steps whose calls succeeded.
 */
#include "system/save_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/trace.h"
#include "platform/files.h"
#include "shell/game_state.h"
#include "system/save_codec.h"

namespace hotaru {
namespace {

namespace fs = std::filesystem;

// On a case-sensitive file system the swap's temporary file stays in the same "save" folder
// (the original named it "SAVE\$$TEMP$$$.DAT" beside "save\save%02d.dat").
constexpr const char* kSwapTemp = "$$TEMP$$$.DAT";

// An empty SaveDir means the current folder: SaveDir "/g" with "save03.dat" gives
// "/g/save/save03.dat", and "" gives "./save/save03.dat".
std::string InSlotFolder(const GameState& state, const std::string& name) {
  return (fs::path(state.SaveDir.empty() ? "." : state.SaveDir) / "save" / name).string();
}

}  // namespace

std::string ChooseSaveDir(const std::string& gameDir, const std::string& option,
                          bool gameDirWritable, const std::string& xdgDataHome,
                          const std::string& home) {
  if (!option.empty()) return option;
  if (gameDirWritable) return gameDir;
  const fs::path dataHome =
      !xdgDataHome.empty() ? fs::path(xdgDataHome) : fs::path(home) / ".local" / "share";
  // The folder name comes from the normalised path, so "/opt/x" and "/opt/x/" both give "x"; "/"
  // has no name and falls to "game".
  fs::path game = fs::path(gameDir).lexically_normal();
  if (!game.has_filename()) game = game.parent_path();  // "dir/" names the folder "dir"
  std::string name = game.filename().string();
  if (name.empty() || name == "." || name == "..") name = "game";
  return (dataHome / "hotaru" / name).string();
}

std::string ResolveSaveDir(const std::string& gameDir, const std::string& option) {
  if (!option.empty()) return option;
  const std::string game = gameDir.empty() ? "." : gameDir;
  // Returns gameDir unchanged even when it is empty, which the path builders treat as ".".
  if (::access(game.c_str(), W_OK) == 0) return gameDir;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::error_code ec;
  // The path is made absolute so that "." yields the real folder name; on failure the path is
  // empty and the name becomes "game".
  const std::string dir = ChooseSaveDir(fs::absolute(game, ec).string(), option, false,
                                        xdg ? xdg : "", home ? home : ".");
  // Creation errors are ignored, and the chosen path is returned either way.
  fs::create_directories(dir, ec);
  return dir;
}

std::string SaveFolderPath(const GameState& state, const char* name) {
  return (fs::path(state.SaveDir.empty() ? "." : state.SaveDir) / name).string();
}

std::string SlotPath(const GameState& state, int slot) {
  char name[16];
  // The slot gets at least two digits: 7 gives "save07.dat" and 40 gives "save40.dat", well within
  // the 16-byte buffer.
  std::snprintf(name, sizeof name, "save%02d.dat", slot);
  return InSlotFolder(state, name);
}

bool SlotExists(const GameState& state, int slot) {
  std::error_code ec;
  return fs::is_regular_file(SlotPath(state, slot), ec);
}

void MakeSlotFolder(const GameState& state) {
  std::error_code ec;
  // Slot 1's path is used only for its parent, the "save" folder shared by every slot.
  fs::create_directories(fs::path(SlotPath(state, 1)).parent_path(), ec);
}

std::optional<Bytes> ReadSlot(const GameState& state, int slot) {
  // At most kSaveFileSize bytes are read; a longer file is not an error here.
  return ReadFileBytes(SlotPath(state, slot), kSaveFileSize);
}

void TraceSlot(GameState& state, const char* action, int slot, int to) {
  if (!state.Services.Trace) return;
  nlohmann::json fields = {{"action", action}, {"slot", slot}};
  if (to != 0) fields["to"] = to;
  TraceEvent(state.Services.Trace, "save", std::move(fields));
}

void DeleteSlot(GameState& state, int slot, bool traced) {
  if (std::remove(SlotPath(state, slot).c_str()) == 0 && traced) TraceSlot(state, "delete", slot);
}

void MoveSlot(GameState& state, int from, int to, bool traced) {
  if (std::rename(SlotPath(state, from).c_str(), SlotPath(state, to).c_str()) == 0 && traced)
    TraceSlot(state, "move", from, to);
}

void SwapSlots(GameState& state, int a, int b) {
  const std::string pa = SlotPath(state, a), pb = SlotPath(state, b);
  // The temporary name sits in the same "save" folder, so each of the three renames stays within
  // one folder.
  const std::string temp = InSlotFolder(state, kSwapTemp);
  // If this first rename fails, nothing has moved yet.
  if (std::rename(pa.c_str(), temp.c_str()) != 0) return;
  if (std::rename(pb.c_str(), pa.c_str()) != 0) {
    // Puts a's file back under its own name, so a failed second step leaves both slots as they
    // were.
    std::rename(temp.c_str(), pa.c_str());
    return;
  }
  std::rename(temp.c_str(), pb.c_str());
  TraceSlot(state, "swap", a, b);
}

void CopySlot(GameState& state, int from, int to) {
  const std::optional<Bytes> bytes = ReadSlot(state, from);
  // Traced only when both the read and the replacing write succeed.
  if (bytes && WriteFileReplacing(SlotPath(state, to), *bytes)) TraceSlot(state, "copy", from, to);
}

}  // namespace hotaru
