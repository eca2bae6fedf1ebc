/*
 * Tests SettingsStore, which keeps integer and string values by key, section and name in one UTF-8
 * text file in a given folder. Shift-JIS strings are stored as UTF-8 and read back as Shift-JIS.
 * Names match in any case, a missing value gives the caller's default without creating the file,
 * and each store sees what another store wrote to the same file. LoadSettings and
 * ReadInstallSettings are tested on how they fill GameState's settings from a store, with defaults
 * where nothing is stored.
 */
#include "shell/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "shell/game_state.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

using test::ReadFile;
using test::TempDir;

const std::string kMsMincho = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";  // "ＭＳ 明朝" in Shift-JIS

class SettingsStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  SettingsStore store{dir.path().string()};

  // Reads an integer from the main section. The -1 default makes a rejected or missing value
  // visible.
  int32_t Int(const char* name, int32_t def = -1) {
    return store.ReadInteger(kSettingsKey, kSettingsSection, name, def);
  }
  std::string Text() { return ReadFile(dir / kSettingsFileName); }
};

// Reading alone never creates the file.
TEST_F(SettingsStoreTest, MissingValuesGiveTheirDefaultsAndWriteNothing) {
  EXPECT_EQ(Int("Vol3", -700), -700);
  EXPECT_EQ(store.ReadString(kSettingsKey, kSettingsSection, "FontName", "x"), "x");
  EXPECT_FALSE(std::filesystem::exists(dir / kSettingsFileName));
}

// A write whose name differs only in case replaces the stored value instead of adding one.
TEST_F(SettingsStoreTest, NamesAreComparedWithoutRegardToCase) {
  store.WriteInteger(kSettingsKey, kSettingsSection, "FONTBold", 1);
  EXPECT_EQ(Int("FONTBOLD", 0), 1);
  EXPECT_EQ(Int("fontbold", 0), 1);
  store.WriteInteger(kSettingsKey, kSettingsSection, "fontBOLD", 0);
  EXPECT_EQ(Int("FONTBOLD", 1), 0);
  // One value, not two.
  auto text = Text();
  // The first and last occurrences coincide only when the name appears once in the file.
  EXPECT_EQ(text.find("ONTB"), text.rfind("ONTB")) << text;
}

// Matching without case also holds for a new store reading the file written by another.
TEST_F(SettingsStoreTest, FONTBoldWrittenIsReadAsFONTBOLDAfterARestart) {
  store.WriteInteger(kSettingsKey, kSettingsSection, "FONTBold", 1);
  SettingsStore next(dir.path().string());
  EXPECT_EQ(next.ReadInteger(kSettingsKey, kSettingsSection, "FONTBOLD", 0), 1);
}

// The file holds the UTF-8 form, and a fresh store reads the same Shift-JIS bytes back under the
// name in another case.
TEST_F(SettingsStoreTest, ShiftJisRoundTripsThroughAUtf8File) {
  store.WriteString(kSettingsKey, kSettingsSection, "FontName", kMsMincho);
  EXPECT_NE(Text().find("FontName=ＭＳ 明朝"), std::string::npos) << Text();
  SettingsStore next(dir.path().string());
  EXPECT_EQ(next.ReadString(kSettingsKey, kSettingsSection, "FONTNAME", ""), kMsMincho);
}

// Leading and trailing blanks and tabs come back unchanged, and so do quotes, '=', ';',
// backslashes, line breaks and a '<<<' prefix. That holds from the writing store and from a fresh
// one reading the file. An empty string is a stored value, not taken for a missing one.
TEST_F(SettingsStoreTest, StringsKeepTheirEdgesAndEmptyIsNotMissing) {
  struct Case {
    const char* name;
    std::string value;
  } cases[] = {{"Spaces", "  two  "}, {"Empty", ""},    {"Path", "C:\\Game\\"}, {"Eq", "a=b;c"},
               {"Quoted", "\"q\""},   {"Quote", "\""},  {"Lines", "one\ntwo"},  {"Tag", "<<<X"},
               {"Ends", "\"a b"},     {"Tabs", "\tx\t"}};
  for (const auto& c : cases) store.WriteString(kSettingsKey, kSettingsSection, c.name, c.value);
  for (const auto& c : cases) {
    EXPECT_EQ(store.ReadString(kSettingsKey, kSettingsSection, c.name, "default"), c.value)
        << c.name;
  }
  SettingsStore next(dir.path().string());
  for (const auto& c : cases) {
    EXPECT_EQ(next.ReadString(kSettingsKey, kSettingsSection, c.name, "default"), c.value)
        << c.name;
  }
}

