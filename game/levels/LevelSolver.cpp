#include "game/levels/LevelSolver.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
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

// A board packed a byte a cell: per tube one byte of length (high bit: completed) and
// `capacity` bytes of kinds, bottom first, as small numbers 1..K.
class Packing {
 public:
  static constexpr int kMaxKinds = 255;
  static constexpr int kMaxCapacity = 127;

  Packing(const SolverBoard& b, const std::map<int, int>& counts) : tubes_(b.tubes.size()), cap_(b.capacity) {
    uint8_t id = 0;
    for (auto [kind, n] : counts) {
      ids_[kind] = ++id;
      fills_.push_back(n / cap_);
    }
  }
  size_t tubes() const { return tubes_; }
  size_t slot() const { return static_cast<size_t>(cap_) + 1; }
  size_t width() const { return tubes_ * slot(); }

  void Pack(const SolverBoard& b, uint8_t* out) const {
    std::fill(out, out + width(), 0);
    for (size_t t = 0; t < tubes_; ++t) {
      uint8_t* s = out + t * slot();
      s[0] = static_cast<uint8_t>(b.tubes[t].size()) | (b.completed[t] ? 0x80 : 0);
      for (size_t i = 0; i < b.tubes[t].size(); ++i) s[1 + i] = ids_.at(b.tubes[t][i]);
    }
  }

  static int Length(const uint8_t* s) { return s[0] & 0x7f; }
  static bool Completed(const uint8_t* s) { return (s[0] & 0x80) != 0; }
  const uint8_t* Tube(const uint8_t* board, size_t t) const { return board + t * slot(); }
  uint8_t* Tube(uint8_t* board, size_t t) const { return board + t * slot(); }

  bool CanMove(const uint8_t* board, size_t from, size_t to) const {
    if (from == to) return false;
    const uint8_t* f = Tube(board, from);
    const uint8_t* t = Tube(board, to);
    if (Completed(f) || Completed(t) || Length(f) == 0 || Length(t) >= cap_) return false;
    return Length(t) == 0 || t[Length(t)] == f[Length(f)];
  }

  // Carries out a legal move on `board`.
  void Move(uint8_t* board, size_t from, size_t to) const {
    uint8_t* f = Tube(board, from);
    uint8_t* t = Tube(board, to);
    int fl = Length(f), tl = Length(t);
    uint8_t kind = f[fl];
    int group = 0;
    while (group < fl && f[fl - group] == kind) ++group;
    int n = std::min(group, cap_ - tl);
    for (int i = 0; i < n; ++i) {
      t[1 + tl + i] = kind;
      f[fl - i] = 0;
    }
    fl -= n;
    tl += n;
    f[0] = static_cast<uint8_t>(fl);
    bool full = tl == cap_ && std::all_of(t + 1, t + 1 + tl, [&](uint8_t k) { return k == t[1]; });
    t[0] = static_cast<uint8_t>(tl) | (full ? 0x80 : 0);
  }

  bool IsWon(const uint8_t* board) const {
    for (size_t t = 0; t < tubes_; ++t) {
      const uint8_t* s = Tube(board, t);
      if (!Completed(s) && Length(s) != 0) return false;
    }
    return true;
  }

  // The same bound as Bound(), on a packed board.
  int LowerBound(const uint8_t* board) const {
    int h = 0;
    bottoms_.assign(fills_.size() + 1, 0);
    for (size_t t = 0; t < tubes_; ++t) {
      const uint8_t* s = Tube(board, t);
      int len = Length(s);
      if (len == 0) continue;
      ++bottoms_[s[1]];
      for (int i = 2; i <= len; ++i)
        if (s[i] != s[i - 1]) ++h;
    }
    for (size_t k = 1; k < bottoms_.size(); ++k) h += std::max(0, bottoms_[k] - fills_[k - 1]);
    return h;
  }

  // The board with tube order ignored: its tubes sorted.
  void Canonical(const uint8_t* board, uint8_t* out) const {
    order_.resize(tubes_);
    for (size_t t = 0; t < tubes_; ++t) order_[t] = Tube(board, t);
    const size_t n = slot();
    std::sort(order_.begin(), order_.end(), [n](const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, n) < 0; });
    for (size_t t = 0; t < tubes_; ++t) std::memcpy(out + t * n, order_[t], n);
  }

 private:
  size_t tubes_;
  int cap_;
  std::map<int, uint8_t> ids_;
  std::vector<int> fills_;
  mutable std::vector<int> bottoms_;
  mutable std::vector<const uint8_t*> order_;
};

