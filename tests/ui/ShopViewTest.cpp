/*
 * Checks the shop panel: pack captions, buying, closing and the opening animation.
 * StartPanels(false) has the fixture record purchases in opened, while StartPanels(true) sends
 * them to the real deposit panel. Taps go through the event system, so the tests also show which
 * panel receives input when one lies over another.
 */
#include <gtest/gtest.h>

#include "PanelScreensFixture.h"

using namespace Korvane::Managers;

namespace {

class ShopViewTest : public ScreenFixture::PanelScreens {
 protected:
  ShopView& Shop() { return *panels.shop; }
  // Shows the shop and waits longer than the 0.3 s pop-in, so the buttons are in place for taps.
  void OpenShop() {
    uiManager->ShowShopPanel();
    world.Step(0.4f);
  }
};

TEST_F(ShopViewTest, CaptionsFollowThePackTable) {
  StartPanels(false);
  ASSERT_NE(panels.shop, nullptr);
  const std::pair<const char*, const char*> captions[] = {{"500", "$5"},     {"1,000", "$10"},   {"2,000", "$20"},
                                                          {"5,000", "$50"},  {"10,000", "$100"}, {"20,000", "$200"},
                                                          {"50,000", "$500"}};
  for (int k = 1; k <= 7; ++k) {
    // Buttons are numbered from 1 and the caption table from 0, so buyBtn4 is checked against
    // captions[3], "5,000" and "$50".
    Engine::Transform* b = Shop().transform().Find("card/packs/buyBtn" + std::to_string(k));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Find("coinsText")->gameObject().GetComponent<Engine::Text>()->text, captions[k - 1].first);
    EXPECT_EQ(b->Find("priceImage/priceText")->gameObject().GetComponent<Engine::Text>()->text, captions[k - 1].second);
  }
}

TEST_F(ShopViewTest, EachBuyButtonBuysItsPack) {
  StartPanels(false);
  OpenShop();
  Engine::Button* buttons[] = {Shop().buyBtn1.get(), Shop().buyBtn2.get(), Shop().buyBtn3.get(), Shop().buyBtn4.get(),
                               Shop().buyBtn5.get(), Shop().buyBtn6.get(), Shop().buyBtn7.get()};
  for (auto* b : buttons) {
    ASSERT_NE(b, nullptr);
    TapUi(*b);
  }
  // Must hold before the indexing below, which would otherwise read past the end.
  ASSERT_EQ(opened.size(), 7u);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(opened[static_cast<size_t>(k - 1)].id, k);
  // Index 3 is pack 4, whose caption also says 5,000 coins.
  EXPECT_EQ(opened[3].posision, 5000);
  EXPECT_TRUE(Open(&Shop()));  // buying changes no screen
}

// Pack 4 opens the deposit panel over the shop, and the panel's backdrop keeps taps off the
// shop beneath it.
TEST_F(ShopViewTest, BuyingPackFourOpensTheDepositPanelOverTheShop) {
  StartPanels(true);
  OpenShop();
  TapUi(*Shop().buyBtn4);
  world.Step(0.4f);
  auto deposit = NetWorkPayC::DepositInfoUI::Instance;
  ASSERT_TRUE(deposit);
  EXPECT_TRUE(deposit->IsShown());
  EXPECT_EQ(deposit->commodity.id, 4);
  EXPECT_EQ(deposit->commodity.posision, 5000);
  EXPECT_DOUBLE_EQ(deposit->commodity.amount, 50.0);
  EXPECT_EQ(deposit->text_amount->text, "$50");
  // The shop itself still accepts input; it is the deposit panel's backdrop above it that stops
  // the tap below.
  EXPECT_TRUE(Open(&Shop()));
  TapUi(*Shop().buyBtn7);  // under the backdrop, outside the panel's card
  // Had the tap reached the shop, pack 7 would have replaced pack 4 here.
  EXPECT_EQ(deposit->commodity.id, 4);
}

TEST_F(ShopViewTest, ClosingFromALevelLeadsHomeWithTheLevelKept) {
  StartPanels(false);
  // Puts the game into a running level, so the last check can show that closing the shop did not
  // end it.
  game->StartGame();
  uiManager->ShowGameView();
  OpenShop();
  EXPECT_FALSE(Shown(screens.gameView));
  TapUi(*Shop().closeButton);
  EXPECT_TRUE(Shown(screens.homeView));
  EXPECT_FALSE(Shown(screens.gameView));
  // Input stops at once; the picture fades out.
  EXPECT_FALSE(Shop().canvasGroup->blocksRaycasts);
  EXPECT_FALSE(Shop().canvasGroup->interactable);
  world.Step(0.3f);
  EXPECT_EQ(Shop().canvasGroup->alpha, 0);
  EXPECT_EQ(game->currentGameState, Korvane::Managers::GameState::Playing);
}

TEST_F(ShopViewTest, TheCardPopsInWhenShown) {
  StartPanels(false);
  uiManager->ShowShopPanel();
  // Input is accepted from the moment of showing, while the card is still growing.
  EXPECT_TRUE(Open(&Shop()));
  world.Frames(2);
  Engine::Transform& card = Shop().card->transform();
  EXPECT_LT(card.localScale.x, 0.5f);
  world.Step(0.3f);
  EXPECT_NEAR(card.localScale.x, 1, 1e-4);
  EXPECT_NEAR(Shop().card->canvasGroup->alpha, 1, 1e-4);
}

}  // namespace