// Integers are written in decimal. On reading, surrounding blanks and a '+' sign are accepted and
// one pair of quotes is removed. Trailing letters, an empty value, or a number too large for int32
// give the default.
TEST_F(SettingsStoreTest, IntegersAreDecimalAndBadTextGivesTheDefault) {
  store.WriteInteger(kSettingsKey, kSettingsSection, "Vol1", -3000);
  EXPECT_NE(Text().find("Vol1=-3000"), std::string::npos) << Text();
  EXPECT_EQ(Int("Vol1"), -3000);
  // Entries are written by hand under the main section's header and read back through the existing
  // store.
  test::WriteFile(dir / kSettingsFileName,
                  "[Software\\ORLE\\QARVS]\nA=12x\nB=\nC= 42 \nD=99999999999\nE=+7\nF=\"5\"\n");
  EXPECT_EQ(Int("A"), -1);
  EXPECT_EQ(Int("B"), -1);
  EXPECT_EQ(Int("C"), 42);
  EXPECT_EQ(Int("D"), -1);
  EXPECT_EQ(Int("E"), 7);
  EXPECT_EQ(Int("F"), 5);  // quoted by hand
}

// The same name under two keys holds two values, and each key gets its own bracketed header in the
// file.
TEST_F(SettingsStoreTest, SectionsAreKeptApart) {
  store.WriteInteger(kSettingsKey, kSettingsSection, "Clear", 3);
  store.WriteInteger(kOtherTitleKey, kOtherTitleSection, "Clear", 9);
  EXPECT_EQ(Int("Clear"), 3);
  EXPECT_EQ(store.ReadInteger(kOtherTitleKey, kOtherTitleSection, "Clear", 0), 9);
  EXPECT_NE(Text().find("[Software\\ORLE\\QARVS]"), std::string::npos) << Text();
  EXPECT_NE(Text().find("[Software\\Umbrane\\tovi]"), std::string::npos) << Text();
}

// Repeated writes leave only the settings file in the folder, with no extra files beside it.
TEST_F(SettingsStoreTest, WritesLeaveOnlyTheFileBehind) {
  for (int i = 0; i < 5; ++i) store.WriteInteger(kSettingsKey, kSettingsSection, "Seen", i);
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{kSettingsFileName});
}

// Each store reads the file's current contents, and a write keeps values another store wrote
// there. So 'Wave', written by other, survives the first store's later write.
TEST_F(SettingsStoreTest, ChangesOfAnotherStoreAreSeen) {
  SettingsStore other(dir.path().string());
  store.WriteInteger(kSettingsKey, kSettingsSection, "BGM", 1);
  EXPECT_EQ(other.ReadInteger(kSettingsKey, kSettingsSection, "BGM", 0), 1);
  other.WriteInteger(kSettingsKey, kSettingsSection, "Wave", 1);
  // The first store's next write keeps the other's value.
  store.WriteInteger(kSettingsKey, kSettingsSection, "Delay", 1);
  SettingsStore third(dir.path().string());
  EXPECT_EQ(third.ReadInteger(kSettingsKey, kSettingsSection, "Wave", 0), 1);
  EXPECT_EQ(third.ReadInteger(kSettingsKey, kSettingsSection, "BGM", 0), 1);
}

