/*
 * Forwards each draw to the engine's generator and keeps no state of its own, so reseeding here
 * also changes what direct users of Engine::Random get.
 */
#include "net/RandomCenter.h"

#include <algorithm>
#include <chrono>

#include "engine/Random.h"

namespace NetWork {

RandomCenter::RandomCenter() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
  Engine::Random::InitState(static_cast<uint32_t>(ms));
}

void RandomCenter::InitState(uint32_t seed) { Engine::Random::InitState(seed); }
float RandomCenter::GetRandom() { return Engine::Random::value(); }
float RandomCenter::GetFloatRange(float min, float max) { return Engine::Random::Range(min, max); }
int RandomCenter::GetIntRange(int min, int max) { return Engine::Random::Range(min, max); }

std::vector<int> RandomCenter::GetRandomList(int min, int max, int count) {
  std::vector<int> list;
  // The subtraction is done in 64 bits so that a very wide range cannot overflow. Bounds 0 and 10
  // with count 3 lead to drawing; bounds 0 and 3 with count 3 return 0, 1, 2.
  if (static_cast<int64_t>(max) - min > count) {
    for (int draws = 0; draws < 100000 && static_cast<int>(list.size()) < count; ++draws) {
      int v = GetIntRange(min, max);
      if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
    }
  } else {
    for (int v = min; v < max; ++v) list.push_back(v);
  }
  return list;
}

}  // namespace NetWork
