#include "game/levels/LevelSolver.h"

#include <algorithm>
#include <tuple>
#include <map>
#include <queue>
#include <string>
#include <unordered_set>

namespace Korvane::Levels {

SolverBoard SolverBoard::FromBlocks(const std::vector<std::vector<int>>& topFirst, int capacity) {
  SolverBoard b;
  b.capacity = capacity;
  for (const auto& blocks : topFirst) {
    std::vector<int> tube;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
      if (*it != 0 && static_cast<int>(tube.size()) < capacity) tube.push_back(*it);
    b.tubes.push_back(std::move(tube));
  }
  b.completed.assign(b.tubes.size(), false);
  return b;
}

std::pair<int, int> SolverBoard::TopGroup(size_t t) const {
  const auto& tube = tubes[t];
  if (tube.empty()) return {0, 0};
  int kind = tube.back();
  int n = 0;
  for (auto it = tube.rbegin(); it != tube.rend() && *it == kind; ++it) ++n;
  return {kind, n};
}

bool SolverBoard::CanMove(size_t from, size_t to) const {
  if (from == to || from >= tubes.size() || to >= tubes.size()) return false;
  if (completed[from] || completed[to] || tubes[from].empty()) return false;
  const auto& target = tubes[to];
  if (static_cast<int>(target.size()) >= capacity) return false;
  return target.empty() || target.back() == tubes[from].back();
}

int SolverBoard::Move(size_t from, size_t to) {
  if (!CanMove(from, to)) return 0;
  auto [kind, group] = TopGroup(from);
  int free = capacity - static_cast<int>(tubes[to].size());
  int n = std::min(group, free);
  for (int i = 0; i < n; ++i) {
    tubes[from].pop_back();
    tubes[to].push_back(kind);
  }
  const auto& target = tubes[to];
  if (static_cast<int>(target.size()) == capacity &&
      std::all_of(target.begin(), target.end(), [&](int k) { return k == target.front(); }))
    completed[to] = true;
  return n;
}

bool SolverBoard::IsWon() const {
  for (size_t i = 0; i < tubes.size(); ++i)
    if (!completed[i] && !tubes[i].empty()) return false;
  return true;
}

namespace {

// Cubes per kind that the level holds (the bound needs how many tubes each kind fills).
std::map<int, int> KindCounts(const SolverBoard& b) {
  std::map<int, int> counts;
  for (const auto& t : b.tubes)
    for (int k : t) ++counts[k];
  return counts;
}

int Bound(const SolverBoard& b, const std::map<int, int>& counts) {
  // Every group above a tube's bottom group has to leave at least once; of the tubes that
  // have a kind at the bottom, only as many as that kind fills can keep it. One move lowers
  // this sum by one at the most.
  int h = 0;
  std::map<int, int> bottoms;
  for (const auto& t : b.tubes) {
    if (t.empty()) continue;
    ++bottoms[t.front()];
    for (size_t i = 1; i < t.size(); ++i)
      if (t[i] != t[i - 1]) ++h;
  }
  for (auto [kind, n] : bottoms) {
    auto it = counts.find(kind);
    int fills = it == counts.end() ? 0 : it->second / b.capacity;
    h += std::max(0, n - fills);
  }
  return h;
}

// The state with tube order ignored: sorted per-tube byte strings.
std::string CanonicalKey(const SolverBoard& b) {
  std::vector<std::string> parts;
  parts.reserve(b.tubes.size());
  for (size_t i = 0; i < b.tubes.size(); ++i) {
    std::string s;
    s.push_back(b.completed[i] ? '\x01' : '\x02');
    for (int k : b.tubes[i]) {
      // Kinds above 250 are folded two bytes wide; level files use small numbers.
      if (k >= 0 && k < 250) {
        s.push_back(static_cast<char>(k + 3));
      } else {
        s.push_back('\xFE');
        s.append(reinterpret_cast<const char*>(&k), sizeof k);
      }
    }
    parts.push_back(std::move(s));
  }
  std::sort(parts.begin(), parts.end());
  std::string key;
  for (auto& p : parts) {
    key += p;
    key.push_back('\0');
  }
  return key;
}

struct Node {
  SolverBoard board;
  int parent;
  Step step;
  int g;
};

}  // namespace

int LowerBound(const SolverBoard& board) { return Bound(board, KindCounts(board)); }

SolveResult Solve(const SolverBoard& start, const SolveOptions& options) {
  SolveResult result;
  auto counts = KindCounts(start);
  // Every tube must end full of one kind or empty.
  for (auto [kind, n] : counts)
    if (n % start.capacity != 0) return result;
  // A board with nothing on it can never be won: the win is only looked for after a move.
  if (start.IsWon()) return result;

  std::vector<Node> nodes;
  std::unordered_set<std::string> seen;
  // Open list ordered by f, then by the deeper node (reaches a goal sooner), then by age.
  using Entry = std::tuple<int, int, int>;  // f, -g, index
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;

  nodes.push_back({start, -1, {0, 0}, 0});
  seen.insert(CanonicalKey(start));
  open.emplace(Bound(start, counts), 0, 0);

  while (!open.empty()) {
    auto [f, negG, index] = open.top();
    (void)f;
    (void)negG;
    open.pop();
    // Goal test on expansion: with ties broken towards deeper nodes, testing on generation
    // could return a path one move longer than the best.
    if (nodes[static_cast<size_t>(index)].board.IsWon()) {
      result.status = SolveResult::Status::Solved;
      for (int i = index; nodes[static_cast<size_t>(i)].parent >= 0; i = nodes[static_cast<size_t>(i)].parent)
        result.steps.push_back(nodes[static_cast<size_t>(i)].step);
      std::reverse(result.steps.begin(), result.steps.end());
      return result;
    }
    ++result.statesExpanded;
    if (nodes.size() > options.maxStates) {
      result.status = SolveResult::Status::GaveUp;
      return result;
    }
    const size_t n = nodes[static_cast<size_t>(index)].board.tubes.size();
    for (size_t from = 0; from < n; ++from) {
      for (size_t to = 0; to < n; ++to) {
        const Node& cur = nodes[static_cast<size_t>(index)];
        if (!cur.board.CanMove(from, to)) continue;
        SolverBoard next = cur.board;
        next.Move(from, to);
        int g = cur.g + 1;
        if (!seen.insert(CanonicalKey(next)).second) continue;
        int h = next.IsWon() ? 0 : Bound(next, counts);
        nodes.push_back({std::move(next), index, {static_cast<int>(from), static_cast<int>(to)}, g});
        open.emplace(g + h, -g, static_cast<int>(nodes.size() - 1));
      }
    }
  }
  return result;  // every reachable state seen: no solution
}

bool Replay(SolverBoard board, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    auto [from, to] = steps[i];
    if (from < 0 || to < 0) return false;
    if (board.Move(static_cast<size_t>(from), static_cast<size_t>(to)) == 0) return false;
    if (board.IsWon()) return i + 1 == steps.size();
  }
  return false;
}

}  // namespace Korvane::Levels
