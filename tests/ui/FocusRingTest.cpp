// The focus ring: it shows round the control the keys moved to, glides to the next one and then
// stands still (so an idle screen is not drawn again), and goes away on a tap.

#include <gtest/gtest.h>

#include "engine/ui/UiFixture.h"
#include "ui/FocusRing.h"

using namespace Engine;
using Korvane::Managers::FocusRing;

namespace {

class FocusRingTest : public UiTest::UiFixture {
 protected:
  FocusRing* ring = nullptr;
  Image* image = nullptr;
  void SetUp() override {
    UiFixture::SetUp();
    auto& top = MakeCanvas("FocusCanvas", 100);
    auto& g = MakeRect("focusRing", top.transform(), {0, 0}, {0, 0});
    image = &g.AddComponent<Image>();
    World::BuildScope scope(w);
    ring = &g.AddComponent<FocusRing>();
  }
  void Key(Engine::Key k) {
    w.input().FeedKey(k, true);
    w.Frames(1);
    w.input().FeedKey(k, false);
    w.Frames(1);
  }
  Rect Shown() const { return image->rectTransform()->ScreenRect(); }
};

TEST_F(FocusRingTest, FollowsTheFocusAndRestsThere) {
  int a = 0, b = 0;
  MakeButton("left", canvas->transform(), {150, 480}, &a, {120, 80});
  MakeButton("right", canvas->transform(), {400, 480}, &b, {120, 80});
  w.Frames(1);
  EXPECT_FALSE(image->enabled);
  EXPECT_FALSE(image->raycastTarget);  // never takes a tap
  Key(Key::LeftArrow);
  ASSERT_TRUE(ring->shown());
  EXPECT_TRUE(image->enabled);
  Rect r = Shown();
  EXPECT_TRUE(r.Contains({150 - 60, 480 - 40}) && r.Contains({150 + 60, 480 + 40})) << "round the whole button";
  EXPECT_LT(r.width, 120 + 40);
  Key(Key::RightArrow);
  w.Frames(1);
  float midway = Shown().center().x;
  EXPECT_GT(midway, 150);
  EXPECT_LT(midway, 400);  // on its way
  w.Step(0.5f);
  EXPECT_NEAR(Shown().center().x, 400, 0.01f);
  Rect rest = Shown();
  w.Frames(3);
  EXPECT_EQ(Shown(), rest) << "at rest it does not move";
  Tap({20, 20});
  EXPECT_FALSE(image->enabled);
  EXPECT_FALSE(ring->shown());
}

}  // namespace
