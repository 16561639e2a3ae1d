#include "game/levels/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <random>

namespace Korvane::Levels {

BoardShape ShapeOf(const SolverBoard& board) {
  BoardShape s;
  s.tubes = static_cast<int>(board.tubes.size());
  std::map<int, int> kinds;
  for (const auto& t : board.tubes) {
    for (int k : t) ++kinds[k];
    if (t.empty())
      ++s.emptyTubes;
    else if (static_cast<int>(t.size()) < board.capacity)
      ++s.partlyFilled;
  }
  s.kinds = static_cast<int>(kinds.size());
  return s;
}

bool LevelGenerator::Fits(int tubes) const {
  if (tubes < 1 || tubes > kMaxStartTubes) return false;
  auto known = fitsKnown_.find(tubes);
  if (known != fitsKnown_.end()) return known->second;
  bool fits = fits_ && fits_(tubes);
  fitsKnown_.emplace(tubes, fits);
  return fits;
}

namespace {

// A stretch of the curve: how many of every ten levels get each kind count, and how often a
// board is tight, with a single tube's worth of free cells. Stretches end on a tenth level.
struct Stage {
  int last;
  std::array<int, 9> kindsInTen;  // by kind count
  int tightWeight;                // against 6 for a board with two tubes of room and 3 for three
};
constexpr Stage kStages[] = {
    {20, {0, 0, 2, 8, 0, 0, 0, 0, 0}, 0},  {40, {0, 0, 0, 4, 6, 0, 0, 0, 0}, 2},
    {80, {0, 0, 0, 0, 4, 6, 0, 0, 0}, 2},  {150, {0, 0, 0, 0, 2, 4, 4, 0, 0}, 3},
    {300, {0, 0, 0, 0, 0, 2, 4, 4, 0}, 3}, {400, {0, 0, 0, 0, 0, 0, 4, 5, 1}, 4},
    {500, {0, 0, 0, 0, 0, 0, 3, 6, 1}, 4}, {600, {0, 0, 0, 0, 0, 0, 3, 5, 2}, 4},
    {700, {0, 0, 0, 0, 0, 0, 2, 6, 2}, 4}, {800, {0, 0, 0, 0, 0, 0, 2, 5, 3}, 4},
    {900, {0, 0, 0, 0, 0, 0, 1, 6, 3}, 4}, {INT_MAX, {0, 0, 0, 0, 0, 0, 1, 5, 4}, 4},
};

// The levels that open the game teach the rule and stay as they have always been.
constexpr int kOpeningLevels = 5;

int Pick(std::mt19937& gen, const std::vector<std::pair<int, int>>& weighted) {
  int total = 0;
  for (auto [value, w] : weighted) total += w;
  int r = static_cast<int>(gen() % static_cast<uint32_t>(total));
  for (auto [value, w] : weighted) {
    if (r < w) return value;
    r -= w;
  }
  return weighted.back().first;
}

// One deal for the plan: the cubes shuffled and stacked into the tubes that are not empty, in
// order, each taking its share bottom first; the empty tubes come last. False when a tube
// would start full of one kind, which teaches nothing.
bool Deal(const LevelPlan& plan, int capacity, std::mt19937& gen, std::vector<std::vector<int>>& blocks) {
  std::vector<int> cubes;
  for (int k = 1; k <= plan.kinds; ++k)
    for (int i = 0; i < capacity; ++i) cubes.push_back(k);
  std::shuffle(cubes.begin(), cubes.end(), gen);

  const int filled = plan.tubes - plan.emptyTubes;
  std::vector<int> heights(static_cast<size_t>(filled), capacity);
  if (filled != plan.kinds) {
    // Every filled tube gets one cube, the rest go one by one to random tubes with room.
    std::fill(heights.begin(), heights.end(), 1);
    int left = plan.kinds * capacity - filled;
    while (left > 0) {
      size_t t = gen() % static_cast<uint32_t>(filled);
      if (heights[t] < capacity) {
        ++heights[t];
        --left;
      }
    }
  }
  blocks.clear();
  size_t at = 0;
  for (int h : heights) {
    std::vector<int> bottomFirst(cubes.begin() + static_cast<std::ptrdiff_t>(at),
                                 cubes.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(h)));
    at += static_cast<size_t>(h);
    if (h == capacity &&
        std::all_of(bottomFirst.begin(), bottomFirst.end(), [&](int k) { return k == bottomFirst.front(); }))
      return false;
    std::vector<int> topFirst(static_cast<size_t>(capacity - h), 0);
    topFirst.insert(topFirst.end(), bottomFirst.rbegin(), bottomFirst.rend());
    blocks.push_back(std::move(topFirst));
  }
  for (int e = 0; e < plan.emptyTubes; ++e) blocks.emplace_back(static_cast<size_t>(capacity), 0);
  return true;
}

// The same kinds with a tube more of room, for a board no deal of which could be solved.
bool Roomier(LevelPlan& plan, const LevelGenerator& gen) {
  if (gen.Fits(plan.tubes + 1)) {
    ++plan.tubes;
    return true;
  }
  if (plan.kinds > 2) {
    --plan.kinds;
    plan.emptyTubes = std::min(plan.emptyTubes, plan.tubes - plan.kinds);
    return true;
  }
  return false;
}

}  // namespace

