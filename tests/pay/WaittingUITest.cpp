/*
 * Exercises an indicator that keeps one waiting cell per name and places it under a given parent,
 * or under itself when there is none. Show makes or reuses the cell of a name, Hide switches it
 * off but keeps its entry, and Find returns the entry, so the tests can follow one cell through
 * several waits. The fixture supplies a cell prefab and a template child. The two tests outside it
 * build their own worlds, one with neither of these and one with a canvas, an event system and fed
 * mouse input. The table of ways out is static, shared between indicators and tests.
 */
#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "pay/WaittingUI.h"

namespace {

using NetWorkPayC::WaittingUI;

class WaittingUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::World::BuildScope scope(world);
    auto& root = world.CreateGameObject("WaittingUI");
    // Nothing in this setup assigns cellTemp. The component has to pick up this child itself and
    // switch it off, which the first test checks.
    world.CreateGameObject("CellTemp", &root.transform());
    ui = &root.AddComponent<WaittingUI>();
    ui->cellPrefab = Engine::Prefab("Cell", [](Engine::GameObject& cell) {
      auto& w = cell.world();
      auto& content = w.CreateGameObject("Content", &cell.transform());
      w.CreateGameObject("Text", &content.transform()).AddComponent<Engine::Text>();
      w.CreateGameObject("Spinner", &cell.transform());
    });
    shop = &world.CreateGameObject("ShopView").transform();
  }
  Engine::TestWorld world;
  WaittingUI* ui = nullptr;
  Engine::Transform* shop = nullptr;
};

TEST_F(WaittingUITest, OneCellPerNameClonedUnderTheParent) {
  EXPECT_FALSE(ui->HasOpenedUI());
  ASSERT_TRUE(ui->cellTemp);
  EXPECT_FALSE(ui->cellTemp->activeSelf());
  ui->Show("charge", shop, "Paying");
  // The second call uses the same name, so it must change the text of the existing cell and not
  // add another.
  ui->Show("charge", shop, "Still paying");
  ASSERT_EQ(ui->cells.size(), 1u);
  const auto* cell = ui->Find("charge");
  ASSERT_TRUE(cell);
  // The object is named after its parent, not after the wait: "charge" shown under ShopView gives
  // Waitting_ShopView. Code that wants a cell must look it up by its wait name.
  EXPECT_EQ(cell->obj->name, "Waitting_ShopView");
  EXPECT_EQ(cell->rect->parent(), shop);
  EXPECT_TRUE(cell->obj->transform().Find("Spinner")) << "made from the template";
  EXPECT_EQ(cell->text->text, "Still paying");
  EXPECT_TRUE(ui->HasOpenedUI());

  ui->Show("other", nullptr, "");
  ASSERT_EQ(ui->cells.size(), 2u);
  EXPECT_EQ(ui->Find("other")->rect->parent(), &ui->transform()) << "no parent: under the indicator itself";
  EXPECT_EQ(ui->Find("other")->obj->name, "Waitting_WaittingUI");
  EXPECT_FALSE(ui->Find("other")->text->gameObject().activeSelf()) << "an empty text hides the label";
}

TEST_F(WaittingUITest, HideDeactivatesAndUnknownNamesAreIgnored) {
  ui->Hide("never-shown");
  EXPECT_TRUE(ui->cells.empty());
  // This form takes no name of its own. The name of the parent object becomes the key, hence the
  // lookup of "ShopView" below.
  ui->Show(*shop, "x");
  EXPECT_TRUE(ui->Find("ShopView"));
  ui->Hide("ShopView");
  EXPECT_FALSE(ui->HasOpenedUI());
  // Hiding keeps the entry with status 0, so showing it again leaves the count of cells at one.
  EXPECT_EQ(ui->Find("ShopView")->status, 0);
  ui->Show(*shop, "again");
  EXPECT_TRUE(ui->HasOpenedUI());
  EXPECT_EQ(ui->cells.size(), 1u);
}

TEST_F(WaittingUITest, CellIsMadeAgainWhenItsScreenWentAway) {
  auto& popup = world.CreateGameObject("Popup");
  ui->Show(popup.transform(), "x");
  // The cell is a child of the popup and goes with it, while the entry keyed "Popup" stays behind.
  // The next Show under that key has to notice the lost object and build a new one in the same
  // entry.
  world.DestroyImmediate(popup);
  ui->Show("Popup", shop, "y");
  ASSERT_TRUE(ui->Find("Popup")->obj);
  EXPECT_EQ(ui->Find("Popup")->rect->parent(), shop);
  EXPECT_EQ(ui->cells.size(), 1u);
}

