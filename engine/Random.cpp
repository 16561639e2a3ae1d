#include "engine/Random.h"

#include "engine/World.h"

namespace Engine {

int RandomState::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  std::uniform_int_distribution<int> d(min, maxExclusive - 1);
  return d(gen_);
}

float RandomState::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  // Scale a [0, 1] draw so that both ends can come out.
  float u = value();
  return min + (max - min) * u;
}

float RandomState::value() {
  // 24 bits, divided by 2^24 - 1, so 0 and 1 are both reachable.
  uint32_t bits = gen_() >> 8;
  return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

namespace {
RandomState& Current() {
  static RandomState fallback;
  World* w = World::Current();
  return w ? w->random() : fallback;
}
}  // namespace

void Random::InitState(uint32_t seed) { Current().InitState(seed); }
int Random::Range(int min, int maxExclusive) { return Current().Range(min, maxExclusive); }
float Random::Range(float min, float max) { return Current().Range(min, max); }
float Random::value() { return Current().value(); }

}  // namespace Engine
