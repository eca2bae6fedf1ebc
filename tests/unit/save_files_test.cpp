// The save folder rules, the safe file writes and the banner's tint.
#include "system/save_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/test_support.h"
#include "system/save_banner.h"

namespace hotaru {
namespace {

// ChooseSaveDir tries, in order: a non-empty option, whatever its writability; a writable game
// folder; then the data folder plus "hotaru" and the game folder's last name. The data folder
// falls back to home plus ".local/share" when xdg is empty. A trailing slash is ignored, and the
// root folder becomes "game".
TEST(SaveFolder, TheOptionThenTheGameFolderThenTheDataFolder) {
  struct Case {
    const char* game;
    const char* option;
    bool writable;
    const char* xdg;
    const char* expected;
  };
  const Case cases[] = {
      {"/games/verta", "/saves", false, "", "/saves"},
      {"/games/verta", "/saves", true, "/x", "/saves"},
      {"/games/verta", "", true, "/x", "/games/verta"},
      {"/games/verta", "", false, "/x", "/x/hotaru/verta"},
      {"/games/verta/", "", false, "/x", "/x/hotaru/verta"},
      {"/games/verta", "", false, "", "/home/p/.local/share/hotaru/verta"},
      {"/", "", false, "/x", "/x/hotaru/game"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseSaveDir(c.game, c.option, c.writable, c.xdg, "/home/p"), c.expected)
        << c.game << " " << c.option << " " << c.writable;
}

TEST(ReplacingFile, CommitReplacesAndAnAbandonedWriteLeavesTheOldFile) {
  test::TempDir dir;
  const std::string path = dir / "save0.dat";
  ASSERT_TRUE(WriteFileReplacing(path, Bytes{1, 2, 3}));
  EXPECT_EQ(test::ReadBytes(path), (Bytes{1, 2, 3}));
  {
    // The writer is opened and then destroyed without a commit, which leaves the earlier contents
    // in place.
    ReplacingFileWriter abandoned(path);
    ASSERT_TRUE(abandoned.Ok());
  }
  EXPECT_EQ(test::ReadBytes(path), (Bytes{1, 2, 3}));
  ASSERT_TRUE(WriteFileReplacing(path, Bytes{4}));
  EXPECT_EQ(test::ReadBytes(path), Bytes{4});
  // Nothing but the file is left in the folder.
  int files = 0;
  // Exactly one entry, so neither the abandoned write nor the two committed writes left other
  // files in the folder.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
  // A missing parent folder makes the write report failure.
  EXPECT_FALSE(WriteFileReplacing(dir / "missing/save0.dat", Bytes{1}));
  EXPECT_EQ(ReadFileBytes(dir / "save0.dat", 100), Bytes{4});
  // Reading a file that does not exist gives an empty optional.
  EXPECT_FALSE(ReadFileBytes(dir / "none", 100).has_value());
}

TEST(SaveBanner, TintWeightsGradeTowardsTheEdges) {
  const int expected[] = {0, 20, 40, 60, 80, 100, 120, 140, 160};
  for (int row = 0; row <= 8; ++row) {
    EXPECT_EQ(BannerTintWeight(row), expected[row]) << row;
    // The weights are symmetric: row 0 and the last row both get 0, rising by 20 per row towards
    // the middle.
    EXPECT_EQ(BannerTintWeight(kBannerHeight - 1 - row), expected[row]) << row;
  }
  // From row 8 inward, every row has the full weight of 160.
  for (int row = 8; row <= 43; ++row) EXPECT_EQ(BannerTintWeight(row), 160) << row;
}

}  // namespace
}  // namespace hotaru
