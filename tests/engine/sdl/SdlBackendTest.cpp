// The real backend on SDL's offscreen driver: no display needed.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderDevice.h"
#include "engine/sdl/SdlTextRasterizer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

// Gives each test its own app, set up headless and without audio, and its own world attached to
// it. Tests step the world with w.Frames and then look at the counters of app.device() or at a
// saved screenshot. Members are destroyed in reverse order, so the world goes before the app it is
// attached to.
class SdlBackendTest : public ::testing::Test {
 protected:
  Sdl::SdlApp app;
  TestWorld w;
  void SetUp() override {
    Sdl::SdlAppConfig cfg;
    cfg.headless = true;
    cfg.audio = false;
    std::string error;
    // A failed assertion here leaves the world unattached, and GoogleTest then skips the test
    // body.
    ASSERT_TRUE(app.Init(cfg, error)) << error;
    app.Attach(w);
  }
};

struct Counts {
  int red = 0, white = 0, other = 0;
};

// Sorts the pixels of a saved frame into three tallies that add up to width times height. A file
// that won't load records a failure and gives all zeros; a fatal assertion can't be used because
// the function returns a value.
Counts ReadBack(const std::string& path) {
  Counts c;
  SDL_Surface* raw = IMG_Load(path.c_str());
  EXPECT_NE(raw, nullptr) << IMG_GetError();
  if (!raw) return c;
  // One fixed format makes the byte reads below hold for whatever the PNG decodes to: on a
  // little-endian machine ABGR8888 lies in memory as R, G, B, A.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  auto* px = static_cast<Uint8*>(s->pixels);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      // Rows are pitch bytes apart, which may be more than four times the width.
      Uint8* p = px + y * s->pitch + x * 4;
      // The thresholds leave a little slack; a pixel that is neither clearly red nor clearly
      // white, such as a blended edge, counts as other.
      if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++c.red;
      else if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++c.white;
      else ++c.other;
    }
  SDL_FreeSurface(s);
  return c;
}

