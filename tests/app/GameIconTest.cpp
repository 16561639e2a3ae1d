// The desktop icon, painted from the game's own cubes: every size is the same picture, opaque
// inside its rounded square and clear in the corners.

#include <gtest/gtest.h>

#include "art/GameIcon.h"

namespace {

struct Mean {
  double r = 0, g = 0, b = 0;
};

// The mean colour of the part of the picture from (x0, y0) to (x1, y1), in fractions of its side.
Mean MeanOf(const std::vector<uint32_t>& px, int n, float x0, float y0, float x1, float y1) {
  Mean m;
  int count = 0;
  for (int y = static_cast<int>(y0 * n); y < static_cast<int>(y1 * n); ++y)
    for (int x = static_cast<int>(x0 * n); x < static_cast<int>(x1 * n); ++x, ++count) {
      uint32_t p = px[static_cast<size_t>(y) * n + x];
      m.r += p & 0xFF, m.g += (p >> 8) & 0xFF, m.b += (p >> 16) & 0xFF;
    }
  if (count > 0) m.r /= count, m.g /= count, m.b /= count;
  return m;
}

TEST(GameIconTest, EverySizeIsTheSameRoundedPictureOfThreeCubes) {
  for (int n : {16, 32, 48, 256}) {
    std::vector<uint32_t> px = Korvane::App::PaintGameIcon(n);
    ASSERT_EQ(px.size(), static_cast<size_t>(n * n)) << n;
    auto alpha = [&](float fx, float fy) { return px[static_cast<size_t>(fy * n) * n + static_cast<size_t>(fx * n)] >> 24; };
    EXPECT_EQ(alpha(0, 0), 0u) << n << ": the corners are clear";
    EXPECT_EQ(alpha(0.99f, 0.99f), 0u) << n;
    EXPECT_EQ(alpha(0.15f, 0.3f), 255u) << n << ": the square is opaque";
    // A red cube at the lower left, a blue one at the lower right and a yellow one on top.
    Mean left = MeanOf(px, n, 0.14f, 0.56f, 0.44f, 0.86f);
    Mean right = MeanOf(px, n, 0.56f, 0.56f, 0.86f, 0.86f);
    Mean top = MeanOf(px, n, 0.35f, 0.17f, 0.65f, 0.47f);
    EXPECT_GT(left.r, left.b + 60) << n;
    EXPECT_GT(right.b, right.r + 60) << n;
    EXPECT_GT(top.g, top.b + 60) << n;
    EXPECT_GT(top.r, top.b + 60) << n;
  }
}

}  // namespace
