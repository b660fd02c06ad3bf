// The stored player record: loaded at start-up as the game does, read, changed and written back.
#include <cstdlib>

#include "FuzzWorld.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool opened = (fuzz::OpenWorld(), true);
  (void)opened;
  rt::Storage::DeleteAll();
  rt::Storage::SetString(PlayerMan::PLAYER_KEY, fuzz::Text(data, size));

  PlayerMan* pm = PlayerMan::Instance();
  pm->InitData();
  const int level = pm->GetLevel();
  pm->GetLevelStarCount(level);
  pm->IsSkippedLevel(level);
  pm->GetItemCount(ItemType::HINT);
  pm->IsItemUse(ItemType::HINT, false, level);
  for (ItemType kind : {ItemType::SKIN, ItemType::EGG_SKIN, ItemType::WALL_SKIN})
    pm->HasSkin(pm->GetCurrentSkinId(kind), kind);
  pm->GetGroup(ABTestType::Level);
  pm->GetPlayerName();
  pm->IsPlayedChallenge(1);

  // A record the game has written always reads back.
  pm->AddDiamonds(1);
  pm->UpdateLevelCount(level);
  if (!PlayerInfo::FromJson(rt::Storage::GetString(PlayerMan::PLAYER_KEY)).info) abort();

  // The next input meets a new start-up; what this one made is gone by now.
  rt::Engine::Get().Destroy(pm->node());
  rt::Engine::Get().Step(0);
  return 0;
}
