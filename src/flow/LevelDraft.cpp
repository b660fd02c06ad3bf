/*
 * Resets the draft, changes its board and writes its stored text, with hints only from a win of
 * the same board.
 */
#include "flow/LevelDraft.h"

void LevelDraft::Reset() {
  data = LevelStorageData{kMaxBoardSize, kMaxBoardSize, {}, {}};
  wonBoard.reset();
  wonHints.clear();
  editId = 0;
  fromCode = false;
}

void LevelDraft::SetBricks(const std::vector<BrickConfig>& bricks) {
  // Setting equal bricks keeps fromCode.
  if (bricks == data.bricks) return;
  data.bricks = bricks;
  fromCode = false;
}

std::string LevelDraft::StoredText() const {
  LevelStorageData out = data;
  out.hints = HasWonTry() ? wonHints : std::vector<HintPos>{};
  return out.ToJson();
}
