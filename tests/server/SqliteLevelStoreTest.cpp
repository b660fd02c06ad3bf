// Writes from many threads at once: committed together, each failing or landing on its own.
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "SqliteLevelStore.h"

namespace server {
namespace {

TEST(SqliteLevelStoreTest, ConcurrentWritesLandAndAFailingOneUndoesOnlyItself) {
  const auto dir = std::filesystem::temp_directory_path() / ("corvale-store-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "server.sqlite").string();
  constexpr int kThreads = 8, kEach = 150;
  int id = 0;
  {
    SqliteLevelStore store(path);
    const int64_t player = store.LoginPlayer("device", "", 0);
    id = store.AddLevel(player, "Player 1", "{}", 0);
    std::vector<std::thread> threads;
    std::vector<int> refused(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          EXPECT_EQ(store.AddCount(id, Count::Play), Change::Done);
          // Every other thread also sends a write the database refuses: a level of no player.
          if (t % 2 == 1) try {
              store.AddLevel(player + 1000, "nobody", "{}", 0);
            } catch (const StoreError&) {
              ++refused[t];
            }
        }
      });
    for (auto& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(refused[t], t % 2 ? kEach : 0) << t;
    EXPECT_EQ(store.FindLevel(id)->challengeCount, kThreads * kEach);
    EXPECT_FALSE(store.FindLevel(id + 1));
  }
  // And all of it is in the file.
  SqliteLevelStore reopened(path);
  EXPECT_EQ(reopened.FindLevel(id)->challengeCount, kThreads * kEach);
  EXPECT_EQ(reopened.ListByAuthor(1, 10).size(), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace server
