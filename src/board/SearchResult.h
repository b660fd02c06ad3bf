#pragma once
#include "board/AStar.h"

class ElementView;

// Outcome of one walk, shared between the search that planned it and its end handler.
struct SearchResult {
  bool searched = false;     // the path leads to the target
  bool dropped = false;      // the walker fell into a hole
  bool raftStopped = false;  // stopped before a raft-lane cell that had turned to Leave
};

// Outcome of a target choice.
struct ClosestResult {
  bool searched = false;           // a complete path to some target exists
  ElementView* element = nullptr;  // the chosen target
  AStar::NodePtr node;             // last node of the path to walk; empty when there is none
};
