#include <gtest/gtest.h>

#include "ScreenFixture.h"

using namespace Korvane::Managers;

namespace {

class ToastViewTest : public ScreenFixture::Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    Start();
    toast = screens.toastView;
  }
  float Alpha() const { return toast->toastCanvasGroup->alpha; }
  Engine::Vector2 Pos() const { return toast->rectTransform->anchoredPosition; }
  ToastView* toast = nullptr;
};

TEST_F(ToastViewTest, HiddenBelowUntilTheFirstToast) {
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
  // Unseen, it takes no taps from what lies under it.
  auto* rt = dynamic_cast<Engine::RectTransform*>(&toast->transform());
  EXPECT_EQ(Engine::EventSystem::RaycastTop(world, rt->ScreenRect().center()), nullptr);
}

TEST_F(ToastViewTest, ZeroDurationStaysForTheDefaultTwoSeconds) {
  toast->ShowToast("Hi", 0);
  EXPECT_EQ(toast->messageText->text, "Hi");
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(Alpha(), 1);
  EXPECT_EQ(Pos(), toast->showPosition);
  world.Step(1.4f);  // 1.9 s
  EXPECT_FLOAT_EQ(Alpha(), 1);
  world.Step(0.5f);  // 2.4 s: slid out
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
  EXPECT_FALSE(toast->canvasGroup->interactable);
}

TEST_F(ToastViewTest, TheOlderTimerStillEndsANewerToastEarly) {
  toast->ShowToast("first", 2);
  world.Step(1);
  toast->ShowToast("second", 2);
  EXPECT_EQ(toast->messageText->text, "second");
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(Alpha(), 1);
  world.Step(0.9f);  // 2.4 s after the first: its timer slid the panel out
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
}

TEST_F(ToastViewTest, PlainToastAfterARedOneKeepsTheRedStrip) {
  toast->ShowToast("red", 1, Engine::Color{1, 0, 0, 1});
  EXPECT_EQ(toast->backgroundImage->color, (Engine::Color{1, 0, 0, 1}));
  world.Step(2);
  toast->ShowToast("plain", 1);
  EXPECT_EQ(toast->backgroundImage->color, (Engine::Color{1, 0, 0, 1}));
}

TEST_F(ToastViewTest, ForceHideDuringTheSlideInHidesAtOnceAndTheTimerOnlySlidesAHiddenPanel) {
  toast->ShowToast("x", 1);
  world.Step(0.1f);
  toast->ForceHide();
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
  EXPECT_FALSE(toast->toastCanvasGroup->blocksRaycasts);
  world.Step(0.3f);
  EXPECT_FLOAT_EQ(Alpha(), 0);  // the slide-in was stopped
  world.Step(1.5f);
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(Pos(), toast->hidePosition);
}

TEST_F(ToastViewTest, AToastActivatesAnInactivePanel) {
  toast->gameObject().SetActive(false);
  toast->ShowToast("back", 1, Engine::Color{0, 0, 1, 1});
  EXPECT_TRUE(toast->gameObject().activeSelf());
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(Alpha(), 1);
}

// The kinds a scene dresses its toasts in: a caller's colour picks the nearest kind, whose strip
// and text colours are then used; without a plain look a plain toast keeps the kind before.
TEST_F(ToastViewTest, AStyledToastTakesTheNearestKindsColours) {
  const Engine::Color amber{1, 0.76f, 0.2f, 1}, ink{0.16f, 0.09f, 0, 1}, navy{0.15f, 0.39f, 0.85f, 1},
      wine{0.78f, 0.18f, 0.24f, 1}, white{1, 1, 1, 1};
  toast->styles = {{{1, 0.92f, 0.02f, 1}, amber, ink}, {{0, 0, 1, 1}, navy, white}, {{1, 0, 0, 1}, wine, white}};
  struct Case {
    const char* what;
    Engine::Color asked, strip, text;
  };
  const Case cases[] = {
      {"yellow", {1, 0.92156863f, 0.015686275f, 1}, amber, ink},
      {"blue", {0, 0, 1, 1}, navy, white},
      {"red", {1, 0, 0, 1}, wine, white},
      {"a darker red still reads as red", {0.70f, 0.08f, 0.12f, 1}, wine, white},
      {"orange is nearer yellow than red", {1, 0.7f, 0.1f, 1}, amber, ink},
  };
  for (const auto& c : cases) {
    toast->ShowToast(c.what, 1, c.asked);
    EXPECT_EQ(toast->backgroundImage->color, c.strip) << c.what;
    EXPECT_EQ(toast->messageText->color, c.text) << c.what;
  }
  toast->ShowToast("plain", 1);
  EXPECT_EQ(toast->backgroundImage->color, amber);
  EXPECT_EQ(toast->messageText->color, ink);
  // With a look of their own, plain toasts (hints, the tutorial) wear it every time, whatever
  // kind came before.
  const Engine::Color hint{0.11f, 0.13f, 0.30f, 1};
  toast->plainStyle = ToastStyle{white, hint, white};
  for (Engine::Color before : {Engine::Color{1, 0, 0, 1}, Engine::Color{1, 0.92f, 0.02f, 1}}) {
    toast->ShowToast("a warning or an error", 1, before);
    toast->ShowToast("Click To Drop The Block", 3);
    EXPECT_EQ(toast->backgroundImage->color, hint);
    EXPECT_EQ(toast->messageText->color, white);
  }
}

