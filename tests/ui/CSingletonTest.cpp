/*
 * Checks that CSingleton builds its object on the first call to Instance and gives later callers
 * the same one.
 */
#include <gtest/gtest.h>

#include "ui/CSingleton.h"

using Korvane::Utils::CSingleton;

namespace {

class RandomCenterLike : public CSingleton<RandomCenterLike> {
 public:
  inline static int constructed = 0;
  int draws = 0;

 private:
  friend class CSingleton<RandomCenterLike>;
  RandomCenterLike() { ++constructed; }  // only the base makes it
};

TEST(CSingletonTest, MadeOnFirstUseOnceAndShared) {
  // The counter lasts as long as the process, so zero here requires that nothing has called
  // Instance before.
  EXPECT_EQ(RandomCenterLike::constructed, 0);
  RandomCenterLike& a = RandomCenterLike::Instance();
  EXPECT_EQ(RandomCenterLike::constructed, 1);
  a.draws = 5;
  RandomCenterLike& b = RandomCenterLike::Instance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.draws, 5);
  EXPECT_EQ(RandomCenterLike::constructed, 1);
}

}  // namespace
