// The game scene plays every recorded run exactly as it did when the outcomes were recorded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../helpers/FreshWorld.h"
#include "GoldenCase.h"
#include "ScenePlay.h"
#include "board/GameSceneBuilder.h"
#include "config/ConfigMan.h"

namespace {

constexpr int kShards = 8;  // each shard is a test of its own, so they run side by side

class GoldenScene : public testing::TestWithParam<int> {};

TEST_P(GoldenScene, PlaysEveryRecordedRunAlike) {
  std::ifstream in(CORVALE_SOURCE_DIR "/tests/golden/runs.txt");
  ASSERT_TRUE(in) << "tests/golden/runs.txt cannot be read";
  std::string error;
  const std::vector<golden::Case> cases = golden::ParseAll(in, error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GT(cases.size(), 1000u);

  FreshWorld world;
  ASSERT_TRUE(world.Open());
  ConfigMan::Instance()->Reload();
  RegisterGameScene();
  const std::vector<LevelConfig> levels = ConfigMan::Instance()->levelConfigs;
  int mismatches = 0;
  for (size_t i = GetParam(); i < cases.size(); i += kShards) {
    const golden::Case& want = cases[i];
    ASSERT_LE(want.level, static_cast<int>(levels.size()));
    std::string runError;
    const golden::Case got = golden::PlayInScene(want.level, levels[want.level - 1], want.stakes, runError);
    EXPECT_TRUE(runError.empty()) << runError;
    if (got != want && ++mismatches <= 10)
      ADD_FAILURE() << "recorded: " << golden::Format(want) << "\nplayed:   " << golden::Format(got);
  }
  EXPECT_EQ(mismatches, 0);
  world.Close();
}

INSTANTIATE_TEST_SUITE_P(Shards, GoldenScene, testing::Range(0, kShards));

}  // namespace
