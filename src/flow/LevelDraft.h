#pragma once
#include <optional>
#include <string>
#include <vector>

#include "config/BoardGeometry.h"
#include "flow/LevelStorageData.h"
#include "runtime/PersistentSingleton.h"

// The level a player is making, kept while the creation screen goes to a test play and back: the
// board, the stakes of the last won try of exactly this board, and where it came from.
class LevelDraft : public PersistentSingleton<LevelDraft> {
 public:
  LevelStorageData data{kMaxBoardSize, kMaxBoardSize, {}, {}};
  // The board as it was when it was last won, and the stakes that won it.
  std::optional<std::vector<BrickConfig>> wonBoard;
  std::vector<HintPos> wonHints;
  // The server id of the upload being edited; 0 for a new level.
  int editId = 0;
  // The board came from a share code and is unchanged since.
  bool fromCode = false;
  // Where the creation screen's back button goes.
  std::string returnScene = "EditorLevelScene";

  // A fresh empty board.
  void Reset();
  // The board changed: a win of another board no longer counts, nor does the code's origin.
  void SetBricks(const std::vector<BrickConfig>& bricks);
  bool HasWonTry() const { return wonBoard && *wonBoard == data.bricks && !wonHints.empty(); }
  // The stored text of the board with the stakes of its won try as hints.
  std::string StoredText() const;
};
