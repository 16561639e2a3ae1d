/*
 * Checks the object tree made by the screen builders: objects are found under the expected paths
 * and the coin and booster fields are filled in. Renaming or moving a built object breaks these
 * lookups.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"

namespace {

class ScreenBuildersTest : public ScreenFixture::Screens {};

// Scripts tap and read the screens by these names.
TEST_F(ScreenBuildersTest, ObjectsAreNamedAfterTheirFields) {
  Start();
  // Paths start below the canvas, one child level per slash. EXPECT keeps the loop going, so one
  // run reports all the missing paths.
  for (const char* path : {"HomeView/normalModeButton", "HomeView/normalModeButton/normalModeText",
                           "HomeView/settingButton", "HomeView/shopButton", "HomeView/title", "GameView/backButton",
                           "GameView/shopButton", "GameView/resetButton", "GameView/undoButton",
                           "GameView/addTubeButton", "GameView/undoButton/countImage/countText",
                           "GameView/addTubeButton/coinImage/coinText", "GameView/levelImage/levelText",
                           "WinView/nextButton", "WinView/x2CoinButton", "WinView/coinRewardText", "WinView/titleImage",
                           "CoinView/coinText", "CoinView/coinTarget", "ToastView/messageText"}) {
    EXPECT_NE(canvas->transform().Find(path), nullptr) << path;
  }
  EXPECT_EQ(screens.coinView->coinObjects.size(), 10u);
  for (auto& coin : screens.coinView->coinObjects) EXPECT_TRUE(coin);
  // Swapped booster types would still pass the path check above, so they are compared here.
  EXPECT_EQ(screens.gameView->undoButton->BoosterType(), Korvane::Data::BoosterType::Undo);
  EXPECT_EQ(screens.gameView->addTubeButton->BoosterType(), Korvane::Data::BoosterType::AddTube);
}

}  // namespace
