/*
 * Checks where rectangles, images and scroll views end up on a canvas laid out for 540 x 960
 * units. Rectangles are compared in screen pixels counted from the bottom left, images are drawn
 * into command lists and judged by their vertices, and scroll views are driven by fed pointer and
 * wheel input, which counts when a frame runs. Rectangles are read without running a frame, so a
 * new screen size or placement shows at the next call. Drawing counts y from the top, so a
 * rectangle at the top of the screen has vertices at y = 0.
 */
#include <gtest/gtest.h>

#include "engine/render/FrameRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiGraphicList.h"
#include "UiFixture.h"

using namespace Engine;
using UiTest::UiFixture;

namespace {

class LayoutTest : public UiFixture {};

// Compares within a hundredth of a pixel, because scaling leaves float rounding. A failed check
// does not stop the test, so all four values are reported.
void ExpectRect(Rect r, Rect want) {
  EXPECT_NEAR(r.x, want.x, 0.01f);
  EXPECT_NEAR(r.y, want.y, 0.01f);
  EXPECT_NEAR(r.width, want.width, 0.01f);
  EXPECT_NEAR(r.height, want.height, 0.01f);
}

TEST_F(LayoutTest, AnchorsPivotAndOffsets) {
  auto& g = w.CreateGameObject("topRight", &canvas->transform());
  auto& rt = g.AddComponent<RectTransform>();
  // The first argument serves as anchor and pivot: the box's top-right corner sits 10 left of and
  // 20 below the canvas's. That gives x = 540 - 10 - 100 = 430 and y = 960 - 20 - 50 = 890.
  rt.Place({1, 1}, {-10, -20}, {100, 50});
  ExpectRect(rt.ScreenRect(), {430, 890, 100, 50});

  auto& s = w.CreateGameObject("stretch", &canvas->transform());
  auto& st = s.AddComponent<RectTransform>();
  st.Stretch();
  st.sizeDelta = {-40, -40};  // 20 in from every edge
  ExpectRect(st.ScreenRect(), {20, 20, 500, 920});

  auto& c = w.CreateGameObject("child", &s.transform());
  auto& ct = c.AddComponent<RectTransform>();
  // The offset counts from the parent's corner, not the canvas's, so zero lands at 20, 20.
  ct.Place({0, 0}, {0, 0}, {10, 10});
  ExpectRect(ct.ScreenRect(), {20, 20, 10, 10});
}

TEST_F(LayoutTest, CanvasScalesToTheScreen) {
  w.screenWidth = 1080;
  w.screenHeight = 1920;  // twice the reference
  auto& g = w.CreateGameObject("box", &canvas->transform());
  auto& rt = g.AddComponent<RectTransform>();
  rt.Place({0.5f, 0.5f}, {0, 0}, {100, 100});
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 2.0f);
  // The centre is at 540, 960 and 100 units become 200 pixels, so the box starts 100 pixels left
  // of and below it.
  ExpectRect(rt.ScreenRect(), {440, 860, 200, 200});
  EXPECT_TRUE(rt.ContainsScreenPoint({540, 960}));
  EXPECT_FALSE(rt.ContainsScreenPoint({300, 960}));
}