TEST_F(SdlBackendTest, OffscreenScreenshotShowsTheFrame) {
  // Other tests here count on this size: 270, 480 is the centre of the frame, and 960 is used to
  // turn y upside down.
  EXPECT_EQ(w.screenWidth, 540);
  EXPECT_EQ(w.screenHeight, 960);
  // A red square sprite, one unit wide: 96 x 96 pixels.
  auto tex = std::make_shared<Texture>("red", 4, 4);
  std::fill(tex->pixels.begin(), tex->pixels.end(), 0xFF0000FFu);
  auto sp = std::make_shared<Sprite>();
  sp->texture = tex;
  sp->rect = {0, 0, 4, 4};
  auto& g = w.CreateGameObject("square");
  auto& sr = g.AddComponent<SpriteRenderer>();
  sr.sprite = sp;
  sr.size = {1, 1};
  // And a line of white text through the UI.
  auto& canvas = w.CreateGameObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  auto& label = w.CreateGameObject("label", &canvas.transform());
  label.AddComponent<RectTransform>().Place({0.5f, 0.9f}, {0, 0}, {400, 80});
  label.AddComponent<Text>().text = "Hello";

  w.Frames(2);
  // The process id keeps test processes that run at the same time from overwriting each other's
  // file.
  auto path = (std::filesystem::temp_directory_path() / ("korvane_sdl_shot_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(app.SaveScreenshot(path));
  Counts c = ReadBack(path);
  // The slack of 400 allows about one pixel on each side: 98 * 98 = 9604 is 388 over 9216, and 94
  // * 94 = 8836 is 380 under.
  EXPECT_NEAR(c.red, 96 * 96, 400);
  EXPECT_GT(c.white, 100) << "the text should show";
  EXPECT_GT(c.other, 540 * 960 / 2) << "the background clear colour";
  std::filesystem::remove(path);
}

TEST_F(SdlBackendTest, AnUnchangedFrameIsReusedAndAChangedOneRedrawn) {
  auto tex = std::make_shared<Texture>("white", 2, 2);
  std::fill(tex->pixels.begin(), tex->pixels.end(), 0xFFFFFFFFu);
  auto sp = std::make_shared<Sprite>();
  sp->texture = tex;
  sp->rect = {0, 0, 2, 2};
  auto& sr = w.CreateGameObject("square").AddComponent<SpriteRenderer>();
  sr.sprite = sp;
  sr.size = {1, 1};
  sr.color = Color::white();
  w.Frames(1);
  auto& dev = app.device();
  // Read after the first frame, which had to be drawn, so the checks below are on differences and
  // not on totals.
  int drawn = dev.framesDrawn(), reused = dev.framesReused();
  w.Frames(3);
  EXPECT_EQ(dev.framesDrawn(), drawn) << "nothing changed";
  EXPECT_EQ(dev.framesReused(), reused + 3);
  auto path = (std::filesystem::temp_directory_path() / ("korvane_sdl_reuse_" + std::to_string(getpid()) + ".png")).string();
  // A change of colour alone must show: a stale frame would still be white.
  sr.color = Color::red();
  w.Frames(1);
  EXPECT_EQ(dev.framesDrawn(), drawn + 1);
  ASSERT_TRUE(app.SaveScreenshot(path));
  Counts c = ReadBack(path);
  EXPECT_NEAR(c.red, 96 * 96, 400);
  EXPECT_LT(c.white, 100);
  // And a texture whose pixels change (its version bumped) is drawn anew.
  std::fill(tex->pixels.begin(), tex->pixels.end(), 0xFF0000FFu);
  ++tex->version;
  // A white tint lets the texture's own colour through, so red can now come only from the new
  // pixels; the old ones would show as white.
  sr.color = Color::white();
  w.Frames(1);
  ASSERT_TRUE(app.SaveScreenshot(path));
  EXPECT_NEAR(ReadBack(path).red, 96 * 96, 400);
  std::filesystem::remove(path);
}

// The colour at a point of a saved frame (R, G, B).
std::array<int, 3> PixelAt(const std::string& path, int x, int y) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  // No channel can be -1, so a failed load can't pass for a real colour.
  if (!raw) return {-1, -1, -1};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  // x and y count from the top left and aren't checked against the size of the image.
  auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
  std::array<int, 3> out{p[0], p[1], p[2]};
  SDL_FreeSurface(s);
  return out;
}

// Makes a square one unit wide that shows the whole texture, whatever the texture's size.
SpriteRenderer& Square(TestWorld& w, std::shared_ptr<const Texture> tex) {
  auto sp = std::make_shared<Sprite>();
  sp->texture = std::move(tex);
  // The size is read through sp->texture because tex is empty after the move.
  sp->rect = {0, 0, static_cast<float>(sp->texture->width), static_cast<float>(sp->texture->height)};
  auto& sr = w.CreateGameObject("square").AddComponent<SpriteRenderer>();
  sr.sprite = sp;
  sr.size = {1, 1};
  return sr;
}

TEST_F(SdlBackendTest, AnUnchangedFrameIsNotPresentedAgain) {
  auto tex = std::make_shared<Texture>("white", 2, 2);
  std::fill(tex->pixels.begin(), tex->pixels.end(), 0xFFFFFFFFu);
  SpriteRenderer& sr = Square(w, tex);
  w.Frames(1);
  auto& dev = app.device();
  int presented = dev.framesPresented();
  w.Frames(3);
  EXPECT_FALSE(dev.lastFrameChanged());
  EXPECT_EQ(dev.framesPresented(), presented) << "the window already shows it";
  // Half a unit is 48 pixels at 96 to the unit, so the square moves but stays wholly inside the
  // 540-pixel width.
  sr.transform().localPosition = {0.5f, 0, 0};
  w.Frames(1);
  EXPECT_TRUE(dev.lastFrameChanged());
  EXPECT_EQ(dev.framesPresented(), presented + 1);
  // A screenshot of an unchanged frame still holds it.
  w.Frames(2);
  auto path = (std::filesystem::temp_directory_path() / ("korvane_sdl_same_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(app.SaveScreenshot(path));
  EXPECT_NEAR(ReadBack(path).white, 96 * 96, 400);
  std::filesystem::remove(path);
}

// A tint (here a half-transparent red) is drawn by modulation the first time and from a copy
// with the tint baked in once it held: the picture is the same either way.
TEST_F(SdlBackendTest, ASteadyTintIsBakedAndLooksTheSame) {
  auto tex = std::make_shared<Texture>("white", 4, 4);
  std::fill(tex->pixels.begin(), tex->pixels.end(), 0xFFFFFFFFu);
  SpriteRenderer& sr = Square(w, tex);
  sr.color = Color(1, 0, 0, 0.5f);
  auto& dev = app.device();
  auto path = (std::filesystem::temp_directory_path() / ("korvane_sdl_tint_" + std::to_string(getpid()) + ".png")).string();
  w.Frames(1);
  // Read after the modulated frame, so a rise can come only from the redraw below.
  size_t before = dev.bakedTextures();
  ASSERT_TRUE(app.SaveScreenshot(path));
  auto modulated = PixelAt(path, 270, 480);
  // Nothing in the scene changed, so without this the next frame would be reused and the tint not
  // drawn a second time.
  dev.ForceRedraw();
  w.Frames(1);
  EXPECT_GT(dev.bakedTextures(), before) << "the tint held, so it was baked";
  ASSERT_TRUE(app.SaveScreenshot(path));
  auto baked = PixelAt(path, 270, 480);
  // Modulating and baking may round differently, hence the slack of 3 levels.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(baked[static_cast<size_t>(k)], modulated[static_cast<size_t>(k)], 3) << k;
  // Guards against two equal but wrong pictures: an untinted white square would have red equal to
  // green, and two failed loads would both give -1.
  EXPECT_GT(baked[0], baked[1] + 60) << "red over the background";
  std::filesystem::remove(path);
}

// A texture that can paint itself again gives its pixels up once the renderer holds what it
// draws from, and is painted anew when it changes.
TEST_F(SdlBackendTest, APictureThatCanPaintItselfIsHeldOnce) {
  int paints = 0;
  auto tex = std::make_shared<Texture>("painted", 4, 4, [&paints](std::vector<uint32_t>& px) {
    ++paints;
    std::fill(px.begin(), px.end(), 0xFF0000FFu);
  });
  SpriteRenderer& sr = Square(w, tex);
  w.Frames(1);
  EXPECT_EQ(paints, 1) << "painted when first drawn";
  EXPECT_TRUE(tex->hasPixels());
  sr.transform().localPosition = {0.2f, 0, 0};  // moved: drawn again, from the renderer's copy
  // The pixels are still there after the first frame, so many more are run to let them go. The
  // paint count staying at 1 shows that no frame in between needed a repaint.
  w.Frames(250);
  EXPECT_FALSE(tex->hasPixels()) << "our copy went";
  EXPECT_EQ(paints, 1);
  auto path = (std::filesystem::temp_directory_path() / ("korvane_sdl_once_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(app.SaveScreenshot(path));
  EXPECT_NEAR(ReadBack(path).red, 96 * 96, 400);
  // Only the version changes here; the painter has to fill in again the pixels that were given up.
  ++tex->version;
  w.Frames(1);
  EXPECT_EQ(paints, 2) << "a changed picture is painted again";
  std::filesystem::remove(path);
}

// A sliced picture drawn at a fractional scale (a button's pulse, a panel popping in) is nine
// pieces side by side: they meet without a seam of the background between them.
TEST_F(SdlBackendTest, ASlicedPictureScaledByAFractionShowsNoSeams) {
  auto tex = std::make_shared<Texture>("plain", 30, 30);
  std::fill(tex->pixels.begin(), tex->pixels.end(), 0xFFFFFFFFu);
  auto sp = std::make_shared<Sprite>();
  sp->texture = tex;
  sp->rect = {0, 0, 30, 30};
  // Borders of 10 cut the 30 by 30 picture into three columns and three rows of 10.
  sp->borderLeft = sp->borderRight = sp->borderTop = sp->borderBottom = 10;
  auto& canvas = w.CreateGameObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  auto& face = w.CreateGameObject("face", &canvas.transform());
  auto& rt = face.AddComponent<RectTransform>();
  rt.Place({0.5f, 0.5f}, {0.3f, 0.45f}, {201, 133});
  auto& img = face.AddComponent<Image>();
  img.sprite = sp;
  img.type = Image::Type::Sliced;
  auto path = (std::filesystem::temp_directory_path() / ("korvane_sdl_seam_" + std::to_string(getpid()) + ".png")).string();
  // Apart from 1, these scales give sizes that aren't whole pixels: at 1.037 the 201 by 133 face
  // becomes 208.437 by 137.921.
  for (float scale : {1.0f, 1.037f, 1.0913f, 0.8271f}) {
    rt.localScale = {scale, scale, 1};
    w.Frames(1);
    ASSERT_TRUE(app.SaveScreenshot(path));
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    // Rows and columns through the picture, a few pixels in from its edges, are white throughout.
    Rect r = rt.ScreenRect();
    int x0 = static_cast<int>(r.x) + 3, x1 = static_cast<int>(r.x + r.width) - 3;
    // ScreenRect counts y up from the bottom while image rows count down from the top, so the
    // upper edge gives the first row. With r.y = 400 and a height of 133, y0 = 960 - 533 + 3 = 430
    // and y1 = 960 - 400 - 3 = 557.
    int y0 = 960 - static_cast<int>(r.y + r.height) + 3, y1 = 960 - static_cast<int>(r.y) - 3;
    int dark = 0;
    auto white = [&](int x, int y) {
      Uint8* p = static_cast<Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
      return p[0] > 240 && p[1] > 240 && p[2] > 240;
    };
    // A seam runs right across the picture, so every seventh row is enough to meet the upright
    // ones; the columns below meet the level ones.
    for (int y = y0; y < y1; y += 7)
      for (int x = x0; x < x1; ++x) dark += !white(x, y);
    for (int x = x0; x < x1; x += 7)
      for (int y = y0; y < y1; ++y) dark += !white(x, y);
    EXPECT_EQ(dark, 0) << "scale " << scale;
    SDL_FreeSurface(shot);
  }
  std::filesystem::remove(path);
}

// Nothing can be created under /proc, even by root, so the save has to fail because of its path.
TEST_F(SdlBackendTest, ScreenshotToAnUnwritablePlaceFails) {
  w.Frames(1);
  EXPECT_FALSE(app.SaveScreenshot("/proc/korvane/nope.png"));
}

TEST(SdlTextRasterizerTest, RendersAndMeasuresWithTheInstalledFont) {
  ASSERT_EQ(SDL_Init(0), 0);
  std::string font = Sdl::SdlTextRasterizer::FindFont("", false);
  // An empty path means that no font was found; the test is then skipped, not failed.
  if (font.empty()) GTEST_SKIP() << "no DejaVu font installed";
  Sdl::SdlTextRasterizer text(font, Sdl::SdlTextRasterizer::FindFont("", true));
  ASSERT_TRUE(text.ok());
  TextStyle style;
  style.pixelSize = 30;
  auto a = text.Render("Coins 100", style);
  ASSERT_TRUE(a);
  EXPECT_GT(a->width, 60);
  // Compares pointers, so the second call has to hand back the very same object and not just an
  // equal picture.
  EXPECT_EQ(text.Render("Coins 100", style), a) << "cached";
  Vector2 m = text.Measure("Coins 100", 30, false);
  EXPECT_EQ(static_cast<int>(m.x), a->width);
  // 60 is less than the width checked above, so the text can't fit on one line and has to break at
  // its space.
  style.wrapWidth = 60;
  auto wrapped = text.Render("Coins 100", style);
  EXPECT_GT(wrapped->height, a->height) << "wraps onto two lines";
  // Empty text has no picture, so callers of Render must be ready for null.
  EXPECT_EQ(text.Render("", style), nullptr);
}

// Bold texts (titles, buttons, numbers) take the rounded display font shipped with the game,
// regular ones DejaVu Sans; without the shipped file bold falls back to DejaVu Sans Bold, and a
// character the display font lacks is drawn by the fallback rather than shown as a box.
TEST(SdlTextRasterizerTest, TheShippedDisplayFontAndItsFallbacks) {
  ASSERT_EQ(SDL_Init(0), 0);
  const std::string res = std::string(KORVANE_SOURCE_DIR) + "/resources";
  const std::string shipped = Sdl::SdlTextRasterizer::ShippedFont(res);
  ASSERT_TRUE(std::filesystem::exists(shipped)) << "the game ships its font";
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(shipped).parent_path() / "Comfortaa-OFL.txt"))
      << "with its licence beside it";
  EXPECT_EQ(Sdl::SdlTextRasterizer::FindFont(res, true), shipped);
  const std::string fallback = Sdl::SdlTextRasterizer::FallbackFont();
  if (fallback.empty()) GTEST_SKIP() << "no DejaVu font installed";
  EXPECT_EQ(Sdl::SdlTextRasterizer::FindFont("/nowhere", true), fallback) << "no shipped font: DejaVu Sans Bold";
  EXPECT_NE(Sdl::SdlTextRasterizer::FindFont(res, false), shipped) << "regular texts stay in DejaVu Sans";

  Sdl::SdlTextRasterizer game("", shipped, fallback);
  Sdl::SdlTextRasterizer dejavu("", fallback);
  ASSERT_TRUE(game.ok());
  EXPECT_NE(game.Measure("LEVEL 12", 30, true).x, dejavu.Measure("LEVEL 12", 30, true).x) << "a face of its own";
  // U+2713 CHECK MARK: DejaVu has it, the display font does not.
  const std::string check = "\xE2\x9C\x93 Done";
  EXPECT_EQ(game.Measure(check, 30, true).x, dejavu.Measure(check, 30, true).x) << "drawn whole by the fallback";
  TextStyle style;
  style.pixelSize = 30;
  style.bold = true;
  auto tex = game.Render(check, style);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width, static_cast<int>(dejavu.Measure(check, 30, true).x));

  Sdl::SdlTextRasterizer none("", "");
  EXPECT_FALSE(none.ok());
  EXPECT_NE(Sdl::SdlTextRasterizer::MissingFontMessage(res).find(shipped), std::string::npos)
      << "the message says where the game looked";
}

}  // namespace
