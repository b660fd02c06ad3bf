// The moderators' review list on a stand-in source, which answers when the test says so.
#include <gtest/gtest.h>

#include <vector>

#include "flow/ReviewMan.h"
#include "helpers/FreshWorld.h"

namespace {

class ReviewManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    review = ReviewMan::Instance();
    review->fetchReviewLevels = [this](ReviewMan::ListReply reply) { pending.push_back(std::move(reply)); };
  }
  void TearDown() override { world.Close(); }

  // Answers the oldest request with the levels of these ids (or a failure).
  void Answer(const std::vector<int>& ids, bool ok = true) {
    ASSERT_FALSE(pending.empty());
    ReviewMan::ListReply reply = std::move(pending.front());
    pending.erase(pending.begin());
    std::vector<ServerLevelConfig> list;
    for (int id : ids) {
      list.emplace_back();
      list.back()._id = id;
    }
    reply(ok, list);
  }
  std::vector<int> Ids() const {
    std::vector<int> out;
    for (const ServerLevelConfig& l : review->levelConfigs) out.push_back(l._id);
    return out;
  }

  FreshWorld world;
  ReviewMan* review = nullptr;
  std::vector<ReviewMan::ListReply> pending;
};

TEST_F(ReviewManTest, AFetchInFlightDropsTheNextAndAFailureKeepsTheList) {
  std::vector<const std::vector<ServerLevelConfig>*> answers;
  auto note = [&](bool, const std::vector<ServerLevelConfig>* list) { answers.push_back(list); };
  review->FetchLevels(note);
  review->FetchLevels(note);
  EXPECT_TRUE(review->IsFetching());
  ASSERT_EQ(pending.size(), 1u);
  Answer({7, 8});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], &review->levelConfigs);
  EXPECT_FALSE(review->IsFetching());

  review->FetchLevels(note);
  Answer({}, false);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], nullptr);
  EXPECT_EQ(Ids(), (std::vector<int>{7, 8}));
}

TEST_F(ReviewManTest, AVerdictOnItsWayKeepsItsLevelOutUntilItFails) {
  // The list was asked for before the verdict and answered after it.
  review->FetchLevels(nullptr);
  review->SetVerdictSent(8, true);
  Answer({7, 8, 9});
  EXPECT_EQ(Ids(), (std::vector<int>{7, 9}));

  review->SetVerdictSent(8, false);
  review->FetchLevels(nullptr);
  Answer({7, 8, 9});
  EXPECT_EQ(Ids(), (std::vector<int>{7, 8, 9}));
}

TEST_F(ReviewManTest, NearTheEndAFreshListKeepsThePlaceOnTheCurrentLevel) {
  review->FetchLevels(nullptr);
  Answer({1, 2, 3, 4});
  review->ChooseLevelId(1);
  review->CheckAndLoadNext();  // two left after the current one: no fetch
  EXPECT_TRUE(pending.empty());

  review->EnterNextLevel();  // level 3, one left
  review->CheckAndLoadNext();
  Answer({2, 3, 4, 5, 6});  // level 2 was passed over without a verdict and comes back
  EXPECT_EQ(review->GetCurrentLevelConfig()->_id, 3);

  review->EnterNextLevel();
  review->EnterNextLevel();
  review->EnterNextLevel();  // level 6, the last
  review->CheckAndLoadNext();
  Answer({10, 11});  // the current level is gone: the place is the start
  EXPECT_EQ(review->GetCurrentLevelConfig()->_id, 10);
}

}  // namespace
