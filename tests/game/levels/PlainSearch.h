#pragma once
// The reference the level solver's lengths are checked against: breadth-first search over
// exact boards, with the move rule written out again here from the game's own rules and
// nothing else: no lower bound, no merging of boards that differ only in the order of their
// tubes, no moves done ahead. It shares no code with the solver, so a fault in one shows as a
// difference from the other.
//
// The rule: a move takes the source's top group (the run of one kind at the top) and drops as
// many of its cubes as the target has free cells; the source must hold cubes and the target
// must have a free cell and be empty or show the same kind on top; neither may be completed.
// A tube is completed when a move ends in it and leaves it full of one kind (a tube that
// starts so is not). The level is won when, after a move, every tube is completed or empty.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace LevelsTest {

struct PlainAnswer {
  enum class Outcome { Shortest, Unsolvable, GaveUp };
  Outcome outcome = Outcome::GaveUp;
  int length = -1;    // moves of a shortest solution, when Shortest
  size_t states = 0;  // boards held when it answered
};

// `topFirst` as level files list tubes: top slot first, 0 for an empty slot, zeros skipped
// and cubes beyond `capacity` dropped (the bottom ones are kept). Gives up past `maxStates`.
inline PlainAnswer PlainShortest(const std::vector<std::vector<int>>& topFirst, int capacity,
                                 size_t maxStates = 2'000'000) {
  // A board is a row of bytes: per tube, a completed flag, the cube count and `capacity`
  // cells bottom first (kinds as 1..255, unused cells 0).
  const size_t tubes = topFirst.size(), cell = static_cast<size_t>(capacity) + 2, width = tubes * cell;
  std::vector<int> kinds;
  for (const auto& t : topFirst)
    for (int b : t)
      if (b != 0 && std::find(kinds.begin(), kinds.end(), b) == kinds.end()) kinds.push_back(b);
  PlainAnswer answer;
  if (kinds.size() > 255 || capacity < 1 || capacity > 250) return answer;

  std::vector<uint8_t> start(width, 0);
  for (size_t t = 0; t < tubes; ++t) {
    uint8_t* s = start.data() + t * cell;
    for (auto it = topFirst[t].rbegin(); it != topFirst[t].rend(); ++it) {
      if (*it == 0 || s[1] >= capacity) continue;
      s[2 + s[1]++] = static_cast<uint8_t>(std::find(kinds.begin(), kinds.end(), *it) - kinds.begin() + 1);
    }
  }

  std::vector<uint8_t> boards = start;  // every board reached, in the order reached
  auto at = [&](size_t i) { return boards.data() + i * width; };
  struct Key {  // a board by its place in `boards`
    const std::vector<uint8_t>* boards;
    size_t width;
    std::string_view operator()(size_t i) const {
      return {reinterpret_cast<const char*>(boards->data() + i * width), width};
    }
  };
  struct Hash {
    Key key;
    size_t operator()(size_t i) const { return std::hash<std::string_view>()(key(i)); }
  };
  struct Same {
    Key key;
    bool operator()(size_t a, size_t b) const { return key(a) == key(b); }
  };
  const Key key{&boards, width};
  std::unordered_set<size_t, Hash, Same> seen(1024, Hash{key}, Same{key});
  seen.insert(0);

  std::vector<uint8_t> next(width);
  size_t layerBegin = 0, layerEnd = 1;
  for (int depth = 1; layerBegin < layerEnd; ++depth) {
    for (size_t i = layerBegin; i < layerEnd; ++i) {
      for (size_t from = 0; from < tubes; ++from) {
        for (size_t to = 0; to < tubes; ++to) {
          const uint8_t* f = at(i) + from * cell;
          const uint8_t* t = at(i) + to * cell;
          if (from == to || f[0] || t[0] || f[1] == 0 || t[1] >= capacity) continue;
          const uint8_t kind = f[2 + f[1] - 1];
          if (t[1] != 0 && t[2 + t[1] - 1] != kind) continue;
          std::memcpy(next.data(), at(i), width);
          uint8_t* nf = next.data() + from * cell;
          uint8_t* nt = next.data() + to * cell;
          while (nf[1] > 0 && nf[2 + nf[1] - 1] == kind && nt[1] < capacity) {
            nf[2 + --nf[1]] = 0;
            nt[2 + nt[1]++] = kind;
          }
          // The win is only looked for when a move completes a tube.
          bool won = nt[1] == capacity && std::all_of(nt + 2, nt + 2 + capacity, [&](uint8_t k) { return k == kind; });
          if (won) nt[0] = 1;
          for (size_t u = 0; u < tubes && won; ++u) won = next[u * cell] || next[u * cell + 1] == 0;
          if (won) {
            answer.outcome = PlainAnswer::Outcome::Shortest;
            answer.length = depth;
            answer.states = seen.size();
            return answer;
          }
          const size_t index = boards.size() / width;
          boards.insert(boards.end(), next.begin(), next.end());
          if (!seen.insert(index).second) {
            boards.resize(index * width);
          } else if (seen.size() > maxStates) {
            answer.states = seen.size();
            return answer;
          }
        }
      }
    }
    layerBegin = layerEnd;
    layerEnd = boards.size() / width;
  }
  answer.outcome = PlainAnswer::Outcome::Unsolvable;
  answer.states = seen.size();
  return answer;
}

}  // namespace LevelsTest
