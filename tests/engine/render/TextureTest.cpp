// Textures that paint themselves: painted when first needed, let go and painted again on demand.

#include <gtest/gtest.h>

#include "engine/render/PixelCanvas.h"
#include "engine/render/Texture.h"

using namespace Engine;

// Each pixel holds its own index in the low bits, so a wrong size or order would show. Reading
// Pixels twice must paint only once; after a release the next read paints again, giving two paints
// in all.
TEST(TextureTest, APaintedTextureIsPaintedWhenFirstNeededAndAgainAfterLettingGo) {
  int paints = 0;
  Texture t("t", 3, 2, [&paints](std::vector<uint32_t>& px) {
    ++paints;
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i) | 0xFF000000u;
  });
  EXPECT_FALSE(t.hasPixels());
  EXPECT_EQ(paints, 0) << "nothing is painted before it is needed";
  ASSERT_EQ(t.Pixels().size(), 6u);
  EXPECT_EQ(t.Pixels()[5], 0xFF000005u);
  EXPECT_EQ(paints, 1);
  t.ReleasePixels();
  EXPECT_FALSE(t.hasPixels());
  EXPECT_EQ(t.Pixels()[4], 0xFF000004u);
  EXPECT_EQ(paints, 2);
}

// With no paint function, released pixels would be lost for good, so the release has to leave them
// alone.
TEST(TextureTest, PixelsThatCannotBePaintedAgainAreKept) {
  Texture t("plain", 2, 2);
  t.pixels[0] = 0xFF0000FFu;
  t.ReleasePixels();
  ASSERT_TRUE(t.hasPixels());
  EXPECT_EQ(t.Pixels()[0], 0xFF0000FFu);
}

TEST(TextureTest, PaintLaterGivesTheSamePixelsAsPaintingAtOnce) {
  auto paint = [](PixelCanvas& c) {
    c.Fill([](Vector2 p) { return PixelCanvas::Circle(p, {8, 8}, 6); }, Color(0.2f, 0.6f, 1, 0.8f), 2);
  };
  PixelCanvas now(16, 16);
  paint(now);
  auto eager = now.ToTexture("eager");
  auto later = PixelCanvas::PaintLater("later", 16, 16, paint);
  // The later texture is read through Pixels(), which triggers its painting; the eager one already
  // has its field filled.
  EXPECT_EQ(later->Pixels(), eager->pixels);
}
