#pragma once
// Makes levels for the shipped set: random deals of cubes into tubes, kept only when the
// solver proves them solvable and their shortest solution falls in the band wanted for the
// level's place in the curve. The same seed always gives the same levels.

#include <cstdint>
#include <string>
#include <vector>

#include "game/levels/LevelSolver.h"

namespace Korvane::Levels {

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
};

class LevelGenerator {
 public:
  explicit LevelGenerator(uint32_t seed, int capacity = 4) : seed_(seed), capacity_(capacity) {}

  // The shape and the wanted length for a level number (1-based).
  LevelPlan PlanFor(int levelNumber) const;
  GeneratedLevel Generate(int levelNumber) const;

  // Most tubes a level may start with, so that three added tubes still fit the layout.
  static constexpr int kMaxStartTubes = 9;

 private:
  uint32_t seed_;
  int capacity_;
};

}  // namespace Korvane::Levels
