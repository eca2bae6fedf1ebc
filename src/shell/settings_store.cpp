#include "shell/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

// Values are kept as UTF-8 bytes; SimpleIni needs no character conversion of its own. The
// templates are instantiated here, the only user of the header.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "common/sjis.h"
#include "platform/files.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

// What identifies one version of the file: a rename makes a new inode, so a rewrite within the
// same second is still noticed.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  FileStamp stamp;
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

std::string SectionName(std::string_view keyPath, std::string_view section) {
  std::string name(keyPath);
  name += '\\';
  name += section;
  return name;
}

// Values are held in memory as the file holds them. A value that the INI reader would change
// (spaces at either end trimmed, a "<<<" taken as the start of several lines) or whose own quotes
// would be taken away is written inside one pair of double quotes, which reading removes.
std::string QuoteIfNeeded(std::string value) {
  if (value.empty()) return value;
  auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  if (isSpace(value.front()) || isSpace(value.back()) || value.front() == '"' ||
      value.starts_with("<<<"))
    return '"' + value + '"';
  return value;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

std::optional<int32_t> ParseDecimal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

struct SettingsStore::Impl {
  CSimpleIniA ini{/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/true};
  FileStamp stamp;

  Impl() {
    ini.SetQuotes(false);  // quoting is done here, so that memory always holds the file's form
    ini.SetSpaces(false);
  }

  // Loads the file again when it changed since we last saw it.
  void Refresh(const std::string& path) {
    FileStamp now = StampOf(path);
    if (now == stamp) return;
    ini.Reset();
    if (now.exists) ini.LoadFile(path.c_str());
    stamp = now;
  }

  void Save(const std::string& configDir, const std::string& path) {
    std::string text;
    if (ini.Save(text) < 0) return;
    std::error_code ec;
    std::filesystem::create_directories(configDir, ec);
    ReplacingFileWriter writer(path);
    if (!writer.Ok()) return;
    if (!writer.Commit(ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
      stamp = FileStamp{};  // unknown: load the file again at the next access
      return;
    }
    stamp = StampOf(path);
  }
};

SettingsStore::SettingsStore(std::string configDir)
    : impl_(std::make_unique<Impl>()),
      path_((std::filesystem::path(configDir) / kSettingsFileName).string()) {}

SettingsStore::~SettingsStore() = default;

int32_t SettingsStore::ReadInteger(std::string_view keyPath, std::string_view section,
                                   std::string_view name, int32_t defaultValue) {
  impl_->Refresh(path_);
  const char* text = impl_->ini.GetValue(SectionName(keyPath, section).c_str(),
                                         std::string(name).c_str(), nullptr);
  if (!text) return defaultValue;
  return ParseDecimal(Unquote(text)).value_or(defaultValue);
}

std::string SettingsStore::ReadString(std::string_view keyPath, std::string_view section,
                                      std::string_view name, std::string_view defaultValue) {
  impl_->Refresh(path_);
  const char* text = impl_->ini.GetValue(SectionName(keyPath, section).c_str(),
                                         std::string(name).c_str(), nullptr);
  if (!text) return std::string(defaultValue);
  const std::string_view value = Unquote(text);
  if (auto sjisText = sjis::FromUtf8(value)) return *sjisText;
  return sjis::FromUtf8Lossy(value);
}

void SettingsStore::WriteInteger(std::string_view keyPath, std::string_view section,
                                 std::string_view name, int32_t value) {
  impl_->Refresh(path_);
  impl_->ini.SetValue(SectionName(keyPath, section).c_str(), std::string(name).c_str(),
                      std::to_string(value).c_str());
  impl_->Save(std::filesystem::path(path_).parent_path().string(), path_);
}

void SettingsStore::WriteString(std::string_view keyPath, std::string_view section,
                                std::string_view name, std::string_view value) {
  impl_->Refresh(path_);
  // Cut at a NUL, as the stored string would be.
  value = value.substr(0, value.find('\0'));
  const std::string text = QuoteIfNeeded(sjis::ToUtf8Lossy(value));
  impl_->ini.SetValue(SectionName(keyPath, section).c_str(), std::string(name).c_str(),
                      text.c_str());
  impl_->Save(std::filesystem::path(path_).parent_path().string(), path_);
}

void LoadSettings(GameState& state, SettingsStore& store, int desktopWidth, int desktopHeight) {
  SettingValues& s = state.Settings;
  auto readInt = [&](const char* name, int32_t def) {
    return store.ReadInteger(kSettingsKey, kSettingsSection, name, def);
  };
  s.Left = readInt("Left", (desktopWidth - kWindowOuterWidth) / 2);
  s.Top = readInt("Top", (desktopHeight - kWindowOuterHeight) / 2);
  s.BGM = readInt("BGM", 0);
  s.Wave = readInt("Wave", 0);
  s.Delay = readInt("Delay", 0);
  s.GMode = readInt("GMode", 0);
  s.SMode = readInt("SMode", 0);
  s.Clear = readInt("Clear", 0);
  s.Seen = readInt("Seen", 1);
  s.SkipMode = readInt("SkipMode", 0);
  s.BreakonSelect = readInt("BreakonSelect", 1);
  s.OnMemoryMode = readInt("OnMemoryMode", 1);
  s.FontName = store.ReadString(kSettingsKey, kSettingsSection, "FontName",
                                "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9");  // "ＭＳ 明朝"
  s.DirectSoundGlobal = readInt("DirectSoundGlobal", 0);
  for (int i = 0; i < 4; ++i) s.SE[size_t(i)] = readInt(("SE" + std::to_string(i)).c_str(), 1);
  s.Vol1 = readInt("Vol1", 0);
  s.Vol2 = readInt("Vol2", 0);
  s.Vol3 = readInt("Vol3", -700);
  s.FONTAA = readInt("FONTAA", 1);
  s.FONTBOLD = readInt("FONTBOLD", 0);
  s.PlayerName = store.ReadString(kSettingsKey, kSettingsSection, "PlayerName", "vu");
  for (int i = 0; i < 10; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "GV%02d", i);
    state.Vars.Values[size_t(kValueG + i)] = readInt(name, 0);
  }
  // A desktop too narrow for the window: borderless at the top-left corner instead.
  if (s.SMode == 0 && desktopWidth <= 600) s.SMode = 2;
}

void ReadInstallSettings(GameState& state, SettingsStore& store, const std::string& currentDir) {
  SettingValues& s = state.Settings;
  std::string here = sjis::FromUtf8Lossy(currentDir);
  if (here.empty() || here.back() != '/') here += '/';
  s.CDDir = store.ReadString(kSettingsKey, kSettingsSection, "CDDir", "NULL");
  s.GameDir = store.ReadString(kSettingsKey, kSettingsSection, "GameDir", here);
  s.CdAudioDrive = store.ReadString(kSettingsKey, kSettingsSection, "CDDA_DRV", "");
  if (s.CdAudioDrive.empty()) s.CdAudioDrive = s.CDDir.substr(0, 2);
}

}  // namespace hotaru
