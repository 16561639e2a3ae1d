#pragma once
// Makes levels for the shipped set: random deals of cubes into tubes, kept only when the
// solver proves them solvable and their shortest solution falls in the band wanted for the
// level's place in the curve. The boards vary along the way (tubes, kinds, empty and partly
// filled tubes) while the wanted length rises. The same seed always gives the same levels.

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "game/levels/LevelSolver.h"

namespace Korvane::Levels {

// How a board looks before the first move, as a player sees it: the number of tubes, of cube
// kinds, of empty tubes and of tubes that hold cubes but are not full.
struct BoardShape {
  int tubes = 0;
  int kinds = 0;
  int emptyTubes = 0;
  int partlyFilled = 0;
  auto operator<=>(const BoardShape&) const = default;
};
BoardShape ShapeOf(const SolverBoard& board);

struct GeneratedLevel {
  int levelNumber = 0;
  int levelType = 0;  // difficulty tier
  std::string puzzleId;
  int capacity = 4;
  std::vector<std::vector<int>> blocks;  // top first, 0 = empty slot, as level files list them
  std::vector<Step> steps;               // a shortest solution
  bool hidden = false;                   // every fifth level is played with only top groups showing
};

struct LevelPlan {
  int kinds = 2;
  int emptyTubes = 1;
  int minSteps = 1;
  int maxSteps = 100;
  int tier = 0;
  // Every tube that is not empty holds at least one cube; with more of them than kinds, some
  // start partly filled.
  int tubes = 3;
};

class LevelGenerator {
 public:
  explicit LevelGenerator(uint32_t seed, int capacity = 4) : seed_(seed), capacity_(capacity) {}

  // The board and the wanted length for a level number (1-based).
  LevelPlan PlanFor(int levelNumber) const;
  GeneratedLevel Generate(int levelNumber) const;

  // Most tubes a level may start with, so that three added tubes still fit the layout.
  static constexpr int kMaxStartTubes = 9;
  // Tubes that fit side by side in one row of the portrait view.
  static constexpr int kMaxRowTubes = 6;
  static constexpr int kMaxAddedTubes = 3;
  // Whether a level of `tubes` tubes still fits after the three added tubes: four or fewer
  // share one row, which takes every added tube; more are split into two rows that take the
  // added tubes in turn.
  static bool FitsWithAddedTubes(int tubes);

 private:
  uint32_t seed_;
  int capacity_;
};

}  // namespace Korvane::Levels
