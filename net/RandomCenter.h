#pragma once
// Every random draw of the payment framework goes through here, over the engine's generator.
// The first use seeds that generator with the millisecond part of the local time.

#include <cstdint>
#include <vector>

#include "ui/CSingleton.h"

namespace NetWork {

class RandomCenter : public Korvane::Utils::CSingleton<RandomCenter> {
 public:
  void InitState(uint32_t seed);
  float GetRandom();                          // [0, 1]
  float GetFloatRange(float min, float max);  // between the bounds
  int GetIntRange(int min, int max);          // min included, max excluded
  // Distinct integers of [min, max): drawn until `count` are found or 100000 draws were made;
  // when the range is not larger than `count`, all of it in ascending order.
  std::vector<int> GetRandomList(int min, int max, int count);

 private:
  friend class Korvane::Utils::CSingleton<RandomCenter>;
  RandomCenter();
};

}  // namespace NetWork