TEST(WaittingUIPlainCell, WithoutATemplateTheCellStillShowsAndHoldsOffTaps) {
  Engine::TestWorld world;
  WaittingUI* ui = nullptr;
  {
    Engine::World::BuildScope scope(world);
    ui = &world.CreateGameObject("WaittingUI").AddComponent<WaittingUI>();
  }
  ui->Show("PayC_DepositInfoUI", nullptr, "Connecting");
  const auto* cell = ui->Find("PayC_DepositInfoUI");
  ASSERT_TRUE(cell && cell->text);
  EXPECT_EQ(cell->text->text, "Connecting");
  EXPECT_TRUE(cell->text->gameObject().activeInHierarchy());
  auto* backdrop = cell->obj->GetComponent<Engine::Image>();
  ASSERT_NE(backdrop, nullptr) << "a visible backdrop";
  EXPECT_GT(backdrop->color.a, 0.f);
  EXPECT_TRUE(backdrop->raycastTarget) << "taps do not reach what is waiting";
  auto* rect = dynamic_cast<Engine::RectTransform*>(&cell->obj->transform());
  ASSERT_NE(rect, nullptr) << "a UI object, laid out by its canvas";
  EXPECT_EQ(rect->anchorMin, (Engine::Vector2{0, 0}));
}

// The cell holds off every tap, so a long wait offers the player a way out: it says what it
// waits for, shows "Don't wait", and a tap on it hides the cell (a retry of the same request
// does not bring it back), runs what the waiting panel asked for, and the request goes on.
TEST(WaittingUIWayOut, ALongWaitOffersAWayOutThatLeavesTheRequestGoing) {
  Engine::TestWorld world;
  world.screenWidth = 600;
  world.screenHeight = 1000;
  WaittingUI* ui = nullptr;
  {
    Engine::World::BuildScope scope(world);
    world.CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>();
    auto& canvas = world.CreateGameObject("Canvas");
    canvas.AddComponent<Engine::RectTransform>();
    canvas.AddComponent<Engine::Canvas>();
    auto& holder = world.CreateGameObject("WaittingUI", &canvas.transform());
    holder.AddComponent<Engine::RectTransform>().Stretch();
    ui = &holder.AddComponent<WaittingUI>();
    // The two steps below add up to 1.5 and then 2.5 seconds, one on each side of this limit.
    ui->patienceSeconds = 2.0f;
  }
  int left = 0;
  WaittingUI::wayOuts["PayC_Test"] = [&] { ++left; };
  world.Frames(1);
  ui->Show("PayC_Test", nullptr, "");
  const auto* cell = ui->Find("PayC_Test");
  ASSERT_TRUE(cell && cell->wayOut && cell->text);
  world.Step(1.5f);
  EXPECT_FALSE(cell->wayOut->activeSelf()) << "a short wait offers nothing";
  EXPECT_FALSE(cell->text->gameObject().activeSelf());
  world.Step(1.0f);
  ASSERT_TRUE(cell->wayOut->activeInHierarchy());
  EXPECT_EQ(cell->text->text, WaittingUI::LongWaitText);
  EXPECT_TRUE(cell->text->gameObject().activeSelf());

  auto* rect = dynamic_cast<Engine::RectTransform*>(&cell->wayOut->transform());
  ASSERT_NE(rect, nullptr);
  // Press and release each get a frame of their own, so that the event system sees the button go
  // down and then up over the same spot and takes it for a click.
  world.input().FeedMousePosition(rect->ScreenRect().center());
  world.input().FeedMouseButton(0, true);
  world.Frames(1);
  world.input().FeedMouseButton(0, false);
  world.Frames(1);
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(ui->HasOpenedUI());
  ui->Show("PayC_Test", nullptr, "");  // the request tries again
  EXPECT_FALSE(ui->HasOpenedUI()) << "the player chose not to wait";
  // The cell is hidden already, but this call still matters: it ends the wait the player declined.
  // Until then, a Show under this name stays without effect.
  ui->Hide("PayC_Test");  // the request ended
  ui->Show("PayC_Test", nullptr, "Checking your payment...");
  EXPECT_TRUE(ui->HasOpenedUI());
  EXPECT_FALSE(cell->wayOut->activeSelf()) << "a new wait starts patient again";
  // The callback refers to a counter local to this test, and the static table would outlive it.
  WaittingUI::wayOuts.erase("PayC_Test");
}

}  // namespace
