#pragma once
// Shortest solutions of a level under the board's own move rule:
//  - a move takes the source's top group (the run of one kind at the top) and drops as many
//    cubes of it as the target has free cells;
//  - the source must hold cubes and not be completed; the target must not be completed, must
//    have a free cell, and must be empty or show the same kind on top;
//  - a tube is completed only when a move ends in it and leaves it full of one kind (a full
//    one-kind tube at the start is not completed, so it still has to be poured out and back);
//  - the level is won when every tube is completed or empty after a move.
// The search is A* over states with tube order ignored, with a consistent lower bound, and a
// state reached again in fewer moves takes the shorter way, so the first solution taken from
// the open list is a shortest one. States are held packed (a byte a cell) so its memory and
// time can be bounded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::Levels {

struct SolverBoard {
  int capacity = 4;
  std::vector<std::vector<int>> tubes;  // each bottom first
  std::vector<bool> completed;

  // From level-file blocks (listed top first, 0 = empty slot, zeros skipped, overflow dropped).
  static SolverBoard FromBlocks(const std::vector<std::vector<int>>& topFirst, int capacity);

  // Top group of a tube: its kind and length (0, 0 when empty).
  std::pair<int, int> TopGroup(size_t tube) const;
  bool CanMove(size_t from, size_t to) const;
  // Carries out a legal move; returns the number of cubes moved (0 when the move is not legal).
  int Move(size_t from, size_t to);
  bool IsWon() const;
};

using Step = std::pair<int, int>;  // fromTube, toTube

struct SolveResult {
  // TooLarge: the search reached one of its bounds (see SolveOptions) before an answer.
  enum class Status { Solved, Unsolvable, TooLarge };
  Status status = Status::Unsolvable;
  std::vector<Step> steps;
  size_t statesExpanded = 0;
  size_t statesStored = 0;
  size_t bytesUsed = 0;  // what the search held at its largest, roughly
  std::string why;       // which bound a TooLarge answer hit
};

struct SolveOptions {
  size_t maxBytes = size_t{512} << 20;  // the search's own memory
  double maxSeconds = 60;
  size_t maxStates = 0;  // 0: bounded by memory and time only
};

// A shortest solution, or Unsolvable, or TooLarge when a bound was reached first. Tubes that
// start full of a kind no other tube holds are poured into an empty tube first, since each
// needs exactly that one move and touches nothing else: sorted and nearly sorted boards are
// answered at once.
SolveResult Solve(const SolverBoard& start, const SolveOptions& options = {});

// Plays the steps on the board; true when every step was legal and the level is won after
// exactly the last one (and not before).
bool Replay(SolverBoard board, const std::vector<Step>& steps);

// The lower bound used by the search (moves still needed at the least).
int LowerBound(const SolverBoard& board);

}  // namespace Korvane::Levels