LevelPlan LevelGenerator::PlanFor(int n) const {
  n = std::max(n, 1);
  const bool hidden = n % 5 == 0;
  if (n <= kOpeningLevels) {
    // Two kinds in three tubes to learn the move, then three kinds with two empty tubes.
    LevelPlan p = n == 1   ? LevelPlan{2, 1, 3, 4, 0, 3}
                  : n == 2 ? LevelPlan{2, 1, 4, 6, 0, 3}
                           : LevelPlan{3, 2, 4, 7, 1, 5};
    // Only top groups show: keep these a notch easier so guessing is never forced to be long.
    if (hidden) p.maxSteps = std::max(p.minSteps, p.maxSteps - 3);
    return p;
  }

  std::mt19937 gen(seed_ * 2246822519u + static_cast<uint32_t>(n) * 3266489917u + 668265263u);
  size_t stage = 0;
  while (n > kStages[stage].last) ++stage;
  const Stage& s = kStages[stage];

  // Every ten levels hold each kind count as often as the stretch says, in an order of their
  // own, so the mix does not drift from one hundred to the next.
  std::vector<int> ten;
  for (size_t k = 0; k < s.kindsInTen.size(); ++k)
    ten.insert(ten.end(), static_cast<size_t>(s.kindsInTen[k]), static_cast<int>(k));
  std::mt19937 tenGen(seed_ * 2246822519u + static_cast<uint32_t>((n - 1) / 10) * 2654435761u + 374761393u);
  std::shuffle(ten.begin(), ten.end(), tenGen);
  LevelPlan p;
  p.kinds = ten[static_cast<size_t>((n - 1) % 10) % ten.size()];
  // A board without room to spare and hidden cubes would leave too much to guessing.
  if (hidden && p.kinds >= kMaxStartTubes - 1) p.kinds = kMaxStartTubes - 2;

  // Two kinds share one short row; more kinds get a tube or two of room, or three.
  std::vector<std::pair<int, int>> tubes;
  if (p.kinds == 2) {
    tubes.emplace_back(3, 1);
  } else {
    for (auto [room, w] : {std::pair{1, hidden ? 0 : s.tightWeight}, std::pair{2, 6}, std::pair{3, 3}})
      if (w > 0 && Fits(p.kinds + room)) tubes.emplace_back(p.kinds + room, w);
    if (tubes.empty()) tubes.emplace_back(std::min(p.kinds + 1, kMaxStartTubes), 1);
  }
  p.tubes = Pick(gen, tubes);
  const bool tight = p.tubes == p.kinds + 1 && p.kinds > 2;
  // Empty tubes from none (every tube holds cubes, some partly) to all the room there is.
  p.emptyTubes = static_cast<int>(gen() % static_cast<uint32_t>(std::min(p.tubes - p.kinds, 3) + 1));

  // The wanted length follows how long boards of this many kinds take to solve, from the middle
  // of that spread early on towards its long end late in the game; tight boards take longer.
  double late = std::clamp((n - 6) / 994.0, 0.0, 1.0);
  double centre = 3.3 * p.kinds - 2.5 + 3 * late + (tight ? 1 : 0) - (hidden ? 2 : 0);
  int c = static_cast<int>(std::lround(centre));
  p.minSteps = std::max(2, c - 1);
  p.maxSteps = c + 1;
  p.tier = 1 + static_cast<int>(stage);
  return p;
}

GeneratedLevel LevelGenerator::Generate(int levelNumber) const {
  LevelPlan plan = PlanFor(levelNumber);
  std::mt19937 gen(seed_ * 2654435761u + static_cast<uint32_t>(levelNumber) * 40503u + 17u);
  // Deals of the sizes shipped need a few thousand states at the most; the bound keeps a
  // freak deal from costing more, the same on every machine.
  SolveOptions bounds;
  bounds.maxStates = 200000;

  GeneratedLevel best;
  int bestDistance = -1;
  std::vector<std::vector<int>> blocks;
  do {
    for (int attempt = 0; attempt < 400; ++attempt) {
      if (!Deal(plan, capacity_, gen, blocks)) continue;
      auto result = Solve(SolverBoard::FromBlocks(blocks, capacity_), bounds);
      if (result.status != SolveResult::Status::Solved) continue;
      int len = static_cast<int>(result.steps.size());
      int distance = len < plan.minSteps ? plan.minSteps - len : len > plan.maxSteps ? len - plan.maxSteps : 0;
      if (bestDistance < 0 || distance < bestDistance) {
        bestDistance = distance;
        best.blocks = blocks;
        best.steps = std::move(result.steps);
        if (distance == 0) break;
      }
    }
  } while (bestDistance < 0 && Roomier(plan, *this));
  best.levelNumber = levelNumber;
  best.levelType = plan.tier;
  best.capacity = capacity_;
  best.hidden = levelNumber % 5 == 0;
  best.puzzleId = "kc_" + std::to_string(seed_) + "_" + std::to_string(levelNumber);
  return best;
}

}  // namespace Korvane::Levels
