// The board as text: one character a kind, cut to the cells in use, stakes marked, a legend.
#include <gtest/gtest.h>

#include "RulesTestKit.h"
#include "rules/LevelText.h"

namespace {
using namespace rulestest;

TEST(LevelText, OneCharacterAKindWithTheStakesMarked) {
  // A river across with a bridge, a river up and down with a raft at its foot, grass of 1 and 2 x 2,
  // stones, a hole, walkers and level stakes; the text covers columns 1 to 10 and rows 0 to 5.
  const LevelConfig level =
      Level({B(kRiverH3, 3, 4), B(kBridgeH, 3, 4), B(kRiverV3, 7, 2), B(kRaft, 7, 1), B(kGrass, 1, 1), B(kGrass2, 4, 1),
             B(kStone, 9, 0), B(kStone2, 10, 5), B(kHole, 6, 5), B(kWood, 1, 3), B(kSheep, 2, 2), B(kWolf, 8, 4)},
            2, 12, 8);
  const rules::Board board = rules::Board::FromLevel(level, Kinds());
  const std::vector<std::string> text = rules::BoardText(board, {{5, 3}, {8, 5}});
  EXPECT_EQ(text, (std::vector<std::string>{
                      "            1",
                      "   1234567890",
                      " 5 .....x.+OO",
                      " 4 .~=~...WOO",
                      " 3 #...+.|...",
                      " 2 .S....|...",
                      " 1 G.gg..^...",
                      " 0 ..gg....o.",
                  }));
  EXPECT_EQ(rules::BoardTextLegend(text),
            ". empty, S sheep, W wolf, # level stake, + stake, G grass, g larger grass, ~ river across, "
            "| river up and down, = bridge, ^ raft riding up, o stone, O larger stone, x hole");
}

}  // namespace
