#pragma once

// Kinds of board element.
enum class WormType : int {
  None = 0,
  Sheep = 1,
  Wolf = 2,
  Wood = 3,
  River = 4,
  Bridge = 5,
  Grass = 6,
  Raft = 7,
  Stone = 8,
  Hole = 9
};

enum class BrickState : int { None = 0, Armor = 1, SideArmor = 2, Ice1 = 3, Ice2 = 4, Ice3 = 5, ArmorOpen = 6 };

enum class SkinRewardType : int { Normal = 1, Reward = 2, WatchAds = 3 };

// Rewards, items and skins; also the keys of the player record.
enum class ItemType : int {
  NONE = 0,
  DIAMOND = 1,
  SKIN = 2,
  EGG_SKIN = 3,
  WALL_SKIN = 4,
  BOX = 5,
  ENERGY = 6,
  COINS = 7,
  UNLIMITED_ENERGY = 8,
  FORKLIFT = 10,
  UNCLEAR = 11,
  SHOCKWAVE = 12,
  HAMMER = 13,
  STEELPLATE = 14,
  GIFTBOX = 15,
  GOLD_AIM = 16,
  HINT = 17,
  REMEMBER = 18,
  MAGNET = 19,
  SHIELD = 20,
  FIRE_BALL = 30,
  ICE_BALL = 31,
  THUNDER_BALL = 32,
  GHOST_BALL = 33,
  WAVE_BALL = 34,
  STEP_BACK = 35
};

enum class StoreType : int {
  None = 0,
  Diamonds = 2,
  Hint = 4,
  Memory = 5,
  Magnet = 6,
  Shield = 7,
  Skin = 8,
  StepBack = 13
};

// Which game-server endpoint the build talks to.
enum class ServerType : int { Release = 0, Debug = 1, Local = 2, LocalProd = 3 };
