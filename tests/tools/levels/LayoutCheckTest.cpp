// The level tool's fit check on the game scene's own board: which numbers of tubes still show
// well after three added tubes.

#include <gtest/gtest.h>

#include <map>

#include "tools/levels/LayoutCheck.h"

TEST(LayoutCheckTest, WhatFitsAfterThreeAddedTubes) {
  // Up to four tubes share one row, which the game's view widens for as the added tubes fill
  // it; from five on two rows take the added tubes in turn, and up to seven a row stand in the
  // view the game frames its largest board in. Twelve tubes make rows of eight.
  const std::map<int, bool> fits{{0, false}, {1, true}, {2, true}, {3, true},  {4, true},  {5, true},   {6, true},
                                 {7, true},  {8, true}, {9, true}, {10, true}, {11, true}, {12, false}, {15, false}};
  for (auto [tubes, expected] : fits) EXPECT_EQ(Korvane::Tools::FitsWithAddedTubes(tubes), expected) << tubes;
}
