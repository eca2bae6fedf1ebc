// The headless run's sound output: --audio-out receives what the mixer produced, at the
// device format, for as long as the virtual clock ran.
#include <gtest/gtest.h>

#include "audio/wave_file.h"
#include "support/test_game.h"

namespace hotaru::test {
namespace {

TEST(AudioOut, CapturesTheMixAtTheDeviceFormatForTheVirtualTime) {
  TestGame game;
  game.AddScript("main", ":again\nあ%5\n*go again\n");
  game.Build();
  HeadlessRun run = game.Run("wait 2000\nquit\n", {"--audio-out", game.Path("out.wav")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  Bytes file = ReadBytes(game.Path("out.wav"));
  auto wave = ParseRiffWave(file, nullptr);
  ASSERT_TRUE(wave) << "no WAV written";
  EXPECT_EQ(wave->Format.SamplesPerSec, 22050u);
  EXPECT_EQ(wave->Format.Channels, 2);
  EXPECT_EQ(wave->Format.BitsPerSample, 16);
  // At least the two seconds waited, give or take the start-up.
  EXPECT_GE(wave->DataSize, 88200u * 19 / 10);
  EXPECT_LE(wave->DataSize, 88200u * 3);
}

}  // namespace
}  // namespace hotaru::test
