/*
 * Clicks the show and hide buttons of a password field with simulated mouse input and checks that
 * PasswordShower swaps the two buttons and switches the displayed text between stars and plain,
 * while the input's own text stays the same.
 */
#include <gtest/gtest.h>

#include "NoticeFieldFixture.h"
#include "engine/ui/Button.h"
#include "pay/PasswordShower.h"

namespace {

using PayTest::NoticeFieldFixture;

class PasswordShowerTest : public NoticeFieldFixture {
 protected:
  // Press and release fall on separate frames at the centre of the rectangle, so the click travels
  // through the event system instead of calling the handler. A failed ASSERT leaves only this
  // helper.
  void Tap(Engine::Component& c) {
    auto* rt = dynamic_cast<Engine::RectTransform*>(&c.transform());
    ASSERT_NE(rt, nullptr);
    w.input().FeedMousePosition(rt->ScreenRect().center());
    w.input().FeedMouseButton(0, true);
    w.Frames(1);
    w.input().FeedMouseButton(0, false);
    w.Frames(1);
  }
};

TEST_F(PasswordShowerTest, ShowAndHideSwitchTheMaskAndTheButtons) {
  auto& element = MakeFieldElement("password");
  Engine::Button* show = nullptr;
  Engine::Button* hide = nullptr;
  {
    Engine::World::BuildScope scope(w);
    auto& s = Rect(element.transform(), "OnShowPSW", {170, 0}, {40, 40});
    s.AddComponent<Engine::Image>();
    show = &s.AddComponent<Engine::Button>();
    auto& h = Rect(element.transform(), "OnHidePSW", {170, 0}, {40, 40});
    h.AddComponent<Engine::Image>();
    hide = &h.AddComponent<Engine::Button>();
    // Both buttons occupy the same spot, so only one may be active at a time for a tap to be
    // unambiguous.
    h.SetActive(false);
  }
  auto& input = *element.GetComponent<Engine::InputField>();
  input.contentType = Engine::InputField::ContentType::Password;
  input.SetText("s3cret");
  w.Frames(1);
  NetWorkPayC::PasswordShower shower(element);
  EXPECT_EQ(input.textComponent->text, "******");

  Tap(*show);
  EXPECT_FALSE(show->gameObject().activeSelf());
  EXPECT_TRUE(hide->gameObject().activeSelf());
  EXPECT_EQ(input.textComponent->text, "s3cret");
  Tap(*hide);
  EXPECT_TRUE(show->gameObject().activeSelf());
  EXPECT_FALSE(hide->gameObject().activeSelf());
  EXPECT_EQ(input.textComponent->text, "******");
  EXPECT_EQ(input.text(), "s3cret");
}

}  // namespace