// A portrait layout in a landscape window: the canvas keeps to a centred column, wide enough
// for the whole reference, and its rectangles, taps and drawing all sit in that column.
TEST_F(LayoutTest, APortraitCanvasKeepsToAColumnOfAWideScreen) {
  Canvas& c = *canvas->GetComponent<Canvas>();
  c.scaleMode = Canvas::ScaleMode::Expand;
  c.maxAspect = 0.75f;
  w.screenWidth = 1280;
  w.screenHeight = 720;
  // The column is 720 x 0.75 = 540 pixels wide and starts at (1280 - 540) / 2 = 370. The 960 units
  // of height have to fit in 720 pixels, so the scale is also 0.75, and the column is 540 / 0.75 =
  // 720 units across.
  ExpectRect(c.screenRect(), {370, 0, 540, 720});
  EXPECT_FLOAT_EQ(c.scaleFactor(), 0.75f);
  EXPECT_NEAR(c.canvasSize().x, 720, 0.01f);
  EXPECT_NEAR(c.canvasSize().y, 960, 0.01f);
  // The position and size given here are placeholders: Place on the next line replaces them.
  auto& rt = *dynamic_cast<RectTransform*>(&MakeRect("topLeft", canvas->transform(), {0, 0}, {40, 40}).transform());
  rt.Place({0, 1}, {0, 0}, {40, 40});
  // 40 units are 30 pixels, and the top edge is at 720, so y = 720 - 30 = 690.
  ExpectRect(rt.ScreenRect(), {370, 690, 30, 30});
  EXPECT_TRUE(rt.ContainsScreenPoint({380, 700}));
  EXPECT_FALSE(rt.ContainsScreenPoint({10, 700})) << "left of the column";
  // The drawing lands where the rectangle says.
  auto& img = rt.gameObject().AddComponent<Image>();
  std::vector<UiGraphicItem> items;
  CollectUiGraphics(w, items);
  ASSERT_FALSE(items.empty());
  FrameRenderer fr;
  std::vector<DrawCommand> out;
  fr.Collect(w, out, nullptr);
  // Starts far beyond the screen so the first vertex replaces it. If the image drew nothing, the
  // values would stay and the checks below would fail.
  float x0 = 1e9f, y0 = 1e9f;
  for (auto& cmd : out)
    if (cmd.source == &img)
      for (auto& v : cmd.vertices) x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
  EXPECT_NEAR(x0, 370, 0.01f);
  EXPECT_NEAR(y0, 0, 0.01f) << "device pixels from the top";

  // A dim that fills the screen reaches the window's edges; its children still centre on it.
  auto& dim = *dynamic_cast<RectTransform*>(&MakeRect("dim", canvas->transform(), {0, 0}, {1, 1}).transform());
  dim.Stretch();
  dim.fillScreen = true;
  ExpectRect(dim.ScreenRect(), {0, 0, 1280, 720});
  EXPECT_TRUE(dim.ContainsScreenPoint({10, 10}));
  auto& card = *dynamic_cast<RectTransform*>(&MakeRect("card", dim.transform(), {0, 0}, {1, 1}).transform());
  card.Place({0.5f, 0.5f}, {0, 0}, {400, 400});
  // The dim covers the window, but its children keep the canvas scale: 400 units are 300 pixels,
  // centred on 640, 360.
  ExpectRect(card.ScreenRect(), {490, 210, 300, 300});

  // A tall phone: the whole width, a canvas taller than the reference and never narrower.
  w.screenWidth = 500;
  w.screenHeight = 1083;
  // 500 / 1083 is about 0.46, under maxAspect, so no column is cut. The width sets the scale at
  // 500 / 540, which makes the canvas about 1170 units tall.
  ExpectRect(c.screenRect(), {0, 0, 500, 1083});
  EXPECT_NEAR(c.canvasSize().x, 540, 0.01f);
  EXPECT_GT(c.canvasSize().y, 960);
}

TEST_F(LayoutTest, RotatedRectangleHitsByItsShape) {
  auto& g = w.CreateGameObject("bar", &canvas->transform());
  auto& rt = g.AddComponent<RectTransform>();
  rt.Place({0.5f, 0.5f}, {0, 0}, {200, 20});
  EXPECT_TRUE(rt.ContainsScreenPoint({360, 480}));
  rt.SetLocalEulerAngles({0, 0, 90});
  // The bar now spans x 260 to 280 and y 380 to 580. The old point lies in the unrotated rectangle
  // only, so a test that ignored the rotation would still hit.
  EXPECT_FALSE(rt.ContainsScreenPoint({360, 480}));
  EXPECT_TRUE(rt.ContainsScreenPoint({270, 570}));
}

TEST_F(LayoutTest, FilledImageDrawsOnlyItsShare) {
  auto& img = MakeRect("bar", canvas->transform(), {270, 480}, {200, 20}).AddComponent<Image>();
  img.type = Image::Type::Filled;
  img.fillAmount = 0.25f;
  UiDrawContext ctx;
  // Turns y over within a height of 960 and leaves x alone, so the x values below can be read as
  // canvas units.
  ctx.canvasToDevice = Affine2{1, 0, 0, -1, 0, 960};
  std::vector<DrawCommand> out;
  img.Populate(out, ctx);
  ASSERT_EQ(out.size(), 1u);
  float x0 = 1e9f, x1 = -1e9f;
  for (auto& v : out[0].vertices) x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
  // The bar runs from 170 to 370; a quarter of its 200 units is 50, so the drawn part ends at 220.
  EXPECT_NEAR(x0, 170, 0.01f);
  EXPECT_NEAR(x1, 220, 0.01f);
  img.fillAmount = 0;
  // Emptied so the first drawing cannot count: at zero no command is added, not even one with an
  // empty quad.
  out.clear();
  img.Populate(out, ctx);
  EXPECT_TRUE(out.empty());
}

