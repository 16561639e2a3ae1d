#pragma once
// Seedable random numbers, one generator per World so tests are repeatable.

#include <cstdint>
#include <random>

namespace Engine {

class RandomState {
 public:
  explicit RandomState(uint32_t seed = 5489u) : gen_(seed) {}
  void InitState(uint32_t seed) { gen_.seed(seed); }
  // [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  // [min, max], both ends included.
  float Range(float min, float max);
  float value();  // [0, 1]
  std::mt19937& generator() { return gen_; }

 private:
  std::mt19937 gen_;
};

// The current world's generator.
class Random {
 public:
  static void InitState(uint32_t seed);
  static int Range(int min, int maxExclusive);
  static float Range(float min, float max);
  static float value();
};

}  // namespace Engine
