/*
 * Feeds pointer input into a small world and checks which UI object gets the click, enter or exit.
 * The tap tests stack buttons, groups and canvases at one screen point and tell by separate
 * counters which of them took the tap. The still-pointer tests collect the UI through a
 * FrameRenderer in the world's render step and count the looks under a pointer that stays put,
 * then change the scene beneath it. The closing test does without that render step and expects the
 * change to be found all the same.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/FrameRenderer.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/UiGraphicList.h"
#include "UiFixture.h"

using namespace Engine;
using UiTest::UiFixture;

namespace {

class EventSystemTest : public UiFixture {};

TEST_F(EventSystemTest, TapOnButtonClicksOnce) {
  int clicks = 0;
  MakeButton("ok", canvas->transform(), {270, 480}, &clicks);
  w.Frames(1);
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);
  Tap({100, 100});  // beside it
  EXPECT_EQ(clicks, 1);
}

// The press and the release fall in separate frames, and the move to {20, 20} is fed before the
// release, so the button goes up away from where it went down.
TEST_F(EventSystemTest, ReleaseAwayFromThePressedButtonDoesNotClick) {
  int clicks = 0;
  MakeButton("ok", canvas->transform(), {270, 480}, &clicks);
  w.Frames(1);
  auto& in = w.input();
  in.FeedMousePosition({270, 480});
  in.FeedMouseButton(0, true);
  w.Frames(1);
  in.FeedMousePosition({20, 20});
  in.FeedMouseButton(0, false);
  w.Frames(1);
  EXPECT_EQ(clicks, 0);
}

// What stops a tap from clicking, and what does not.
struct BlockCase {
  // Also the suffix of the generated test name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  bool buttonInteractable;
  bool groupInteractable;
  bool groupBlocksRaycasts;
  // At 0 the group takes no taps even with both of its flags on, as the last case shows.
  float groupAlpha;
  int expectedClicks;
};

class TapBlockingTest : public UiFixture, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(TapBlockingTest, ClicksOnlyWhenEverythingAllows) {
  const BlockCase& c = GetParam();
  // The panel is centred and 540 x 960, so its corner lies at the canvas origin and {270, 480}
  // inside it is the same point on the screen.
  auto& panel = MakeRect("panel", canvas->transform(), {270, 480}, {540, 960});
  auto& group = panel.AddComponent<CanvasGroup>();
  group.interactable = c.groupInteractable;
  group.blocksRaycasts = c.groupBlocksRaycasts;
  group.alpha = c.groupAlpha;
  int clicks = 0;
  auto& b = MakeButton("b", panel.transform(), {270, 480}, &clicks);
  b.interactable = c.buttonInteractable;
  w.Frames(1);
  Tap({270, 480});
  EXPECT_EQ(clicks, c.expectedClicks);
}

// Apart from hidden_group, which sets all three group values as a closed panel would, each
// blocking case changes a single value from all_on, so a failure names its cause.
INSTANTIATE_TEST_SUITE_P(Cases, TapBlockingTest,
                         ::testing::Values(BlockCase{"all_on", true, true, true, 1, 1},
                                           BlockCase{"button_off", false, true, true, 1, 0},
                                           BlockCase{"group_not_interactable", true, false, true, 1, 0},
                                           BlockCase{"hidden_group", true, false, false, 0, 0},
                                           BlockCase{"transparent_takes_no_taps", true, true, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventSystemTest, HiddenGroupLetsTheTapThroughToWhatIsBelow) {
  int below = 0, above = 0;
  MakeButton("below", canvas->transform(), {270, 480}, &below);
  auto& overlay = MakeRect("overlay", canvas->transform(), {270, 480}, {540, 960});
  auto& g = overlay.AddComponent<CanvasGroup>();
  MakeButton("above", overlay.transform(), {270, 480}, &above);
  w.Frames(1);
  // The overlay's button must win first. That proves it really lies on top; otherwise the second
  // tap could reach the lower button merely because the two do not overlap.
  Tap({270, 480});
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);
  g.alpha = 0;
  g.blocksRaycasts = false;
  g.interactable = false;
  Tap({270, 480});
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 1);
}

TEST_F(EventSystemTest, FadedOutPanelWithItsFlagsStillOnLetsTheTapThrough) {
  // A toast that was faded out but never told to stop blocking sits over the booster buttons.
  int below = 0, above = 0;
  MakeButton("booster", canvas->transform(), {270, 480}, &below);
  auto& toast = MakeRect("toast", canvas->transform(), {270, 480}, {540, 200});
  auto& g = toast.AddComponent<CanvasGroup>();
  // Positions count from the parent's corner: the toast is 200 high around 480, so it spans 380 to
  // 580, and 100 inside it is 480 on the screen, right over the booster.
  MakeButton("strip", toast.transform(), {270, 100}, &above);  // the toast's own middle
  g.alpha = 0;
  w.Frames(1);
  Tap({270, 480});
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 0);
  g.alpha = 0.5f;  // half faded in: it is there again
  Tap({270, 480});
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 1);
}

// A disabled button differs from a hidden group: it is still hit and ends the search, it just does
// not click. Both counters staying at 0 is what tells the two apart.
TEST_F(EventSystemTest, NonInteractableButtonStillSwallowsTheTap) {
  // A greyed-out button on top of another must not pass the tap on to it.
  int below = 0, above = 0;
  MakeButton("below", canvas->transform(), {270, 480}, &below);
  MakeButton("above", canvas->transform(), {270, 480}, &above).interactable = false;
  w.Frames(1);
  Tap({270, 480});
  EXPECT_EQ(above, 0);
  EXPECT_EQ(below, 0);
}

TEST_F(EventSystemTest, TopMostTargetWins) {
  int first = 0, second = 0, onTopCanvas = 0;
  MakeButton("first", canvas->transform(), {270, 480}, &first);
  MakeButton("second", canvas->transform(), {300, 480}, &second);
  w.Frames(1);
  Tap({280, 480});  // both overlap here; the later sibling is drawn over the earlier
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  // A canvas made earlier but sorted higher draws (and takes taps) on top.
  canvas->GetComponent<Canvas>()->sortingOrder = 0;
  // The orders are 5 for Popup, 1 for Late and 0 for the first canvas.
  auto& popup = MakeCanvas("Popup", 5);
  auto& top = MakeButton("top", popup.transform(), {280, 480}, &onTopCanvas);
  (void)top;
  // Made last but sorted below Popup: if creation order decided between canvases, this one would
  // take the tap.
  auto& late = MakeCanvas("Late", 1);
  int lateClicks = 0;
  MakeButton("late", late.transform(), {280, 480}, &lateClicks);
  w.Frames(1);
  Tap({280, 480});
  EXPECT_EQ(onTopCanvas, 1);
  EXPECT_EQ(lateClicks, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(EventSystemTest, TapOnAChildLabelReachesTheButton) {
  int clicks = 0;
  auto& b = MakeButton("b", canvas->transform(), {270, 480}, &clicks, {200, 80});
  // {100, 40} is the middle of the 200 x 80 button, so the tap hits the label first and has to be
  // handed up to the parent's handler.
  auto& label = MakeRect("label", b.transform(), {100, 40}, {180, 60});
  label.AddComponent<Image>();  // a raycast target without a handler of its own
  w.Frames(1);
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, EnterAndExitFollowThePointer) {
  auto& g = MakeRect("hot", canvas->transform(), {270, 480}, {100, 100});
  g.AddComponent<Image>();
  auto& trig = g.AddComponent<EventTrigger>();
  int enters = 0, exits = 0;
  auto s1 = trig.onPointerEnter.Subscribe([&](const PointerEventData&) { ++enters; });
  auto s2 = trig.onPointerExit.Subscribe([&](const PointerEventData&) { ++exits; });
  // Starts outside, so that moving in is a real crossing. The two frames spent inside must still
  // count as one enter.
  w.input().FeedMousePosition({10, 10});
  w.Frames(1);
  w.input().FeedMousePosition({270, 480});
  w.Frames(2);
  w.input().FeedMousePosition({10, 10});
  w.Frames(1);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}

TEST_F(EventSystemTest, PointerOverUiIsReportedForWorldTaps) {
  // Centred at 50 and 100 high, the bar covers 0 to 100, so 500 is clear of it. An Image without
  // any handler is enough to count as UI.
  MakeRect("bar", canvas->transform(), {270, 50}, {540, 100}).AddComponent<Image>();
  w.input().FeedMousePosition({270, 50});
  w.Frames(1);
  EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
  w.input().FeedMousePosition({270, 500});
  w.Frames(1);
  EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, NestedGroupsMultiplyAlpha) {
  auto& outer = MakeRect("outer", canvas->transform(), {270, 480}, {540, 960});
  outer.AddComponent<CanvasGroup>().alpha = 0.5f;
  auto& inner = MakeRect("inner", outer.transform(), {270, 480}, {540, 960});
  inner.AddComponent<CanvasGroup>().alpha = 0.5f;
  auto& img = MakeRect("img", inner.transform(), {270, 480}, {10, 10}).AddComponent<Image>();
  std::vector<UiGraphicItem> items;
  CollectUiGraphics(w, items);
  // The group objects carry no graphic, so only the image is listed. Its alpha is the product
  // along its parents, 0.5 x 0.5 = 0.25.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].graphic, &img);
  EXPECT_FLOAT_EQ(items[0].alpha, 0.25f);
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(img.gameObject()), 0.25f);
  // The inner group now cuts off the outer one and only its own 0.5 counts.
  inner.GetComponent<CanvasGroup>()->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(img.gameObject()), 0.5f);
}

TEST_F(EventSystemTest, InactiveObjectsNeitherDrawNorTakeTaps) {
  int clicks = 0;
  auto& b = MakeButton("b", canvas->transform(), {270, 480}, &clicks);
  b.gameObject().SetActive(false);
  w.Frames(1);
  Tap({270, 480});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(EventSystem::RaycastTop(w, {270, 480}), nullptr);
}

TEST_F(EventSystemTest, ButtonTintsItsGraphicWhenDisabled) {
  int clicks = 0;
  auto& b = MakeButton("b", canvas->transform(), {270, 480}, &clicks);
  b.interactable = false;
  // Enough frames for the tint to settle on disabledColor before it is compared.
  w.Frames(30);
  auto* img = b.GetComponent<Image>();
  EXPECT_NEAR(img->tint.a, b.colors.disabledColor.a, 1e-3);
  EXPECT_EQ(img->color, Color::white());  // the scene's own colour is untouched
}

}  // namespace

// A still pointer over a drawn screen: the event system looks under it again only when the scene
// changed, and then it does not miss what changed.
class StillPointerTest : public UiFixture {
 protected:
  // Counts the looks that reach it.
  struct CountingImage : Image {
    mutable int looks = 0;
    // Counts and then answers as a plain Image would, so the counting does not alter what is hit.
    // The counter is mutable because Raycast is const.
    bool Raycast(Vector2 screen) const override {
      ++looks;
      return Image::Raycast(screen);
    }
  };

  void SetUp() override {
    UiFixture::SetUp();
    // Every frame drawn, as the game's window does.
    w.onRender = [this] { renderer.Collect(w, frame, nullptr); };
  }
  // The callback uses renderer and frame, which are destroyed before the base fixture's world, so
  // it must not outlive the test.
  void TearDown() override { w.onRender = nullptr; }

  // The counters are captured as plain pointers: the caller has to keep them alive while frames
  // run. The handles go into subs because they would otherwise end with this function.
  EventTrigger& Hot(GameObject& g, int* enters, int* exits) {
    auto& trig = g.AddComponent<EventTrigger>();
    subs.push_back(trig.onPointerEnter.Subscribe([enters](const PointerEventData&) { ++*enters; }));
    subs.push_back(trig.onPointerExit.Subscribe([exits](const PointerEventData&) { ++*exits; }));
    return trig;
  }

  FrameRenderer renderer;
  std::vector<DrawCommand> frame;
  std::vector<Subscription> subs;
};

TEST_F(StillPointerTest, AnUnchangedScreenIsNotLookedUnderAgain) {
  auto& below = MakeRect("below", canvas->transform(), {270, 480}, {200, 200}).AddComponent<CountingImage>();
  w.input().FeedMousePosition({270, 480});
  w.Frames(3);
  // Taken after the first frames, since the pointer's arrival itself causes looks. Only the growth
  // from here on matters.
  int before = below.looks;
  w.Frames(30);
  EXPECT_EQ(below.looks, before) << "nothing changed under the pointer";
  w.input().FeedMousePosition({280, 470});  // it moves: a look
  w.Frames(1);
  EXPECT_GT(below.looks, before);
}

// What can change under a still pointer, each the kind of change that must be seen.
struct UnderPointerCase {
  const char* name;
  // Must leave the panel active, visible, blocking and over {270, 480}. It gets the panel switched
  // off and may run frames of its own.
  std::function<void(GameObject& panel, CanvasGroup& group)> open;
};

class UnderStillPointerTest : public StillPointerTest, public ::testing::WithParamInterface<UnderPointerCase> {};

TEST_P(UnderStillPointerTest, APanelThatComesUnderTheStillPointerGetsItsEnter) {
  int belowEnters = 0, belowExits = 0, panelEnters = 0, panelExits = 0;
  // The lower square is 200 wide and the panel made after it 300, so an opened panel covers it
  // wholly and the lower one must get its exit.
  auto& below = MakeRect("below", canvas->transform(), {270, 480}, {200, 200});
  below.AddComponent<Image>();
  Hot(below, &belowEnters, &belowExits);
  auto& panel = MakeRect("panel", canvas->transform(), {270, 480}, {300, 300});
  panel.AddComponent<Image>();
  auto& group = panel.AddComponent<CanvasGroup>();
  Hot(panel, &panelEnters, &panelExits);
  panel.SetActive(false);
  w.input().FeedMousePosition({270, 480});
  // Lets the lower square get its enter and the screen come to rest, so that what follows is due
  // to the change alone.
  w.Frames(5);
  ASSERT_EQ(belowEnters, 1);
  ASSERT_EQ(panelEnters, 0);

  GetParam().open(panel, group);
  w.Frames(3);
  EXPECT_EQ(panelEnters, 1) << GetParam().name;
  EXPECT_EQ(belowExits, 1) << GetParam().name;
}

// The first case switches the panel on where it stands. The others first run two frames with it
// active but out of reach, then change one property, so that switching it on cannot be what
// triggers the look.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnderStillPointerTest,
    ::testing::Values(
        UnderPointerCase{"turned on", [](GameObject& p, CanvasGroup&) { p.SetActive(true); }},
        UnderPointerCase{"faded in from nothing",
                         [](GameObject& p, CanvasGroup& g) {
                           g.alpha = 0;
                           p.SetActive(true);
                           // Turned on while invisible, then shown with no change of structure.
                           p.world().Tick(1.0f / 60);
                           p.world().Tick(1.0f / 60);
                           g.alpha = 1;
                         }},
        UnderPointerCase{"moved over it",
                         [](GameObject& p, CanvasGroup&) {
                           // At 900 the 300 wide panel spans 750 to 1050, far from the pointer at
                           // 270; moved back it spans 120 to 420 and covers it.
                           p.GetComponent<RectTransform>()->anchoredPosition = {900, 480};
                           p.SetActive(true);
                           p.world().Tick(1.0f / 60);
                           p.world().Tick(1.0f / 60);
                           p.GetComponent<RectTransform>()->anchoredPosition = {270, 480};
                         }},
        UnderPointerCase{"made to block with nothing drawn differently",
                         [](GameObject& p, CanvasGroup& g) {
                           g.blocksRaycasts = false;
                           p.SetActive(true);
                           p.world().Tick(1.0f / 60);
                           p.world().Tick(1.0f / 60);
                           // The flag leaves the picture as it was, so a check of the drawn frame
                           // alone would miss this.
                           g.blocksRaycasts = true;
                         }}),
    [](const ::testing::TestParamInfo<UnderPointerCase>& i) {
      // Test names take only letters, digits and underscores, so "turned on" becomes "turned_on".
      // The cast is needed because isalnum is undefined for negative char values.
      std::string n = i.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// No render callback is set here, so a changed picture cannot be what prompts the look.
TEST_F(EventSystemTest, AWorldThatDoesNotDrawEveryFrameLooksUnderTheStillPointerEveryFrame) {
  int enters = 0, exits = 0;
  auto& panel = MakeRect("panel", canvas->transform(), {270, 480}, {300, 300});
  panel.AddComponent<Image>();
  auto& group = panel.AddComponent<CanvasGroup>();
  auto& trig = panel.AddComponent<EventTrigger>();
  auto s1 = trig.onPointerEnter.Subscribe([&](const PointerEventData&) { ++enters; });
  auto s2 = trig.onPointerExit.Subscribe([&](const PointerEventData&) { ++exits; });
  group.alpha = 0;
  w.input().FeedMousePosition({270, 480});
  w.Frames(5);
  ASSERT_EQ(enters, 0);
  group.alpha = 1;  // no renderer saw it, and nothing was turned on
  // A single frame is allowed: the enter has to come at once, not after some delay.
  w.Frames(1);
  EXPECT_EQ(enters, 1);
}