// Pours every tube that starts full of a kind held nowhere else into an empty tube, where it
// completes. Each such tube needs exactly that one move in any solution and the move changes
// nothing for the other tubes (the poured tube leaves an empty one behind), so doing them
// first keeps the solution shortest.
std::vector<Step> PourSortedTubes(SolverBoard& b, const std::map<int, int>& counts) {
  std::vector<Step> steps;
  std::map<int, int> inSortedTubes;
  auto sortedTube = [&](size_t t) {
    const auto& tube = b.tubes[t];
    return !b.completed[t] && static_cast<int>(tube.size()) == b.capacity &&
           std::all_of(tube.begin(), tube.end(), [&](int k) { return k == tube.front(); });
  };
  for (size_t t = 0; t < b.tubes.size(); ++t)
    if (sortedTube(t)) inSortedTubes[b.tubes[t].front()] += b.capacity;
  for (size_t t = 0; t < b.tubes.size(); ++t) {
    if (!sortedTube(t) || inSortedTubes[b.tubes[t].front()] != counts.at(b.tubes[t].front())) continue;
    auto empty = std::find_if(b.tubes.begin(), b.tubes.end(), [](const std::vector<int>& e) { return e.empty(); });
    if (empty == b.tubes.end()) break;
    size_t to = static_cast<size_t>(empty - b.tubes.begin());
    b.Move(t, to);
    steps.emplace_back(static_cast<int>(t), static_cast<int>(to));
  }
  return steps;
}

