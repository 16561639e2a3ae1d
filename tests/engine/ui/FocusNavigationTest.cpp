// The keyboard and a pad on the UI: the focus starts on the screen's main control, moves with
// the arrows and a d-pad to the nearest control that way, goes along a form with Tab, presses
// with Return, Space or A, and the back key presses the top-most way back; what a panel covers
// never takes the focus, the keys or the back key.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/FocusChain.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace Engine;
using UiTest::UiFixture;

namespace {

class FocusNavigationTest : public UiFixture {
 protected:
  EventSystem& es() { return *EventSystem::current(); }
  GameObject* focused() { return es().selectedGameObject(); }

  void Key(Engine::Key k) {
    w.input().FeedKey(k, true);
    w.Frames(1);
    w.input().FeedKey(k, false);
    w.Frames(1);
  }
  void ShiftKey(Engine::Key k) {
    w.input().FeedKey(Key::LeftShift, true);
    Key(k);
    w.input().FeedKey(Key::LeftShift, false);
    w.Frames(1);
  }
  void Pad(PadButton b) {
    w.input().FeedPadButton(b, true);
    w.Frames(1);
    w.input().FeedPadButton(b, false);
    w.Frames(1);
  }
  // A one-line field with its text, at `centre`.
  InputField& MakeField(const std::string& name, Transform& parent, Vector2 centre) {
    auto& g = MakeRect(name, parent, centre, {300, 50});
    g.AddComponent<Image>();
    auto& text = MakeRect("Text", g.transform(), {150, 25}, {280, 40}).AddComponent<Text>();
    World::BuildScope scope(w);
    auto& f = g.AddComponent<InputField>();
    f.textComponent = text;
    return f;
  }
};

TEST_F(FocusNavigationTest, ArrowsMoveTheFocusAndReturnPresses) {
  // A big main button with two small ones below it, side by side.
  int play = 0, left = 0, right = 0;
  MakeButton("play", canvas->transform(), {270, 600}, &play, {300, 110});
  MakeButton("left", canvas->transform(), {170, 400}, &left);
  MakeButton("right", canvas->transform(), {370, 400}, &right);
  w.Frames(1);
  EXPECT_FALSE(es().focusVisible());
  Key(Key::DownArrow);  // the first press only shows the focus, on the main control
  EXPECT_TRUE(es().focusVisible());
  ASSERT_NE(focused(), nullptr);
  EXPECT_EQ(focused()->name, "play");
  Key(Key::DownArrow);
  EXPECT_TRUE(focused()->name == "left" || focused()->name == "right");
  Key(Key::RightArrow);
  EXPECT_EQ(focused()->name, "right");
  Key(Key::RightArrow);  // nothing further that way: the focus stays
  EXPECT_EQ(focused()->name, "right");
  Key(Key::Return);
  Key(Key::Space);
  EXPECT_EQ(right, 2);
  Key(Key::UpArrow);
  EXPECT_EQ(focused()->name, "play");
  EXPECT_EQ(play, 0);
  // A tap puts the focus ring away; the next key brings it back where it was.
  Tap({10, 10});
  EXPECT_FALSE(es().focusVisible());
  EXPECT_EQ(es().VisibleFocus(), nullptr);
  Key(Key::Return);
  EXPECT_EQ(play, 0);
  EXPECT_TRUE(es().focusVisible());
}

TEST_F(FocusNavigationTest, APadMovesAndPressesLikeTheKeys) {
  int top = 0, bottom = 0;
  MakeButton("top", canvas->transform(), {270, 600}, &top, {300, 110});
  MakeButton("bottom", canvas->transform(), {270, 300}, &bottom);
  w.Frames(1);
  Pad(PadButton::DpadDown);
  EXPECT_EQ(focused()->name, "top");
  Pad(PadButton::DpadDown);
  Pad(PadButton::A);
  EXPECT_EQ(bottom, 1);
  EXPECT_EQ(top, 0);
}

TEST_F(FocusNavigationTest, WhatAPanelCoversNeverTakesTheFocus) {
  int under = 0, onPanel = 0;
  MakeButton("under", canvas->transform(), {270, 700}, &under, {400, 150});
  auto& panel = MakeRect("panel", canvas->transform(), {270, 480}, {540, 960});
  panel.AddComponent<Image>();  // a dimmed backdrop over the screen
  MakeButton("ok", panel.transform(), {270, 300}, &onPanel);
  w.Frames(1);
  Key(Key::UpArrow);
  EXPECT_EQ(focused()->name, "ok");
  Key(Key::UpArrow);  // the big button behind the backdrop is not there for the keys
  EXPECT_EQ(focused()->name, "ok");
  // The panel closes: the focus moves to the screen now shown.
  panel.SetActive(false);
  w.Frames(1);
  EXPECT_EQ(focused()->name, "under");
  Key(Key::Return);
  EXPECT_EQ(under, 1);
  EXPECT_EQ(onPanel, 0);
}

TEST_F(FocusNavigationTest, WhenAPanelClosesTheFocusGoesBackWhereItWas) {
  int play = 0, opened = 0;
  MakeButton("play", canvas->transform(), {270, 600}, &play, {300, 110});
  Button& shop = MakeButton("shop", canvas->transform(), {370, 400}, &opened);
  auto& panel = MakeRect("panel", canvas->transform(), {270, 480}, {540, 960});
  panel.AddComponent<Image>();
  int closes = 0;
  Button& close = MakeButton("close", panel.transform(), {270, 300}, &closes);
  close.onClick.AddListener([&] { panel.SetActive(false); });
  shop.onClick.AddListener([&] { panel.SetActive(true); });
  panel.SetActive(false);
  w.Frames(1);
  Key(Key::DownArrow);
  Key(Key::DownArrow);
  ASSERT_EQ(focused()->name, "shop");
  Key(Key::Return);
  EXPECT_EQ(focused()->name, "close");
  Key(Key::Return);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(focused()->name, "shop");  // not the screen's first control
  EXPECT_EQ(play, 0);
}

TEST_F(FocusNavigationTest, BackPressesTheTopMostWayBackThePointerCouldReach) {
  int homeBack = 0, shopClose = 0, dialogClose = 0;
  MakeButton("homeBack", canvas->transform(), {50, 900}, &homeBack).answersBack = true;
  auto& shop = MakeRect("shop", canvas->transform(), {270, 480}, {540, 960});
  shop.AddComponent<Image>();
  MakeButton("shopClose", shop.transform(), {480, 880}, &shopClose, {60, 60}).answersBack = true;
  auto& dialog = MakeRect("dialog", canvas->transform(), {270, 480}, {400, 400});
  dialog.AddComponent<Image>();
  MakeButton("dialogClose", dialog.transform(), {370, 370}, &dialogClose, {50, 50}).answersBack = true;
  w.Frames(1);
  Key(Key::Escape);
  EXPECT_EQ(dialogClose, 1);
  dialog.SetActive(false);
  Key(Key::AcBack);
  EXPECT_EQ(shopClose, 1);
  shop.SetActive(false);
  Pad(PadButton::B);
  EXPECT_EQ(homeBack, 1);
  EXPECT_EQ(dialogClose + shopClose, 2);
  // Something that covers everything and offers no way back (a waiting indicator): nothing.
  auto& wait = MakeRect("wait", canvas->transform(), {270, 480}, {540, 960});
  wait.AddComponent<Image>();
  w.Frames(1);
  Key(Key::Escape);
  EXPECT_EQ(homeBack, 1);
}

TEST_F(FocusNavigationTest, TabGoesAlongTheFormAndReturnConfirmsIt) {
  auto& form = MakeRect("form", canvas->transform(), {270, 480}, {500, 800});
  form.AddComponent<Image>();
  InputField& a = MakeField("a", form.transform(), {250, 700});
  InputField& b = MakeField("b", form.transform(), {250, 600});
  InputField& c = MakeField("c", form.transform(), {250, 500});
  int pay = 0, submitted = 0;
  Button& payButton = MakeButton("pay", form.transform(), {250, 100}, &pay);
  auto& chain = form.AddComponent<FocusChain>();
  chain.members = {&a.gameObject(), &b.gameObject(), &c.gameObject(), &payButton.gameObject()};
  bool ready = false;
  chain.canSubmit = [&] { return ready; };
  chain.onSubmit = [&] { ++submitted; };
  w.Frames(1);

  Key(Key::Tab);  // nothing had the focus: the form's first field
  EXPECT_TRUE(a.isFocused());
  // Keys that come in one frame each go where the focus is at their turn.
  auto& in = w.input();
  in.FeedText("12");
  in.FeedKey(Key::Tab, true);
  in.FeedKey(Key::Tab, false);
  in.FeedText("34");
  w.Frames(1);
  EXPECT_EQ(a.text(), "12");
  EXPECT_EQ(b.text(), "34");
  EXPECT_TRUE(b.isFocused());
  ShiftKey(Key::Tab);
  EXPECT_TRUE(a.isFocused());
  // Return on a field before the last moves on while the form is not ready...
  Key(Key::Return);
  EXPECT_TRUE(b.isFocused());
  EXPECT_EQ(submitted, 0);
  // ...and confirms it when it is.
  ready = true;
  Key(Key::Return);
  EXPECT_EQ(submitted, 1);
  ready = false;
  Key(Key::Tab);
  EXPECT_TRUE(c.isFocused());
  Key(Key::Return);  // the last field confirms in any case: the form says what is wrong
  EXPECT_EQ(submitted, 2);
  Key(Key::Tab);  // past the last field: the form's button, then round to the first field
  EXPECT_EQ(focused(), &payButton.gameObject());
  EXPECT_FALSE(c.isFocused());
  Key(Key::Return);
  EXPECT_EQ(pay, 1);
  Key(Key::Tab);
  EXPECT_TRUE(a.isFocused());
  ShiftKey(Key::Tab);
  EXPECT_EQ(focused(), &payButton.gameObject());
}

TEST_F(FocusNavigationTest, ACoveredFieldTakesNoKeys) {
  InputField& f = MakeField("f", canvas->transform(), {270, 480});
  w.Frames(1);
  Tap({270, 480});
  ASSERT_TRUE(f.isFocused());
  w.input().FeedText("1");
  w.Frames(1);
  auto& cover = MakeRect("waiting", canvas->transform(), {270, 480}, {540, 960});
  cover.AddComponent<Image>();
  w.Frames(1);
  w.input().FeedText("2");
  w.Frames(1);
  Key(Key::Backspace);
  EXPECT_EQ(f.text(), "1");
  cover.SetActive(false);
  w.Frames(1);
  w.input().FeedText("3");
  w.Frames(1);
  EXPECT_EQ(f.text(), "13");
}

TEST_F(FocusNavigationTest, ShortcutsWaitWhileAFieldHasTheKeyboard) {
  InputField& f = MakeField("f", canvas->transform(), {270, 480});
  w.Frames(1);
  bool shortcut = false;
  auto& in = w.input();
  in.FeedKey(Key::S, true);
  shortcut = in.GetShortcutDown(Key::S);
  in.FeedKey(Key::S, false);
  w.Frames(1);
  EXPECT_TRUE(shortcut);
  Tap({270, 480});
  ASSERT_TRUE(f.isFocused());
  in.FeedKey(Key::S, true);
  in.FeedText("s");
  EXPECT_FALSE(in.GetShortcutDown(Key::S));
  w.Frames(1);
  in.FeedKey(Key::S, false);
  EXPECT_EQ(f.text(), "s");
  // The field's panel goes away with the field still focused: the keys are shortcuts again.
  f.gameObject().SetActive(false);
  w.Frames(1);
  in.FeedKey(Key::S, true);
  EXPECT_TRUE(in.GetShortcutDown(Key::S));
}

TEST_F(FocusNavigationTest, TabScrollsTheNextFieldIntoView) {
  auto& view = MakeRect("view", canvas->transform(), {270, 480}, {400, 200});
  view.AddComponent<Image>();
  view.AddComponent<RectMask2D>();
  auto& content = MakeRect("content", view.transform(), {200, 100}, {400, 600});
  auto& scroll = view.AddComponent<ScrollRect>();
  scroll.content = content.GetComponent<RectTransform>();
  scroll.SetVerticalNormalizedPosition(1);
  InputField& top = MakeField("top", content.transform(), {200, 550});
  InputField& low = MakeField("low", content.transform(), {200, 50});
  auto& chain = view.AddComponent<FocusChain>();
  chain.members = {&top.gameObject(), &low.gameObject()};
  w.Frames(1);
  auto visible = [&](InputField& f) {
    Rect r = f.FocusRect(), v = view.GetComponent<RectTransform>()->ScreenRect();
    return r.y >= v.y - 0.5f && r.y + r.height <= v.y + v.height + 0.5f;
  };
  EXPECT_TRUE(visible(top));
  EXPECT_FALSE(visible(low));
  Key(Key::Tab);
  ASSERT_TRUE(top.isFocused());
  Key(Key::Tab);
  ASSERT_TRUE(low.isFocused());
  EXPECT_TRUE(visible(low));
  w.input().FeedText("x");
  w.Frames(1);
  EXPECT_EQ(low.text(), "x");
}

}  // namespace
