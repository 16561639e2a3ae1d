/*
 * Feeds layout JSON to the layout builder and checks the object tree it hangs under a canvas, both
 * for inline text and for the shipped layouts. The fixture gives each test its own world, canvas
 * and sprite lookup; Build() turns text into objects and At() fetches a component back by its
 * path. Shipped layouts are instead built by name, so the resource root has to be set before them.
 * A failed build is judged by three things together: the null result, the captured error and the
 * canvas's child count.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "scenes/LayoutBuilder.h"
#include "ui/UIDialog.h"

namespace fs = std::filesystem;
using namespace Engine;
using Korvane::App::Layout::BuildFromText;

namespace {

class LayoutBuilderTest : public ::testing::Test {
 protected:
  TestWorld w;
  // Null until SetUp makes the object in `w`; the fixture never deletes it itself.
  GameObject* canvas = nullptr;
  SpritePtr sprite = std::make_shared<Sprite>();
  // Knows the one name "box". Null for other names is what drives the "unknown sprite" case below.
  Korvane::App::Layout::SpriteLookup lookup = [this](const std::string& n) { return n == "box" ? sprite : nullptr; };

  void SetUp() override {
    canvas = &w.CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  // Returns the root of the built tree, or null on a fault. The "test" argument is the source name
  // that the first fault case expects to find in the error. The scope closes on return, before a
  // test inspects the tree.
  GameObject* Build(const std::string& text) {
    World::BuildScope scope(w);
    return BuildFromText(canvas->transform(), text, "test", lookup);
  }
  // Paths start below the canvas, so they begin with the root's own name. Null means either no
  // such node or a node without a T, so one check against null covers both.
  template <class T>
  T* At(const std::string& path) {
    Transform* t = canvas->transform().Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
  }
};

// A template used twice, one copy changed by "set" and given an extra child by "add".
TEST_F(LayoutBuilderTest, NodesTemplatesAndWidgets) {
  // One and Two both expand "Field". What a use states itself wins over the template: Two's limit
  // of 3 replaces 7, while One, which gives no limit, keeps 7.
  GameObject* root = Build(R"({
    "templates": {
      "Field": { "name": "Field", "size": [200, 60], "children": [
        { "name": "Text", "stretch": true, "text": { "value": "", "size": 20 } },
        { "name": "Hint", "stretch": true, "text": { "value": "type here", "color": "#5F6680" } }],
        "input": { "text": "Text", "placeholder": "Hint", "limit": 7 } }
    },
    "root": { "name": "Form", "stretch": true, "margin": 10, "group": { "alpha": 0, "blocksRaycasts": false },
      "image": { "sprite": "box", "color": "#11223380" }, "children": [
        { "name": "One", "use": "Field", "anchor": [0, 1], "pos": [5, -5] },
        { "name": "Two", "use": "Field", "input": { "limit": 3, "content": "Password" },
          "set": { "Hint": { "text": { "value": "secret" } } },
          "add": [ { "name": "Eye", "size": [20, 20], "image": { "sprite": "box" }, "button": true } ] },
        { "name": "List", "size": [100, 100], "mask": true, "scroll": { "content": "Items" }, "children": [
          { "name": "Items", "anchor": [0.5, 1], "size": [100, 300] } ] },
        { "name": "Pop", "dialog": true, "active": false, "rotation": 10 } ] } })");
  ASSERT_NE(root, nullptr);
  auto* rt = dynamic_cast<RectTransform*>(&root->transform());
  // The canvas is 540 x 960, and a margin of 10 on every side leaves 520 x 940 starting at (10,
  // 10).
  EXPECT_EQ(rt->ScreenRect(), (Rect{10, 10, 520, 940}));
  auto* group = root->GetComponent<CanvasGroup>();
  EXPECT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->blocksRaycasts);
  // The layout does not mention this flag, so it must keep its default.
  EXPECT_TRUE(group->interactable);
  auto* img = root->GetComponent<Image>();
  EXPECT_EQ(img->sprite, sprite);
  // The last two of the eight hex digits are the alpha: 0x80 is 128 of 255, about 0.502.
  EXPECT_NEAR(img->color.a, 128 / 255.0f, 1e-4);

  auto* one = At<InputField>("Form/One");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->characterLimit, 7);
  EXPECT_EQ(one->textComponent.get(), At<Text>("Form/One/Text"));
  EXPECT_EQ(At<Text>("Form/One/Hint")->text, "type here");
  // Rectangles are given by their lower-left corner with y upwards. Form's top-left is (10, 950);
  // the offset (5, -5) moves it to (15, 945), and the height of 60 puts the bottom at 885.
  auto oneRect = dynamic_cast<RectTransform&>(one->transform()).ScreenRect();
  EXPECT_EQ(oneRect, (Rect{15, 885, 200, 60}));  // anchored by its top-left corner

  auto* two = At<InputField>("Form/Two");
  EXPECT_EQ(two->characterLimit, 3);
  EXPECT_EQ(two->contentType, InputField::ContentType::Password);
  EXPECT_EQ(At<Text>("Form/Two/Hint")->text, "secret");
  EXPECT_NE(At<Button>("Form/Two/Eye"), nullptr);
  EXPECT_EQ(At<Text>("Form/One/Hint")->text, "type here");  // the template itself is untouched

  auto* scroll = At<ScrollRect>("Form/List");
  ASSERT_NE(scroll, nullptr);
  // The content is given by name in the layout and must resolve to that very child's transform.
  EXPECT_EQ(scroll->content.get(), canvas->transform().Find("Form/List/Items"));
  EXPECT_NE(At<RectMask2D>("Form/List"), nullptr);
  // The node is inactive, yet Find has to return it, as the next line dereferences the result.
  Transform* pop = canvas->transform().Find("Form/Pop");
  EXPECT_NE(pop->gameObject().GetComponent<Korvane::Managers::UIDialog>(), nullptr);
  EXPECT_FALSE(pop->gameObject().activeSelf());
}

// A fault anywhere gives none, a line naming it, and nothing half-built.
TEST_F(LayoutBuilderTest, FaultsNameThemselvesAndLeaveNothing) {
  // Each pair is a layout and a fragment its error must contain. The template that uses itself can
  // only end through the nesting limit. In the "no child X" case the templates come after the
  // root, so reaching that message also shows that their order does not matter.
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "test"},
      {R"({"nothing": 1})", "no \"root\""},
      {R"({"root": {"name": "A", "children": [{"name": "B", "image": {"sprite": "nope"}}]}})", "unknown sprite"},
      {R"({"root": {"name": "A", "image": {"color": "#12"}}})", "bad colour"},
      {R"({"root": {"name": "A", "image": {"color": "#GG0000"}}})", "bad colour"},
      {R"({"root": {"name": "A", "use": "Missing"}})", "unknown template"},
      {R"({"templates": {"T": {"name": "T", "use": "T"}}, "root": {"name": "A", "use": "T"}})", "nests too deeply"},
      {R"({"root": {"name": "A", "use": "T", "set": {"X": {}}}, "templates": {"T": {"name": "T"}}})", "no child X"},
      {R"({"root": {"name": "A", "children": [{"size": [1, 2]}]}})", "without a name"},
      {R"({"root": {"name": "A", "pos": [1]}})", "two numbers"},
      {R"({"root": {"name": "A", "text": {"align": "Sideways"}}})", "alignment"},
      {R"({"root": {"name": "A", "input": {"text": "Missing"}}})", "no text child"},
      {R"({"root": {"name": "A", "scroll": {"content": "Missing"}}})", "no child"},
  };
  for (auto [text, message] : cases) {
    // A new capture for each case, so that an earlier case's error cannot pass for this one's.
    LogCapture log;
    EXPECT_EQ(Build(text), nullptr) << text;
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, message)) << text << "\n" << log.Joined();
    // The cases share one canvas, so anything left behind here would fail the later cases too.
    EXPECT_EQ(canvas->transform().childCount(), 0) << text;
  }
}

// The shipped layouts build, with every part their screens look up.
TEST_F(LayoutBuilderTest, ShippedLayoutsHaveTheirParts) {
  Resources::SetRoot(fs::path(KORVANE_SOURCE_DIR) / "resources");
  struct Expect {
    const char* layout;
    std::vector<const char*> paths;
  };
  // The built trees stay side by side under the one canvas; their differing root names, which
  // start every path, keep the lookups apart.
  const Expect layouts[] = {
      {"Layouts/ShopView",
       {"ShopView/card/closeButton", "ShopView/card/packs/buyBtn1/coinsText",
        "ShopView/card/packs/buyBtn7/priceImage/priceText"}},
      {"Layouts/SettingView",
       {"SettingView/card/soundRow/soundToggle/soundFlag",
        "SettingView/card/vibrationRow/vibrationToggle/vibrationFlag", "SettingView/card/closeButton",
        "SettingView/card/contactButton"}},
      {"Layouts/DepositInfoUI",
       {"DepositInfoUI/No_Main/Info/Amount/Value", "DepositInfoUI/No_Main/Info/Channels/OnPaypal",
        "DepositInfoUI/No_Main/Info/Channels/OnCredit", "DepositInfoUI/No_Main/Info/Channels/OnCashApp",
        "DepositInfoUI/No_Main/OnClose", "DepositInfoUI/No_Main/Contact/Button"}},
      {"Layouts/CreditCardUI",
       {"CreditCardUI/No_Main/ScrollView/Content/InputField_Number/Notice/W",
        "CreditCardUI/No_Main/ScrollView/Content/InputField_Date/Notice/R",
        "CreditCardUI/No_Main/ScrollView/Content/InputField_CVC/Title/HelpBtn",
        "CreditCardUI/No_Main/ScrollView/Content/InputField_CVC/FloatCVC",
        "CreditCardUI/No_Main/ScrollView/Content/InputField_First/Placeholder",
        "CreditCardUI/No_Main/ScrollView/Content/InputField_Last/Title",
        "CreditCardUI/No_Main/ScrollView/Content/InputField_Email/Notice/Text", "CreditCardUI/No_Main/OnConfirm",
        "CreditCardUI/No_Main/_OnClose_", "CreditCardUI/ClickCVC"}},
  };
  for (const auto& l : layouts) {
    // Read only when the build fails, to show the builder's own error beside the layout's name.
    LogCapture log;
    World::BuildScope scope(w);
    GameObject* root = Korvane::App::Layout::Build(canvas->transform(), l.layout);
    ASSERT_NE(root, nullptr) << l.layout << "\n" << log.Joined();
    for (const char* path : l.paths) EXPECT_NE(canvas->transform().Find(path), nullptr) << path;
  }
  // The root is set on Resources and not on the fixture, so it is cleared here rather than left
  // for later tests.
  Resources::SetRoot({});
}

}  // namespace
