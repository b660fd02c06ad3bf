#pragma once
#include <cstdint>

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
};

// Payload of "UpdateDiamonds": the balance after the change and the change (negative when spending).
struct DiamondsUpdate {
  int32_t diamonds = 0;
  int32_t delta = 0;
};
