#pragma once
#include <array>
#include <cstdint>

#include "config/BoardGeometry.h"

// This game's constants. Event names equal their constant's name.
struct Constant {
  // Raised by PlayerMan with a DiamondsUpdate whenever diamonds are added or spent.
  static constexpr const char* UpdateDiamonds = "UpdateDiamonds";
  // Raised by PlayerMan when the current skin of a kind changes; no payload.
  static constexpr const char* UpdateSkin = "UpdateSkin";
  // Raised by PlayerMan when an item count is used, added or set; no payload.
  static constexpr const char* UpdateItem = "UpdateItem";

  // Shared with the maker's other apps (AppConstant carries the same names); no payload.
  static constexpr const char* DialogPoped = "DialogPoped";
  static constexpr const char* DialogClosed = "DialogClosed";
  static constexpr const char* GameHide = "GameHide";
  static constexpr const char* GameShow = "GameShow";

  // Reserved; nothing raises or listens to them.
  static constexpr const char* LevelUpdate = "LevelUpdate";
  static constexpr const char* PlayerTriggerBox = "PlayerTriggerBox";
  static constexpr const char* PlayerTriggerItem = "PlayerTriggerItem";
  static constexpr const char* UpdateEggSkin = "UpdateEggSkin";
  static constexpr const char* UpdateElementCell = "UpdateElementCell";
  static constexpr const char* OpenKeyBox = "OpenKeyBox";
  static constexpr const char* UpdateDarkMode = "UpdateDarkMode";

  // Weighted draws, rows of {lowest, highest, percent}: diamonds of the replay video reward and
  // the multiplier of the first-win reward.
  static constexpr std::array<std::array<int, 3>, 4> MultiDiamondsPossibility{
      {{21, 40, 10}, {41, 60, 40}, {61, 80, 35}, {81, 100, 15}}};
  static constexpr std::array<std::array<int, 3>, 5> MultiClaimPossibility{
      {{5, 7, 10}, {8, 10, 20}, {11, 13, 30}, {14, 16, 30}, {17, 20, 10}}};
  // Inclusive ranges {lowest, highest}.
  static constexpr std::array<int, 2> MultiClaimRange{5, 20};
  static constexpr std::array<int, 2> MultiDiamondsRange{20, 100};
  // Columns and rows of the design tool's board.
  static constexpr std::array<int, 2> BrickSize{kMaxBoardSize, kMaxBoardSize};
  static constexpr int32_t MaxEnergy = 5;
  static constexpr int64_t UnlimitedEnergyTimeInSecs = 30000;
  static constexpr int32_t ApiVersion = 0;
  // The game's share page; a build setting (AppConstant.cpp).
  static const char* const ShareUrl;

  static constexpr int32_t WatchAdsDiamonds = 50;
  static constexpr int32_t RandomUnlockDiamonds = 200;
  static constexpr int32_t PassRewardDiamonds = 5;
};

// Payload of "UpdateDiamonds": the balance after the change and the change (negative when spending).
struct DiamondsUpdate {
  int32_t diamonds = 0;
  int32_t delta = 0;
};
