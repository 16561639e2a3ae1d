#include "game/levels/LevelGenerator.h"

#include <algorithm>
#include <random>

namespace Korvane::Levels {

LevelPlan LevelGenerator::PlanFor(int n) const {
  LevelPlan p;
  n = std::max(n, 1);
  // A gentle start that teaches, then kinds grow every stretch of levels until the layout is
  // full, while the wanted solution length keeps rising within each size.
  if (n == 1) return {2, 1, 3, 4, 0};
  if (n == 2) return {2, 1, 4, 6, 0};
  if (n <= 5) return {3, 2, 4, 7, 1};
  if (n <= 15) return {3, 1, 6, 10, 1};
  if (n <= 40) return {4, 2, 7, 12, 2};
  if (n <= 80) return {5, 2, 9, 14, 3};
  if (n <= 150) return {6, 2, 11, 17, 4};
  if (n <= 300) return {7, 2, 13, 20, 5};
  // Past 300 the board is as large as the layout allows; the wanted length keeps climbing
  // by a step every hundred levels instead.
  int stretch = std::min((n - 301) / 100, 6);  // 0..6 over the rest of a thousand levels
  p.kinds = 7;
  p.emptyTubes = 2;
  p.tier = 6 + stretch;
  p.minSteps = 17 + stretch;
  p.maxSteps = p.minSteps + 3;
  return p;
}

GeneratedLevel LevelGenerator::Generate(int levelNumber) const {
  LevelPlan plan = PlanFor(levelNumber);
  const bool hidden = levelNumber % 5 == 0;
  if (hidden) {
    // Only top groups show: keep these a notch easier so guessing is never forced to be long.
    plan.maxSteps = std::max(plan.minSteps, plan.maxSteps - 3);
  }
  std::mt19937 gen(seed_ * 2654435761u + static_cast<uint32_t>(levelNumber) * 40503u + 17u);

  GeneratedLevel best;
  int bestDistance = -1;
  for (int attempt = 0; attempt < 400; ++attempt) {
    std::vector<int> cubes;
    for (int k = 1; k <= plan.kinds; ++k)
      for (int i = 0; i < capacity_; ++i) cubes.push_back(k);
    std::shuffle(cubes.begin(), cubes.end(), gen);

    std::vector<std::vector<int>> bottomFirst;
    for (int t = 0; t < plan.kinds; ++t)
      bottomFirst.emplace_back(cubes.begin() + t * capacity_, cubes.begin() + (t + 1) * capacity_);
    // A tube that starts as one kind teaches nothing: deal again.
    bool trivial = std::any_of(bottomFirst.begin(), bottomFirst.end(), [](const std::vector<int>& t) {
      return std::all_of(t.begin(), t.end(), [&](int k) { return k == t.front(); });
    });
    if (trivial) continue;

    std::vector<std::vector<int>> blocks;
    for (auto& t : bottomFirst) blocks.emplace_back(t.rbegin(), t.rend());
    for (int e = 0; e < plan.emptyTubes; ++e) blocks.emplace_back(static_cast<size_t>(capacity_), 0);

    auto result = Solve(SolverBoard::FromBlocks(blocks, capacity_));
    if (result.status != SolveResult::Status::Solved) continue;
    int len = static_cast<int>(result.steps.size());
    int distance = len < plan.minSteps ? plan.minSteps - len : len > plan.maxSteps ? len - plan.maxSteps : 0;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best.blocks = std::move(blocks);
      best.steps = std::move(result.steps);
      if (distance == 0) break;
    }
  }
  best.levelNumber = levelNumber;
  best.levelType = plan.tier;
  best.capacity = capacity_;
  best.hidden = hidden;
  best.puzzleId = "kc_" + std::to_string(seed_) + "_" + std::to_string(levelNumber);
  return best;
}

}  // namespace Korvane::Levels