// A toast takes the first of its places that covers none of the rectangles it must keep clear
// of, also when they turn up under a toast already shown; with no place clear it stays put.
TEST_F(ToastViewTest, AToastKeepsClearOfWhatItMustNotCover) {
  std::vector<Engine::Rect> clear;
  toast->places = [] { return std::vector<Engine::Vector2>{{0, 0}, {0, 300}, {0, 600}}; };
  toast->keepClearOf = [&clear] { return clear; };
  auto* rt = dynamic_cast<Engine::RectTransform*>(&toast->transform());
  const Engine::Vector2 slide = toast->hidePosition - toast->showPosition;
  toast->ShowToast("nothing in the way", 1);
  world.Step(0.5f);
  EXPECT_EQ(toast->showPosition, (Engine::Vector2{0, 0}));

  // A panel's button opens under it: it moves to the next place clear of it.
  Engine::Rect under = rt->ScreenRect();
  clear = {under};
  world.Step(0.5f);
  EXPECT_EQ(toast->showPosition, (Engine::Vector2{0, 300}));
  EXPECT_EQ(Pos(), toast->showPosition);
  EXPECT_EQ(toast->hidePosition, toast->showPosition + slide) << "its slide keeps its length";
  world.Step(1.5f);

  // Shown anew with that place taken as well: the third.
  clear.push_back(rt->ScreenRect());
  rt->anchoredPosition = {0, 300};
  clear.push_back(rt->ScreenRect());
  toast->ShowToast("again", 1);
  world.Step(0.5f);
  EXPECT_EQ(toast->showPosition, (Engine::Vector2{0, 600}));
  Engine::Rect now = rt->ScreenRect();
  EXPECT_TRUE(now.y >= under.y + under.height || now.y + now.height <= under.y) << "clear of the first";
}

// With a fixed advance per character: the width at which a message wraps into as few lines as it
// needs at the widest, with those lines as even as they can be.
TEST(ToastLinesTest, LongMessagesWrapIntoBalancedLines) {
  auto measure = [](const std::string& s) { return 10.0f * static_cast<float>(s.size()); };
  struct Case {
    std::string text;
    float maxWidth;
    int lines;
    float width;
  };
  const Case cases[] = {
      {"short", 300, 1, 50},
      {"exactly thirty characters wide", 300, 1, 300},
      // Greedy at 300 gives "aaaa bbbb cccc dddd eeee ffff" + "g"; balanced: two lines of about 170.
      {"aaaa bbbb cccc dddd eeee ffff gggg", 300, 2, 190},
      {"Maximum Add Tube limit reached for this level!", 392, 2, 230},
      // A word longer than the widest line stands on a line of its own.
      {"tiny enormouslylongword", 100, 2, 100},
  };
  for (const auto& c : cases) {
    float w = ToastView::BalancedWidth(c.text, c.maxWidth, measure);
    EXPECT_NEAR(w, c.width, 1.0f) << c.text;
    EXPECT_EQ(ToastView::LineCount(c.text, std::max(w, 1.0f), measure), c.lines) << c.text;
    if (c.lines > 1 && w < c.maxWidth) {
      EXPECT_GT(ToastView::LineCount(c.text, w - 11, measure), c.lines) << c.text << ": a narrower width takes more lines";
    }
  }
}

TEST_F(ToastViewTest, TheStripFitsItsMessage) {
  toast->maxMessageWidth = 400;
  auto* strip = toast->rectTransform.get();
  auto* text = toast->messageText->rectTransform();
  toast->ShowToast("Hi there", 1);
  float oneLine = strip->sizeDelta.y;
  EXPECT_LT(text->sizeDelta.x, 200);
  EXPECT_GE(strip->sizeDelta.x, text->sizeDelta.x + 2 * toast->messagePadding.x);
  toast->ShowToast("Only Same Color Block Can Be Placed On Top Of Each Other", 1);
  EXPECT_LE(text->sizeDelta.x, 400 + 24);  // the lines, with the renderer's slack
  EXPECT_NEAR(strip->sizeDelta.y - 2 * toast->messagePadding.y, 2 * (oneLine - 2 * toast->messagePadding.y), 0.01f)
      << "two lines";
}

}  // namespace
