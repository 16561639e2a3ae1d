#pragma once
// Makes levels for the shipped set: random deals of cubes into tubes, kept only when the
// solver proves them solvable and their shortest solution falls in the band wanted for the
// level's place in the curve. The boards vary along the way (tubes, kinds, empty and partly
// filled tubes) while the wanted length rises. The same seed always gives the same levels.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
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
  // Whether a board that starts with so many tubes still shows well once three tubes are
  // added. The layout is the game's, not the generator's: the caller asks the game.
  using FitCheck = std::function<bool(int tubes)>;

  LevelGenerator(uint32_t seed, FitCheck fitsWithAddedTubes, int capacity = 4)
      : seed_(seed), capacity_(capacity), fits_(std::move(fitsWithAddedTubes)) {}

  // The board and the wanted length for a level number (1-based).
  LevelPlan PlanFor(int levelNumber) const;
  GeneratedLevel Generate(int levelNumber) const;

  // Most tubes a level starts with: the curve's largest boards.
  static constexpr int kMaxStartTubes = 9;

  // The fit check's answer for a board of `tubes` tubes (asked once per number).
  bool Fits(int tubes) const;

 private:
  uint32_t seed_;
  int capacity_;
  FitCheck fits_;
  mutable std::map<int, bool> fitsKnown_;
};

}  // namespace Korvane::Levels
