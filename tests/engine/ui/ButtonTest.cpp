// A button that cannot act now shows the one "unavailable" picture, whatever picture and
// colour it has otherwise, and gets both back once it can.

#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace Engine;

namespace {

class ButtonTest : public UiTest::UiFixture {};

TEST_F(ButtonTest, AnUnavailableButtonShowsTheDisabledPictureUntinted) {
  int clicks = 0;
  Button& b = MakeButton("pay", canvas->transform(), {270, 480}, &clicks);
  auto* img = b.GetComponent<Image>();
  auto face = std::make_shared<Sprite>(), grey = std::make_shared<Sprite>();
  img->sprite = face;
  img->color = Color(0.56f, 0.56f, 0.56f, 1);
  b.disabledSprite = grey;
  b.interactable = false;
  w.Frames(30);
  EXPECT_EQ(img->sprite, grey);
  EXPECT_EQ(img->color, Color::white());
  EXPECT_EQ(img->tint, b.colors.normalColor) << "not faded: its label keeps its contrast";
  Tap({270, 480});
  EXPECT_EQ(clicks, 0);

  b.interactable = true;
  w.Frames(30);
  EXPECT_EQ(img->sprite, face);
  EXPECT_EQ(img->color, Color(0.56f, 0.56f, 0.56f, 1));
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);

  // A panel fading out (its group not interactable) keeps the button's own picture.
  auto& group = canvas->AddComponent<CanvasGroup>();
  group.interactable = false;
  w.Frames(30);
  EXPECT_EQ(img->sprite, face);
}

}  // namespace