// The folder cannot be created because a plain file stands in its path. The write then fails
// without error, the value stays readable from memory, and the existing file and folder are left
// as they were.
TEST(SettingsStore, AnUnwritableFolderLosesTheChangeSilently) {
  TempDir dir;
  test::WriteFile(dir / "file", "not a folder");
  const std::string configDir = dir / "file/config";  // can never be made
  SettingsStore store(configDir);
  store.WriteInteger(kSettingsKey, kSettingsSection, "BGM", 1);
  EXPECT_EQ(store.ReadInteger(kSettingsKey, kSettingsSection, "BGM", 0), 1);  // kept in memory
  EXPECT_EQ(ReadFile(dir / "file"), "not a folder");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// The store starts empty, so LoadSettings falls back to its defaults.
class LoadSettingsTest : public ::testing::Test {
 protected:
  TempDir dir;
  SettingsStore store{dir.path().string()};
  std::unique_ptr<GameState> state = std::make_unique<GameState>();
};

// The window position centres an 808 by 656 window on the desktop: (1920 - 808) / 2 = 556 and
// (1080 - 656) / 2 = 212. The other fields take their defaults. Vol3 and FontName are preset to
// other values, so a field that is not written would show.
TEST_F(LoadSettingsTest, FreshInstallationDefaults) {
  state->Settings.Vol3 = 5;  // every field is really read
  state->Settings.FontName = "?";
  LoadSettings(*state, store, 1920, 1080);
  const SettingValues& s = state->Settings;
  EXPECT_EQ(s.Left, (1920 - 808) / 2);
  EXPECT_EQ(s.Top, (1080 - 656) / 2);
  EXPECT_EQ(s.SMode, 0);  // windowed
  EXPECT_EQ(s.Delay, 0);  // character by character
  EXPECT_EQ(s.Seen, 1);
  EXPECT_EQ(s.BreakonSelect, 1);
  EXPECT_EQ(s.FONTAA, 1);
  EXPECT_EQ(s.FONTBOLD, 0);
  EXPECT_EQ(s.FontName, kMsMincho);
  EXPECT_EQ(s.Vol3, -700);
  EXPECT_EQ(s.Vol1, 0);
  EXPECT_EQ(s.OnMemoryMode, 1);
  EXPECT_EQ(s.SE, (std::array<int32_t, 4>{1, 1, 1, 1}));
  EXPECT_EQ(s.PlayerName, "vu");
  EXPECT_EQ(s.Clear, 0);
}

// Integer division rounds toward zero: (801 - 808) / 2 = -3 and (600 - 656) / 2 = -28.
TEST_F(LoadSettingsTest, CentringRoundsTowardZero) {
  LoadSettings(*state, store, 801, 600);
  EXPECT_EQ(state->Settings.Left, -3);  // (801 - 808) / 2 = -3.5
  EXPECT_EQ(state->Settings.Top, -28);
}

// Up to 600 wide, a missing or 0 stored SMode becomes 2, while a stored 1 is kept. From 601 wide a
// missing value gives 0, and a stored 2 is kept.
TEST_F(LoadSettingsTest, NarrowDesktopStartsBorderless) {
  struct Case {
    int width;
    int stored;  // -1: no value
    int expected;
  } cases[] = {{600, -1, 2}, {600, 0, 2}, {600, 1, 1}, {601, -1, 0}, {1024, 2, 2}, {320, -1, 2}};
  for (const auto& c : cases) {
    // Each case gets a fresh folder, so a value stored for one case cannot leak into the next.
    TempDir d;
    SettingsStore st(d.path().string());
    if (c.stored >= 0) st.WriteInteger(kSettingsKey, kSettingsSection, "SMode", c.stored);
    LoadSettings(*state, st, c.width, 480);
    EXPECT_EQ(state->Settings.SMode, c.expected) << c.width << " " << c.stored;
  }
}

// Stored values override the defaults, and names match in any case ('gv09'). GV00 to GV09 fill the
// G values starting at kValueG, and GV01 was not written, so it reads 0.
TEST_F(LoadSettingsTest, StoredValuesAndGlobalValuesAreRead) {
  store.WriteInteger(kSettingsKey, kSettingsSection, "Left", 12);
  store.WriteInteger(kSettingsKey, kSettingsSection, "FONTBold", 1);
  store.WriteInteger(kSettingsKey, kSettingsSection, "Vol2", -1500);
  store.WriteInteger(kSettingsKey, kSettingsSection, "SE3", 0);
  store.WriteInteger(kSettingsKey, kSettingsSection, "GV00", 5);
  store.WriteInteger(kSettingsKey, kSettingsSection, "gv09", -2);
  store.WriteString(kSettingsKey, kSettingsSection, "PlayerName", "\x83\x7a\x83\x5e\x83\x8b");
  LoadSettings(*state, store, 1024, 768);
  EXPECT_EQ(state->Settings.Left, 12);
  EXPECT_EQ(state->Settings.FONTBOLD, 1);
  EXPECT_EQ(state->Settings.Vol2, -1500);
  EXPECT_EQ(state->Settings.SE[3], 0);
  EXPECT_EQ(state->Vars.Values[kValueG + 0], 5);
  EXPECT_EQ(state->Vars.Values[kValueG + 9], -2);
  EXPECT_EQ(state->Vars.Values[kValueG + 1], 0);
  EXPECT_EQ(state->Settings.PlayerName, "\x83\x7a\x83\x5e\x83\x8b");  // "ホタル"
}

// With nothing stored, CDDir reads 'NULL' and GameDir is the given folder with a '/' appended. The
// CD audio drive is the first two characters of CDDir, so 'NU' here and 'Q:' later. A stored
// GameDir of 'NULL' is kept as it is, and a stored CDDA_DRV overrides the drive taken from CDDir.
TEST_F(LoadSettingsTest, InstallSettings) {
  ReadInstallSettings(*state, store, "/games/hotaru");
  EXPECT_EQ(state->Settings.CDDir, "NULL");
  EXPECT_EQ(state->Settings.GameDir, "/games/hotaru/");
  EXPECT_EQ(state->Settings.CdAudioDrive, "NU");

  store.WriteString(kSettingsKey, kSettingsSection, "CDDir", "Q:\\SETUP\\");
  store.WriteString(kSettingsKey, kSettingsSection, "GameDir", "NULL");
  ReadInstallSettings(*state, store, "/");
  EXPECT_EQ(state->Settings.GameDir, "NULL");
  EXPECT_EQ(state->Settings.CdAudioDrive, "Q:");

  store.WriteString(kSettingsKey, kSettingsSection, "CDDA_DRV", "R:");
  ReadInstallSettings(*state, store, "/");
  EXPECT_EQ(state->Settings.CdAudioDrive, "R:");
}

}  // namespace
}  // namespace hotaru