TEST_F(LayoutTest, SlicedImageKeepsItsCornersAtSpriteSize) {
  auto tex = std::make_shared<Texture>("t", 30, 30);
  auto sp = std::make_shared<Sprite>();
  sp->texture = tex;
  sp->rect = {0, 0, 30, 30};
  // Borders of 10 cut the 30 pixel sprite into three by three parts of 10 x 10.
  sp->borderLeft = sp->borderRight = sp->borderTop = sp->borderBottom = 10;
  auto& img = MakeRect("panel", canvas->transform(), {270, 480}, {300, 100}).AddComponent<Image>();
  img.sprite = sp;
  img.type = Image::Type::Sliced;
  UiDrawContext ctx;
  ctx.canvasToDevice = Affine2{1, 0, 0, -1, 0, 960};
  std::vector<DrawCommand> out;
  img.Populate(out, ctx);
  ASSERT_EQ(out.size(), 1u);
  // Nine quads with four vertices each; neighbours share none.
  EXPECT_EQ(out[0].vertices.size(), 9u * 4u);
  // The bottom-left quad is the 10 x 10 corner.
  EXPECT_NEAR(out[0].vertices[0].position.x, 120, 0.01f);
  EXPECT_NEAR(out[0].vertices[2].position.x, 130, 0.01f);
}

TEST_F(LayoutTest, ScrollViewDragsWithinItsContent) {
  auto& view = MakeRect("view", canvas->transform(), {270, 480}, {300, 200});
  view.AddComponent<Image>();
  view.AddComponent<RectMask2D>();
  auto& scroll = view.AddComponent<ScrollRect>();
  auto& content = w.CreateGameObject("content", &view.transform());
  auto& ct = content.AddComponent<RectTransform>();
  ct.Place({0.5f, 1}, {0, 0}, {300, 600});  // top aligned, three views tall
  auto& row = MakeRect("row", content.transform(), {150, 50}, {300, 100});  // the bottom row
  row.AddComponent<Image>();
  scroll.content = ct;
  w.Frames(1);
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
  // The bottom row is clipped out of view and not tappable.
  EXPECT_NE(EventSystem::RaycastTop(w, {270, 400}), row.GetComponent<Image>());

  auto& in = w.input();
  in.FeedMousePosition({270, 420});
  in.FeedMouseButton(0, true);
  w.Frames(1);
  // The pointer goes up by 1580 in all, while 600 units of content in a 200 unit view can move
  // only 400. Each position gets its own frame, so the drag is followed step by step.
  for (int y = 440; y <= 2000; y += 20) {  // drag far up: clamps at the bottom end
    in.FeedMousePosition({270, static_cast<float>(y)});
    w.Frames(1);
  }
  in.FeedMouseButton(0, false);
  w.Frames(1);
  EXPECT_NEAR(ct.anchoredPosition.y, 400, 0.01f);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0, 1e-4);
  scroll.SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(ct.anchoredPosition.y, 0, 0.01f);
}

TEST_F(LayoutTest, WheelScrollsTheViewUnderThePointerOnly) {
  auto& view = MakeRect("view", canvas->transform(), {270, 480}, {300, 200});
  view.AddComponent<Image>();
  view.AddComponent<RectMask2D>();
  auto& scroll = view.AddComponent<ScrollRect>();
  auto& content = w.CreateGameObject("content", &view.transform());
  auto& ct = content.AddComponent<RectTransform>();
  ct.Place({0.5f, 1}, {0, 0}, {300, 600});
  MakeRect("row", content.transform(), {150, 550}, {300, 100}).AddComponent<Image>();
  scroll.content = ct;
  w.Frames(1);
  auto& in = w.input();
  auto wheel = [&](Vector2 at, float notches) {
    in.FeedMousePosition(at);
    in.FeedScroll({0, notches});
    w.Frames(1);
  };
  // A notch is 40 units, so three make 120.
  wheel({270, 480}, -3);  // towards the player: the content moves up by three notches
  EXPECT_NEAR(ct.anchoredPosition.y, 120, 0.01f);
  wheel({270, 700}, -3);  // the pointer is not over the view
  EXPECT_NEAR(ct.anchoredPosition.y, 120, 0.01f);
  // Asks for 800 units with only 280 left to go.
  wheel({270, 480}, -20);  // clamped at the bottom end
  EXPECT_NEAR(ct.anchoredPosition.y, 400, 0.01f);
  w.Frames(1);  // the wheel counts for one frame only
  EXPECT_NEAR(ct.anchoredPosition.y, 400, 0.01f);
  wheel({270, 480}, 1);
  EXPECT_NEAR(ct.anchoredPosition.y, 360, 0.01f);

  // A panel over the view keeps the wheel for itself; a hidden one does not.
  auto& cover = MakeRect("cover", canvas->transform(), {270, 480}, {540, 960});
  cover.AddComponent<Image>();
  auto& group = cover.AddComponent<CanvasGroup>();
  // If the wheel got through, five notches would bring the content from 360 down to 160.
  wheel({270, 480}, 5);
  EXPECT_NEAR(ct.anchoredPosition.y, 360, 0.01f);
  group.blocksRaycasts = false;
  // Asks for 800 units back with 360 to go, so it stops at the top end.
  wheel({270, 480}, 20);
  EXPECT_NEAR(ct.anchoredPosition.y, 0, 0.01f);
}

}  // namespace
