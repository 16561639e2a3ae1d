/*
 * Drives the shop screen through the panel fixture: captions, buy buttons, the hand-over to the
 * payment panels, closing and the entrance animation. StartPanels(false) is used where the shop is
 * checked alone, and purchases then land in the fixture's opened list; StartPanels(true) is used
 * where the real deposit and card panels take part. Most tests then open the shop through the UI
 * manager, tap real buttons and advance the world's clock by hand. Animated results are read only
 * after enough simulated time has passed, while input blocking is read straight after the tap.
 */
#include <gtest/gtest.h>

#include "PanelScreensFixture.h"
#include "ui/PanelStack.h"

using namespace Korvane::Managers;

namespace {

// A payment panel's card: its "No_Main" dialog.
Korvane::Managers::UIDialog* CardOf(Engine::Component& panel) {
  // Yields null both when the child is absent and when it has no dialog component, so an EXPECT_EQ
  // against Topmost() fails plainly, but code that dereferences the result needs the card to
  // exist.
  Engine::Transform* t = panel.transform().Find("No_Main");
  return t ? t->gameObject().GetComponent<Korvane::Managers::UIDialog>() : nullptr;
}


class ShopViewTest : public ScreenFixture::PanelScreens {
 protected:
  ShopView& Shop() { return *panels.shop; }
  // The 0.4 s step outlasts the card's pop-in, so taps and alpha checks that follow meet a settled
  // card. Use ShowShopPanel directly to look at the entrance itself.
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
  // Button names count from 1 and the table from 0: buyBtn4 is checked against captions[3],
  // "5,000" and "$50".
  for (int k = 1; k <= 7; ++k) {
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
  ASSERT_EQ(opened.size(), 7u);
  // Taps are recorded in order, so entry k - 1 must carry pack id k; two buttons wired to the same
  // pack would break the sequence.
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(opened[static_cast<size_t>(k - 1)].id, k);
  EXPECT_EQ(opened[3].posision, 5000);
  EXPECT_TRUE(Open(&Shop()));  // buying changes no screen
}

// Pack 4 opens the deposit panel over the shop. One panel shows at a time: the shop beneath is
// gone from sight (it keeps no part peeking out and takes no taps) and comes back, as it was,
// when the deposit panel closes.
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
  EXPECT_EQ(Korvane::Managers::PanelStack::Topmost(), CardOf(*deposit));
  EXPECT_EQ(Engine::CanvasGroup::AlphaAt(Shop().card->gameObject()), 0) << "nothing of the shop shows";
  // The tap must change nothing: had it reached the shop, the deposit panel would now hold pack 7
  // instead of 4.
  TapUi(*Shop().buyBtn7);  // under the backdrop, outside the panel's card
  EXPECT_EQ(deposit->commodity.id, 4);

  deposit->ClosePanel(true);
  world.Step(0.1f);
  EXPECT_EQ(Engine::CanvasGroup::AlphaAt(Shop().card->gameObject()), 0) << "not while the deposit card shrinks";
  world.Step(0.5f);
  EXPECT_TRUE(Open(&Shop()));
  EXPECT_NEAR(Engine::CanvasGroup::AlphaAt(Shop().card->gameObject()), 1, 1e-4);
  EXPECT_EQ(Korvane::Managers::PanelStack::Topmost(), Shop().card.get());
  TapUi(*Shop().buyBtn7);
  world.Step(0.4f);
  EXPECT_EQ(deposit->commodity.id, 7) << "the shop takes taps again";
}

// From the deposit panel to the card form and back: the panel that leaves is gone the moment the
// other opens, so two panels' texts never show at once.
TEST_F(ShopViewTest, NoTwoPanelsShowAtOnce) {
  StartPanels(true);
  OpenShop();
  TapUi(*Shop().buyBtn4);
  world.Step(0.4f);
  auto deposit = NetWorkPayC::DepositInfoUI::Instance;
  auto form = NetWorkPayC::CreditCardUI::Instance;
  ASSERT_TRUE(deposit && form);
  // A card counts when it is active in the hierarchy and its alpha is above 0.01; each true
  // comparison adds 1 to n.
  auto shownCards = [&] {
    int n = 0;
    for (Engine::GameObject* card : {&Shop().card->gameObject(), &CardOf(*deposit)->gameObject(),
                                     &CardOf(*form)->gameObject()})
      n += card->activeInHierarchy() && Engine::CanvasGroup::AlphaAt(*card) > 0.01f;
    return n;
  };
  deposit->OnCredit->onClick.Invoke();
  // Checking after every single frame catches an overlap that lasts only one frame. Zero cards is
  // allowed, since the new card may still be fading in.
  for (int frame = 0; frame < 40; ++frame) {
    world.Frames(1);
    EXPECT_LE(shownCards(), 1) << "frame " << frame << " after choosing the card";
  }
  EXPECT_EQ(Korvane::Managers::PanelStack::Topmost(), CardOf(*form));
  form->ClosePanel();
  for (int frame = 0; frame < 40; ++frame) {
    world.Frames(1);
    EXPECT_LE(shownCards(), 1) << "frame " << frame << " after closing the form";
  }
  EXPECT_EQ(Korvane::Managers::PanelStack::Topmost(), CardOf(*deposit));
}

TEST_F(ShopViewTest, ClosingFromALevelLeadsHomeWithTheLevelKept) {
  StartPanels(false);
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
  // Going home through the shop leaves the game state at Playing, so the started level is not
  // ended.
  EXPECT_EQ(game->currentGameState, Korvane::Managers::GameState::Playing);
}

TEST_F(ShopViewTest, TheCardPopsInWhenShown) {
  StartPanels(false);
  uiManager->ShowShopPanel();
  EXPECT_TRUE(Open(&Shop()));
  // Two frames in, the card must still be under half size, which proves that it grows rather than
  // appearing at full scale.
  world.Frames(2);
  Engine::Transform& card = Shop().card->transform();
  EXPECT_LT(card.localScale.x, 0.5f);
  world.Step(0.3f);
  EXPECT_NEAR(card.localScale.x, 1, 1e-4);
  EXPECT_NEAR(Shop().card->canvasGroup->alpha, 1, 1e-4);
}

}  // namespace