struct Node {
  int32_t parent;
  uint16_t from, to;
  int32_t g;  // moves from the start; kSuperseded once a shorter way to its state is known
};
constexpr int32_t kSuperseded = -1;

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
  if (counts.size() > static_cast<size_t>(Packing::kMaxKinds) || start.capacity > Packing::kMaxCapacity ||
      start.tubes.size() > 0xFFFF) {
    result.status = SolveResult::Status::TooLarge;
    result.why = "more kinds, tubes or cells a tube than the search holds";
    return result;
  }

  SolverBoard board = start;
  std::vector<Step> prefix = PourSortedTubes(board, counts);
  auto solved = [&](std::vector<Step> rest) {
    result.status = SolveResult::Status::Solved;
    result.steps = prefix;
    result.steps.insert(result.steps.end(), rest.begin(), rest.end());
    return result;
  };
  if (board.IsWon()) return solved({});

  const Packing pack(board, counts);
  const size_t width = pack.width();
  std::vector<uint8_t> boards;      // each node's board, in tube order
  std::vector<uint8_t> canonicals;  // and with tube order ignored, for the seen set
  std::vector<Node> nodes;
  auto canonicalOf = [&](uint32_t i) { return canonicals.data() + size_t{i} * width; };
  struct Hash {
    const std::vector<uint8_t>* data;
    size_t width;
    size_t operator()(uint32_t i) const {
      return std::hash<std::string_view>()(
          std::string_view(reinterpret_cast<const char*>(data->data() + size_t{i} * width), width));
    }
  };
  struct Equal {
    const std::vector<uint8_t>* data;
    size_t width;
    bool operator()(uint32_t a, uint32_t b) const {
      return std::memcmp(data->data() + size_t{a} * width, data->data() + size_t{b} * width, width) == 0;
    }
  };
  std::unordered_set<uint32_t, Hash, Equal> seen(64, Hash{&canonicals, width}, Equal{&canonicals, width});
  // Open list ordered by f, then by the deeper node (reaches a goal sooner), then by age.
  using Entry = std::tuple<int, int, int>;  // f, -g, index
  std::vector<Entry> open;
  auto push = [&](Entry e) {
    open.push_back(e);
    std::push_heap(open.begin(), open.end(), std::greater<>());
  };
  auto bytesNow = [&] {
    // The seen set's nodes cost about a pointer, the index, its hash and the allocator's share.
    return boards.capacity() + canonicals.capacity() + nodes.capacity() * sizeof(Node) + open.capacity() * sizeof(Entry) +
           seen.size() * 32 + seen.bucket_count() * sizeof(void*);
  };
  const auto began = std::chrono::steady_clock::now();
  auto tooLarge = [&](std::string why) {
    result.status = SolveResult::Status::TooLarge;
    result.why = std::move(why);
    result.statesStored = nodes.size();
    result.bytesUsed = std::max(result.bytesUsed, bytesNow());
    return result;
  };

  // A new node at the back of the arrays; false (and nothing kept) when its state was already
  // reached in as few moves, or when keeping it would take the arrays past the memory bound
  // (then `full` is set). A state reached in fewer moves than before is kept again as a new
  // node that the seen set points at, and the old node is marked superseded: the first path
  // to a state is not always its shortest, and the old node's children keep their parent.
  bool full = false;
  auto add = [&](int parent, size_t from, size_t to, int g) {
    size_t at = nodes.size();
    if (boards.capacity() < (at + 1) * width) {
      // Growing keeps the old and the new arrays at once for a moment.
      size_t grown = std::max<size_t>(boards.capacity() * 2, (at + 1) * width);
      if (bytesNow() + 2 * grown > options.maxBytes) {
        full = true;
        return false;
      }
      boards.reserve(grown);
      canonicals.reserve(grown);
    }
    boards.resize((at + 1) * width);
    canonicals.resize((at + 1) * width);
    uint8_t* b = boards.data() + at * width;
    if (parent < 0) {
      pack.Pack(board, b);
    } else {
      std::memcpy(b, boards.data() + static_cast<size_t>(parent) * width, width);
      pack.Move(b, from, to);
    }
    pack.Canonical(b, canonicalOf(static_cast<uint32_t>(at)));
    auto [it, fresh] = seen.insert(static_cast<uint32_t>(at));
    if (!fresh) {
      Node& known = nodes[*it];
      if (known.g <= g) {
        boards.resize(at * width);
        canonicals.resize(at * width);
        return false;
      }
      known.g = kSuperseded;
      seen.erase(it);
      seen.insert(static_cast<uint32_t>(at));
    }
    nodes.push_back({parent, static_cast<uint16_t>(from), static_cast<uint16_t>(to), g});
    return true;
  };

  add(-1, 0, 0, 0);
  push({pack.LowerBound(boards.data()), 0, 0});
  const size_t n = pack.tubes();
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), std::greater<>());
    auto [f, negG, index] = open.back();
    (void)f;
    open.pop_back();
    // An entry left behind by a shorter way to the same state.
    if (nodes[static_cast<size_t>(index)].g != -negG) continue;
    // Goal test on expansion: with ties broken towards deeper nodes, testing on generation
    // could return a path one move longer than the best.
    if (pack.IsWon(boards.data() + static_cast<size_t>(index) * width)) {
      std::vector<Step> rest;
      for (int i = index; nodes[static_cast<size_t>(i)].parent >= 0; i = nodes[static_cast<size_t>(i)].parent)
        rest.emplace_back(nodes[static_cast<size_t>(i)].from, nodes[static_cast<size_t>(i)].to);
      std::reverse(rest.begin(), rest.end());
      result.statesStored = nodes.size();
      result.bytesUsed = std::max(result.bytesUsed, bytesNow());
      return solved(std::move(rest));
    }
    ++result.statesExpanded;
    if (options.maxStates && nodes.size() > options.maxStates)
      return tooLarge(fmt::format("more than {0} states", options.maxStates));
    if (full || bytesNow() > options.maxBytes)
      return tooLarge(fmt::format("more than {0:.0f} MiB of states", static_cast<double>(options.maxBytes) / (1 << 20)));
    if ((result.statesExpanded & 255) == 0) {
      result.bytesUsed = std::max(result.bytesUsed, bytesNow());
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      if (seconds > options.maxSeconds) return tooLarge(fmt::format("more than {0} s of search", options.maxSeconds));
    }
    const int g = nodes[static_cast<size_t>(index)].g + 1;
    for (size_t from = 0; from < n && !full; ++from) {
      for (size_t to = 0; to < n; ++to) {
        if (!pack.CanMove(boards.data() + static_cast<size_t>(index) * width, from, to)) continue;
        if (!add(index, from, to, g)) {
          if (full) break;
          continue;
        }
        const uint8_t* child = boards.data() + (nodes.size() - 1) * width;
        int h = pack.IsWon(child) ? 0 : pack.LowerBound(child);
        push({g + h, -g, static_cast<int>(nodes.size() - 1)});
      }
    }
  }
  result.statesStored = nodes.size();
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
