/*
 * Checks the random generator both as a bare RandomState and through the static Random calls,
 * which act on the current world's own generator. The tests rely on seeding: equal seeds must
 * replay equal draws. Range tests draw many times and check the bounds.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/FixedStep.h"
#include "engine/Random.h"

using namespace Engine;

namespace {

// Mixes int, float and unit draws, so a comparison also covers how the three kinds advance one
// shared state.
std::vector<float> Draw(RandomState& r, int n) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(static_cast<float>(r.Range(0, 1000)));
    out.push_back(r.Range(-5.0f, 5.0f));
    out.push_back(r.value());
  }
  return out;
}

TEST(RandomTest, SameSeedSameSequence) {
  RandomState a(42), b(42), c(43);
  auto first = Draw(a, 50);
  EXPECT_EQ(first, Draw(b, 50));
  EXPECT_NE(first, Draw(c, 50));
  a.InitState(42);  // reseeding starts the sequence again
  EXPECT_EQ(Draw(a, 50), first);
}

TEST(RandomTest, EachWorldHasItsOwnGenerator) {
  TestWorld w1;
  Random::InitState(7);
  // Over a range this wide, a match by chance is about one in a billion.
  int x1 = Random::Range(0, 1 << 30);
  Random::InitState(7);
  {
    TestWorld w2;  // now current, with a generator of its own
    Random::InitState(7);
    for (int i = 0; i < 10; ++i) Random::Range(0, 10);
  }
  EXPECT_EQ(World::Current(), &w1);
  EXPECT_EQ(Random::Range(0, 1 << 30), x1);  // w2's draws took nothing from w1's sequence
}

TEST(RandomTest, IntRangeStaysInsideAndCoversItsBounds) {
  RandomState r(1);
  struct Case {
    int min, maxExclusive;
  };
  // For example {-10, -7} may give -10, -9 and -8, so 3 distinct values. With at most 7 to find,
  // 2000 draws make a miss practically impossible.
  const Case cases[] = {{0, 2}, {-3, 4}, {5, 6}, {-10, -7}};
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.Range(c.min, c.maxExclusive);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.maxExclusive);
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.maxExclusive - c.min)) << c.min << ".." << c.maxExclusive;
  }
}

TEST(RandomTest, EmptyOrBackwardIntRangeGivesItsMin) {
  RandomState r(1);
  struct Case {
    int min, maxExclusive;
  };
  // The minimum is the first argument, not the smaller: {5, 2} gives 5.
  const Case cases[] = {{3, 3}, {5, 2}, {0, 0}, {-1, -4}};
  for (const auto& c : cases) EXPECT_EQ(r.Range(c.min, c.maxExclusive), c.min) << c.min << ", " << c.maxExclusive;
}

TEST(RandomTest, FloatRangeIncludesBothEndsOrder) {
  RandomState r(9);
  for (int i = 0; i < 5000; ++i) {
    float v = r.Range(2.0f, 3.0f);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 3.0f);
    float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    float back = r.Range(3.0f, 2.0f);  // either order means the same range
    ASSERT_GE(back, 2.0f);
    ASSERT_LE(back, 3.0f);
  }
  EXPECT_EQ(r.Range(4.5f, 4.5f), 4.5f);
}

}  // namespace
