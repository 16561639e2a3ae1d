/*
 * Checks the draw commands FrameRenderer makes from a world: which things are drawn, in what order
 * and at which pixels. Each test builds a small TestWorld, then either calls Collect to get the
 * commands in a vector or Render to send them to a NullRenderDevice that records the frame.
 * Commands are matched to components through their source pointer. Positions are worked out by
 * hand from the screen size and the view, with pixel y running downwards while world y runs
 * upwards.
 */
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/SortingOffset.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace Engine;

namespace {

// Makes a root object, so the local position is also its world position. The order of calls
// matters where sorting orders are equal, because creation order breaks the tie. The world owns
// the returned renderer.
SpriteRenderer& AddSprite(World& w, const std::string& name, int order, Vector3 at = {}) {
  auto& g = w.CreateGameObject(name);
  g.transform().localPosition = at;
  auto& sr = g.AddComponent<SpriteRenderer>();
  sr.sortingOrder = order;
  return sr;
}

TEST(FrameRendererTest, NullDeviceRecordsSpritesInSortingOrderUnderTheUi) {
  TestWorld w;
  auto& c = AddSprite(w, "c", 5);
  auto& a = AddSprite(w, "a", -3);
  auto& b1 = AddSprite(w, "b1", 0);
  auto& b2 = AddSprite(w, "b2", 0);  // same order: creation order decides
  auto& canvas = w.CreateGameObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  auto& ui = w.CreateGameObject("img", &canvas.transform());
  ui.AddComponent<RectTransform>();
  auto& img = ui.AddComponent<Image>();
  // A UI graphic is drawn over the world even when the world's sorting orders are higher.
  c.sortingOrder = 1000;

  NullRenderDevice dev;
  FrameRenderer fr;
  fr.Render(w, dev, nullptr);
  // Four sprites and one image; the canvas itself adds no command.
  ASSERT_EQ(dev.frame.size(), 5u);
  std::vector<const void*> order;
  for (auto& cmd : dev.frame) order.push_back(cmd.source);
  EXPECT_EQ(order, (std::vector<const void*>{&a, &b1, &b2, &c, &img}));
  // UI commands carry layer 1, which is what puts the image after a sprite with order 1000.
  EXPECT_EQ(dev.frame.back().layer, 1);
  EXPECT_EQ(dev.framesPresented, 1);
}

TEST(FrameRendererTest, HiddenThingsAreNotDrawn) {
  TestWorld w;
  auto& off = AddSprite(w, "off", 0);
  off.enabled = false;
  auto& clear = AddSprite(w, "clear", 0);
  // Fully transparent, though still enabled and active.
  clear.color.a = 0;
  AddSprite(w, "gone", 0).gameObject().SetActive(false);
  auto& canvas = w.CreateGameObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  // The group sits on the canvas, so its zero alpha has to reach the child image, which is itself
  // enabled and opaque by its own settings.
  canvas.AddComponent<CanvasGroup>().alpha = 0;
  auto& ui = w.CreateGameObject("img", &canvas.transform());
  ui.AddComponent<RectTransform>();
  ui.AddComponent<Image>();
  std::vector<DrawCommand> out;
  FrameRenderer().Collect(w, out, nullptr);
  EXPECT_TRUE(out.empty());
}

TEST(FrameRendererTest, SpritesMapThroughTheViewAndRotate) {
  TestWorld w;  // 540 x 960, 10 units tall: 96 pixels a unit
  auto& sr = AddSprite(w, "s", 0, {1, 0, 0});
  sr.size = {1, 1};
  std::vector<DrawCommand> out;
  FrameRenderer fr;
  fr.Collect(w, out, nullptr);
  ASSERT_EQ(out.size(), 1u);
  // Bottom-left corner: x = 270 + (1 - 0.5) * 96, y (down) = 480 + 0.5 * 96.
  EXPECT_NEAR(out[0].vertices[0].position.x, 318, 0.01f);
  EXPECT_NEAR(out[0].vertices[0].position.y, 528, 0.01f);
  sr.transform().SetLocalEulerAngles({0, 0, 90});
  // Collect replaces what the vector held; if it appended, out[0] would still be the unrotated
  // sprite. The corner offset (-0.5, -0.5) turns into (0.5, -0.5), so x = 270 + 1.5 * 96 = 414 and
  // y stays at 528.
  fr.Collect(w, out, nullptr);
  // Turned a quarter anticlockwise, the local bottom-left is now at the bottom right.
  EXPECT_NEAR(out[0].vertices[0].position.x, 366 + 48, 0.01f);
  EXPECT_NEAR(out[0].vertices[0].position.y, 528, 0.01f);

  // Returning true makes the renderer use the view filled in here. The orthographic size is half
  // the visible height, so 960 pixels cover 5 units, and the corner half a unit left of the centre
  // lies 96 pixels from it.
  fr.viewProvider = [](World&, WorldView& v) {
    v.position = {1, 0};
    v.orthographicSize = 2.5f;
    return true;
  };
  sr.transform().SetLocalEulerAngles({0, 0, 0});
  fr.Collect(w, out, nullptr);
  EXPECT_NEAR(out[0].vertices[0].position.x, 270 - 96, 0.01f);  // 192 pixels a unit, centred on the sprite
}

TEST(FrameRendererTest, TheMainCameraGivesTheView) {
  TestWorld w;
  auto& sr = AddSprite(w, "s", 0, {2, 1, 0});
  sr.size = {1, 1};
  auto& camObj = w.CreateGameObject("Main Camera");
  // The tag makes this the main camera; the object's name plays no part in that.
  camObj.tag = "MainCamera";
  camObj.transform().localPosition = {2, 1, -10};
  auto& cam = camObj.AddComponent<Camera>();
  cam.orthographicSize = 2.5f;
  cam.backgroundColor = Color::red();
  NullRenderDevice dev;
  FrameRenderer fr;
  fr.Render(w, dev, nullptr);
  ASSERT_EQ(dev.frame.size(), 1u);
  EXPECT_NEAR(dev.frame[0].vertices[0].position.x, 270 - 96, 0.01f);  // centred, 192 pixels a unit
  EXPECT_EQ(dev.lastClear, Color::red());
  // The same view the camera reports for screen points.
  Vector3 s = cam.WorldToScreenPoint({2.5f, 1.5f, 0});
  // Vertex 2 is the corner opposite vertex 0, here the top right at (2.5, 1.5). Screen points
  // count y from the bottom, hence the subtraction from the height.
  EXPECT_NEAR(dev.frame[0].vertices[2].position.x, s.x, 0.01f);
  EXPECT_NEAR(dev.frame[0].vertices[2].position.y, 960 - s.y, 0.01f);

  // A viewport off to one side, lower and smaller: the drawing follows the camera's own points.
  w.screenWidth = 1280;
  w.screenHeight = 720;
  // The rect is in fractions of the screen: left edge 640, width 320, height 360. Five units over
  // 360 pixels give 72 a unit, so the corner is at x = 640 + 160 + 36 = 836.
  cam.rect = {0.5f, 0.25f, 0.25f, 0.5f};
  fr.Render(w, dev, nullptr);
  // Still one command after a second Render, so the device keeps only the latest frame.
  ASSERT_EQ(dev.frame.size(), 1u);
  s = cam.WorldToScreenPoint({2.5f, 1.5f, 0});
  EXPECT_NEAR(dev.frame[0].vertices[2].position.x, s.x, 0.01f);
  EXPECT_NEAR(dev.frame[0].vertices[2].position.y, 720 - s.y, 0.01f);
  EXPECT_NEAR(s.x, 640 + 160 + 0.5f * 72, 0.01f) << "the viewport's centre plus half a unit";
}

// A group's offset lifts every sprite and light below it over another group's, while they keep
// their order among themselves.
TEST(FrameRendererTest, ASortingOffsetLiftsAWholeGroup) {
  TestWorld w;
  auto& front = w.CreateGameObject("frontRow");
  front.AddComponent<SortingOffset>().offset = 60;
  auto& frontTube = w.CreateGameObject("tube", &front.transform());
  auto& glass = frontTube.AddComponent<SpriteRenderer>();
  glass.sortingOrder = 20;
  auto& frontCube = w.CreateGameObject("cube", &frontTube.transform()).AddComponent<SpriteRenderer>();
  frontCube.sortingOrder = 3;
  // Its 13 lies between the cube's 3 and the glass's 20, so without offsets it would be drawn
  // between them. With 60 added they become 63 and 80, and both come after it.
  auto& backCube = AddSprite(w, "backRowCube", 13, {0, 0, 0});
  auto& nested = w.CreateGameObject("nested", &frontTube.transform());
  // Offsets add up along the parents: the sprite below this group sorts at 1 + 100 + 60 = 161,
  // above the glass at 80.
  nested.AddComponent<SortingOffset>().offset = 100;
  auto& raised = w.CreateGameObject("raised", &nested.transform()).AddComponent<SpriteRenderer>();
  raised.sortingOrder = 1;
  NullRenderDevice dev;
  FrameRenderer fr;
  fr.Render(w, dev, nullptr);
  std::vector<const void*> order;
  for (const auto& cmd : dev.frame) order.push_back(cmd.source);
  EXPECT_EQ(order, (std::vector<const void*>{&backCube, &frontCube, &glass, &raised}));
  // The sum of the offsets alone, 100 + 60; the sprite's own order of 1 is not part of it.
  EXPECT_EQ(SortingOffset::Of(raised.transform()), 160);
}

}  // namespace
