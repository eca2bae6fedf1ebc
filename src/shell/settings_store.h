// The per-user settings store: named integer and string values grouped by key path and section,
// kept in the INI file "registry.ini" of a configuration folder, one INI section per key path
// and section ("[Software\ORLE\QARVS]"). Value names (and sections) are compared without regard
// to letter case. Strings are Shift-JIS at this interface and UTF-8 in the file; integers are
// written in decimal.
//
// Every write saves the whole file at once (a temporary file in the same folder, then a rename),
// so the file is never half written. Reads and writes pick up changes another store object or
// process made to the file since. A missing or unreadable value yields its default; a file that
// cannot be written loses the change silently.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace hotaru {

struct GameState;

// Where the game's own settings live.
inline constexpr const char* kSettingsKey = "Software\\ORLE";
inline constexpr const char* kSettingsSection = "QARVS";
// The value of another title that the game-clear command counts up.
inline constexpr const char* kOtherTitleKey = "Software\\Umbrane";
inline constexpr const char* kOtherTitleSection = "tovi";

inline constexpr const char* kSettingsFileName = "registry.ini";

class SettingsStore {
 public:
  // The folder is created at the first write when it does not exist.
  explicit SettingsStore(std::string configDir);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int32_t ReadInteger(std::string_view keyPath, std::string_view section, std::string_view name,
                      int32_t defaultValue);
  // Shift-JIS in and out.
  std::string ReadString(std::string_view keyPath, std::string_view section, std::string_view name,
                         std::string_view defaultValue);
  void WriteInteger(std::string_view keyPath, std::string_view section, std::string_view name,
                    int32_t value);
  void WriteString(std::string_view keyPath, std::string_view section, std::string_view name,
                   std::string_view value);

  const std::string& FilePath() const { return path_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

// Window size around the 800 x 624 client area; the default position centres it.
constexpr int kWindowOuterWidth = 808;
constexpr int kWindowOuterHeight = 656;

// Reads every start-up setting, in the order the game has always read them, into state.Settings,
// and the ten global values "GV00".."GV09" into the G values.
void LoadSettings(GameState& state, SettingsStore& store, int desktopWidth, int desktopHeight);

// The installation settings read when the main window is made: "CDDir", "GameDir" (default: the
// current folder and a path separator) and "CDDA_DRV" (default: the first two characters of
// "CDDir"). `currentDir` is a file-system path (UTF-8).
void ReadInstallSettings(GameState& state, SettingsStore& store, const std::string& currentDir);

}  // namespace hotaru
