/*
 * Paints the game's sprites in code from distance functions, which are negative inside a shape.
 * The GameArt constructor describes its sprites through MakeSprite, which stores a paint function
 * instead of pixels; GameArt::Get builds the shared instance on first use, and ButtonFace adds
 * faces to a cache keyed by colour and size. Inside a paint function the fills run back to front,
 * typically shadow, darker side, face and highlights, so their order matters. Shapes are joined
 * with min, intersected with max and cut with max of a negated distance, and y grows downwards.
 */
#include "art/GameArt.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "engine/render/PixelCanvas.h"

namespace Korvane::App {

using Engine::Color;
using Engine::PixelCanvas;
using Engine::Sprite;
using Engine::SpritePtr;
using Engine::Vector2;
using P = PixelCanvas;

namespace {

// Each cast to uint8_t keeps only the lowest byte, so the shifts need no masks: 0xF2545B gives
// 242, 84 and 91. The opaque alpha passed to FromBytes is then replaced by `a`.
Color Hex(uint32_t rgb, float a = 1) {
  return Color::FromBytes(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
                          255)
      .WithAlpha(a);
}
// Alpha is put back after the blend, so a translucent colour stays as translucent as it was,
// whatever alpha white or black carries. Darken keeps the same rule.
Color Lighten(Color c, float t) { return Color::Lerp(c, Color::white(), t).WithAlpha(c.a); }
Color Darken(Color c, float t) { return Color::Lerp(c, Color::black(), t).WithAlpha(c.a); }

// Top-to-bottom gradient between y0 and y1.
P::Paint VGrad(Color top, Color bottom, float y0, float y1) {
  // The divisor is at least 1, so equal y0 and y1 cannot divide by zero. With y0 = 8 and y1 = 118,
  // a pixel at y 63 gets 55 / 110 = 0.5, the middle of the blend. The values are captured by copy
  // because the paint outlives this call.
  return [=](Vector2 p, float) { return Color::Lerp(top, bottom, (p.y - y0) / std::max(1.0f, y1 - y0)); };
}

// A sprite of a w x h texture that `paint` paints the first time it is drawn.
SpritePtr MakeSprite(int w, int h, const std::string& name, float ppu, float border,
                     std::function<void(PixelCanvas&)> paint) {
  auto s = std::make_shared<Sprite>();
  s->name = name;
  // The paint runs after this call has returned, so it must own what it captures. A reference to a
  // local of the constructor or of ButtonFace would dangle by the time the sprite is drawn.
  s->texture = PixelCanvas::PaintLater(name, w, h, std::move(paint));
  s->rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
  s->pixelsPerUnit = ppu;
  // One width serves all four sides. A sprite with rounded corners needs a border at least as wide
  // as its corner curve if the corners are to stay out of the stretched middle.
  s->borderLeft = s->borderRight = s->borderTop = s->borderBottom = border;
  return s;
}

// A cube kind's face colour and the name that Symbol turns into a shape. The table needs a full
// row for each of the kCubeKinds kinds: a missing row would be zero-filled, and its null symbol
// would be appended to a std::string in the constructor.
struct Kind {
  uint32_t rgb;
  const char* symbol;
};
constexpr Kind kKinds[GameArt::kCubeKinds] = {
    {0xF2545B, "circle"}, {0xFF9F1C, "triangle"}, {0xFFCF33, "star"},    {0x3BB273, "diamond"},  {0x3A86FF, "square"},
    {0x9B5DE5, "heart"},  {0xFF5CA8, "plus"},     {0x22C3D6, "hexagon"}, {0xA0673C, "moon"},     {0x9CCC29, "cross"},
    {0x3D4DB7, "ring"},   {0xC9CED9, "sparkle"},  {0x12A39A, "drop"},    {0x555B70, "pentagon"},
};

// The symbol of a kind as a distance function around centre `c` with size `s`.
P::Sdf Symbol(const std::string& name, Vector2 c, float s) {
  if (name == "circle") return [=](Vector2 p) { return P::Circle(p, c, s * 0.42f); };
  // A triangle reaches twice as far to its tip as to its base, so its centre is set lower to look
  // balanced in the face. At s = 64 the radius is about 33 pixels and the shift about 5.
  if (name == "triangle") return [=](Vector2 p) { return P::Polygon(p, {c.x, c.y + s * 0.08f}, s * 0.52f, 3); };
  if (name == "star") return [=](Vector2 p) { return P::Star(p, {c.x, c.y + s * 0.03f}, s * 0.52f, s * 0.22f, 5); };
  if (name == "diamond") return [=](Vector2 p) { return P::Polygon(p, c, s * 0.5f, 4); };
  if (name == "square") return [=](Vector2 p) { return P::Box(p, c, {s * 0.34f, s * 0.34f}, s * 0.06f); };
  if (name == "heart") return [=](Vector2 p) { return P::Heart(p, {c.x, c.y - s * 0.04f}, s * 1.05f); };
  if (name == "plus")
    return [=](Vector2 p) {
      return std::min(P::Box(p, c, {s * 0.42f, s * 0.13f}, s * 0.05f), P::Box(p, c, {s * 0.13f, s * 0.42f}, s * 0.05f));
    };
  if (name == "hexagon") return [=](Vector2 p) { return P::Polygon(p, c, s * 0.46f, 6); };
  if (name == "moon")
    return [=](Vector2 p) {
      // A disc with a smaller disc cut out of it, up and to the right. At s = 64 the radii are
      // about 27 and 22 pixels, and the cut is moved 12.8 right and 7.7 up, which leaves a
      // crescent.
      return std::max(P::Circle(p, c, s * 0.42f), -P::Circle(p, {c.x + s * 0.2f, c.y - s * 0.12f}, s * 0.34f));
    };
  if (name == "cross")
    return [=](Vector2 p) {
      float k = s * 0.33f;
      return std::min(P::Segment(p, {c.x - k, c.y - k}, {c.x + k, c.y + k}, s * 0.12f),
                      P::Segment(p, {c.x - k, c.y + k}, {c.x + k, c.y - k}, s * 0.12f));
    };
  // Taking the absolute distance to an outline and subtracting a width turns the outline into a
  // band. Here it runs from 0.21 s to 0.43 s from the centre. The rims and rings further down are
  // made the same way.
  if (name == "ring") return [=](Vector2 p) { return std::fabs(P::Circle(p, c, s * 0.32f)) - s * 0.11f; };
  if (name == "sparkle") return [=](Vector2 p) { return P::Star(p, c, s * 0.55f, s * 0.15f, 4); };
  if (name == "drop")
    return [=](Vector2 p) {
      float r = s * 0.3f;
      Vector2 b{c.x, c.y + s * 0.12f};
      float body = P::Circle(p, b, r);
      // A cone from the circle up to the tip.
      Vector2 tip{c.x, c.y - s * 0.46f};
      // t is 0 at the tip and 1 at the circle's centre line, and the cone's half width grows with
      // it up to 92% of the radius. The max below then bounds the cone at its sides, its tip and
      // its base, and min joins it to the circle.
      float t = std::clamp((p.y - tip.y) / (b.y - tip.y), 0.0f, 1.0f);
      float half = r * 0.92f * t;
      float cone = std::max(std::fabs(p.x - c.x) - half, std::max(tip.y - p.y, p.y - b.y));
      return std::min(body, cone);
    };
  // Reached by every name not matched above, so a misspelt symbol in kKinds shows up as a pentagon
  // instead of failing.
  return [=](Vector2 p) { return P::Polygon(p, c, s * 0.46f, 5); };  // pentagon
}

// A glossy rounded cube face of colour `base` with a symbol.
void PaintCube(PixelCanvas& cv, Color base, const std::string& symbol, bool questionMark) {
  // The coordinates in this function are fixed to a 128 x 128 canvas. The face covers x 7 to 121
  // and y 7 to 117, which leaves room below it for the side and the shadow.
  Vector2 c{64, 62};
  Vector2 half{57, 55};
  float rad = 24;
  // Soft contact shadow and the darker side under the face give the block some depth.
  cv.Fill([&](Vector2 p) { return P::Box(p, {64, 70}, {58, 55}, rad); }, Color(0, 0, 0, 0.28f), 6);
  // The same box as the face, 5 pixels lower: it ends at y 122 and the face at y 117, so once the
  // face is painted over it only a 5-pixel lip shows.
  cv.Fill([&](Vector2 p) { return P::Box(p, {64, 67}, half, rad); }, Darken(base, 0.38f));
  cv.Fill([&](Vector2 p) { return P::Box(p, c, half, rad); }, VGrad(Lighten(base, 0.22f), Darken(base, 0.08f), 8, 118));
  // Inner bevel: a light rim on the top edge, fading out towards the bottom.
  cv.Fill(
      [&](Vector2 p) {
        // The box and its corner radius both shrink by 3, which keeps the rim parallel to the
        // face's edge around the corners. The band is 3.2 pixels wide, and its alpha falls from
        // 0.45 at y 8 to nothing at y 68.
        return std::fabs(P::Box(p, c, {half.x - 3, half.y - 3}, rad - 3)) - 1.6f;
      },
      [&](Vector2 p, float) { return Color(1, 1, 1, 0.45f * std::clamp(1.0f - (p.y - 8) / 60.0f, 0.0f, 1.0f)); });
  // Gloss across the upper part.
  cv.Fill(
      [&](Vector2 p) {
        return P::Box(p, {64, 30}, {44, 16}, 15);
      },
      [&](Vector2 p, float) { return Color(1, 1, 1, 0.30f * std::clamp(1.0f - (p.y - 14) / 32.0f, 0.0f, 1.0f)); });
  // Held in one function object because two fills need the same shape, the shadow and the white
  // symbol. With questionMark set, `symbol` is not used.
  P::Sdf sym;
  if (questionMark) {
    sym = [](Vector2 p) {
      Vector2 k{64, 54};
      // A ring 14 pixels wide. The cut applied to it keeps a point that is above y 56 or right of
      // x 64: (84, 60) gives min(4, -20) = -20 and stays, while (44, 60) gives min(4, 20) = 20 and
      // is removed.
      float arc = std::fabs(P::Circle(p, k, 20)) - 7;
      // Keep the arc's upper part and its right side down to the stem: the lower left is cut away
      // (as a distance, so the cut is soft-edged like the rest).
      float keep = std::max(arc, std::min(p.y - (k.y + 2), k.x - p.x));
      // The stem starts at (72, 72), about 19.7 pixels from the ring's centre and so on the middle
      // of its 20-pixel band. Moving the ring without moving this point would break the join.
      float stem = P::Segment(p, {64 + 8, 72}, {64, 80}, 7);
      float stem2 = P::Segment(p, {64, 80}, {64, 86}, 7);
      float dot = P::Circle(p, {64, 103}, 8);
      return std::min({keep, stem, stem2, dot});
    };
  } else {
    sym = Symbol(symbol, {64, 63}, 64);
  }
  // Sampling the shape at p.y - 3 draws it 3 pixels lower. The icons use the same trick for their
  // shadows, which must be filled before the shape itself.
  cv.Fill([&](Vector2 p) { return sym({p.x, p.y - 3}); }, Darken(base, 0.45f).WithAlpha(0.55f), 2.5f);
  cv.Fill(sym, Color(1, 1, 1, 0.96f));
}

// The same face as PaintButton, for a canvas of any size (`k` pixels per canvas unit): a
// glossy top over a darker lip, on a soft shadow.
void PaintButtonSized(PixelCanvas& cv, Color base, float k) {
  float w = static_cast<float>(cv.width()), h = static_cast<float>(cv.height());
  // The radius is capped at 32% of the height so that low buttons keep a straight part at the
  // sides. A button 60 units high at k = 2 has h = 120 and takes 38.4, not 60.
  float rad = std::min(30 * k, h * 0.32f);
  float cx = w / 2, lip = 6 * k;
  // For that same button the face runs from y 6 to 100 and the lip on to 112, with the remaining 8
  // pixels left for the shadow.
  float top = 3 * k, bottom = h - 4 * k;  // the lip's bottom edge
  auto box = [&](float y0, float y1, float inset) {
    // The inner lambda copies y0, y1 and inset, which are parameters of the outer call and gone
    // once it returns.
    return [=](Vector2 p) { return P::Box(p, {cx, (y0 + y1) / 2}, {w / 2 - inset, (y1 - y0) / 2}, rad); };
  };
  cv.Fill(box(top + 3 * k, bottom + 2 * k, 3 * k), Color(0, 0, 0, 0.25f), 4 * k);
  cv.Fill(box(top + lip, bottom, 4 * k), Darken(base, 0.35f));
  cv.Fill(box(top, bottom - lip, 4 * k), VGrad(Lighten(base, 0.16f), base, top, bottom - lip));
  // Half the height of the highlight, limited to 22% of the face so it does not spread over a low
  // button. The highlight starts 4 * k below the top, and its fade spans 2 * gloss, so it reaches
  // zero at the highlight's lower end.
  float gloss = std::min(16 * k, (bottom - lip - top) * 0.22f);
  cv.Fill(
      [&](Vector2 p) {
        return P::Box(p, {cx, top + 4 * k + gloss}, {w / 2 - 16 * k, gloss}, gloss);
      },
      [&](Vector2 p, float) {
        return Color(1, 1, 1, 0.28f * std::clamp(1.0f - (p.y - top - 4 * k) / (2 * gloss), 0.0f, 1.0f));
      });
}

// Drawn in fixed coordinates for a 120 x 120 canvas. The face ends at y 107 and the side at 114,
// leaving a 7-pixel lip. The callers pass a border of 42, which holds the left and right corner
// curves of the face: they start at x 5 with radius 34 and so end 39 pixels in.
void PaintButton(PixelCanvas& cv, Color base) {
  float rad = 34;
  cv.Fill([&](Vector2 p) { return P::Box(p, {60, 64}, {56, 54}, rad); }, Color(0, 0, 0, 0.25f), 5);
  cv.Fill([&](Vector2 p) { return P::Box(p, {60, 62}, {55, 52}, rad); }, Darken(base, 0.35f));
  cv.Fill([&](Vector2 p) { return P::Box(p, {60, 56}, {55, 51}, rad); }, VGrad(Lighten(base, 0.25f), base, 6, 106));
  cv.Fill(
      [&](Vector2 p) {
        return P::Box(p, {60, 30}, {44, 18}, 18);
      },
      [&](Vector2 p, float) { return Color(1, 1, 1, 0.28f * std::clamp(1.0f - (p.y - 10) / 34.0f, 0.0f, 1.0f)); });
}

}  // namespace

const GameArt& GameArt::Get() {
  // A function-local static is constructed once, on the first call, even if several threads arrive
  // together. That first call only sets up the sprites and leaves the painting for later.
  static const GameArt art;
  return art;
}

// Ids count from 1; zero and negative ids have no kind and give white. Ids past the last kind wrap
// around, so kCubeKinds + 1 looks like 1 again. CubeSymbolName and Cube must use the same mapping,
// or colour, name and picture would disagree.
Color GameArt::CubeColor(int id) {
  if (id <= 0) return Color::white();
  return Hex(kKinds[(id - 1) % kCubeKinds].rgb);
}

const char* GameArt::CubeSymbolName(int id) {
  // An empty string and not null, so callers can use the result as text without a check. The names
  // are string literals, so the pointer stays valid and must not be freed.
  if (id <= 0) return "";
  return kKinds[(id - 1) % kCubeKinds].symbol;
}

// Returns the shared face for a colour and size, creating it on the first request. The cache holds
// a reference to each face and drops none, so every new size or colour adds an entry that lasts
// until the program ends.
SpritePtr GameArt::ButtonFace(Color base, Vector2 size) {
  static std::map<std::tuple<uint32_t, int, int>, SpritePtr> faces;
  // Clamped before scaling so that an out-of-range channel cannot spill into its neighbour's bits
  // in the key. 0.5 becomes 127.5 and rounds to 128.
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  uint32_t rgb = byte(base.r) << 16 | byte(base.g) << 8 | byte(base.b);
  // Sizes are rounded to whole units, so 199.6 and 200 share one face. The minimum of 8 gives a
  // zero or negative size a valid texture.
  int w = std::max(8, static_cast<int>(std::lround(size.x))), h = std::max(8, static_cast<int>(std::lround(size.y)));
  // operator[] inserts an empty pointer for a new key, and since `face` is a reference, the
  // assignment below fills the cache entry itself.
  SpritePtr& face = faces[{rgb, w, h}];
  if (!face) {
    // Twice the canvas size: crisp on larger windows and while it pulses.
    constexpr int k = 2;
    // Pixels and pixels per unit both grow by k, so the sprite's size in units does not change:
    // 200 x 60 becomes 400 x 120 pixels at 200 per unit, still 2 x 0.6. The name carries the same
    // colour and size as the key, which keeps it distinct for each entry.
    face = MakeSprite(w * k, h * k, fmt::format("button_{0:06x}_{1}x{2}", rgb, w, h), 100.0f * k, 0,
                      [base](PixelCanvas& cv) { PaintButtonSized(cv, base, static_cast<float>(k)); });
  }
  return face;
}

SpritePtr GameArt::Cube(int id) const {
  // No kind means no sprite here, unlike CubeColor's white, so callers must expect null for ids of
  // zero and below.
  if (id <= 0) return nullptr;
  return cubes[static_cast<size_t>((id - 1) % kCubeKinds)];
}

GameArt::GameArt() {
  for (int i = 0; i < kCubeKinds; ++i) {
    // Copied so that the paint below can capture it by value; the paint runs long after the loop
    // has ended. The symbol pointer inside refers to a literal and stays valid.
    Kind kind = kKinds[i];
    cubes[static_cast<size_t>(i)] =
        MakeSprite(128, 128, std::string("cube_") + kind.symbol, 128, 0,
                   [kind](PixelCanvas& cv) { PaintCube(cv, Hex(kind.rgb), kind.symbol, false); });
  }
  hiddenCube =
      MakeSprite(128, 128, "cube_hidden", 128, 0, [](PixelCanvas& cv) { PaintCube(cv, Hex(0x6B7089), "", true); });
  questionMark = MakeSprite(128, 128, "question", 128, 0, [](PixelCanvas& cv) {
    Vector2 k{64, 50};
    auto sym = [&](Vector2 p) {
      // The mark of the hidden cube drawn larger, with the same cut. The stem's start at (74, 72)
      // is again on the ring's band, about 24 pixels from its centre, so the two must move
      // together.
      float arc = std::fabs(P::Circle(p, k, 24)) - 9;
      // The lower left of the ring is cut away.
      float keep = std::max(arc, std::min(p.y - (k.y + 2), k.x - p.x));
      return std::min({keep, P::Segment(p, {74, 72}, {64, 82}, 9), P::Segment(p, {64, 82}, {64, 88}, 9),
                       P::Circle(p, {64, 110}, 10)});
    };
    cv.Fill([&](Vector2 p) { return sym({p.x, p.y - 3}); }, Color(0, 0, 0, 0.35f), 3);
    cv.Fill(sym, Color::white());
  });
  {
    // Glass: faint body, bright rim, a long highlight on the left and a lip at the top.
    auto body = [](Vector2 p) { return P::Box(p, {75, 250}, {64, 262}, 56); };
    // The box reaches from y -12 to 512, so its rounded upper end is partly off the canvas.
    // Keeping only y 34 and below gives the glass a flat top edge, which the lip, painted later
    // from y 18 to 42, covers.
    auto topCut = [body](Vector2 p) { return std::max(body(p), 34 - p.y); };
    tube = MakeSprite(150, 520, "tube", 100, 0, [body, topCut](PixelCanvas& cv) {
      cv.Fill(topCut, VGrad(Color(1, 1, 1, 0.06f), Color(0.8f, 0.9f, 1, 0.16f), 30, 510));
      cv.Fill([&](Vector2 p) { return std::max(std::fabs(body(p)) - 3.0f, 34 - p.y); }, Color(0.92f, 0.97f, 1, 0.75f));
      // Adding 6 to the distance moves the outline 6 pixels inwards, which gives a second, fainter
      // line inside the rim.
      cv.Fill([&](Vector2 p) { return std::max(std::fabs(body(p) + 6) - 1.2f, 40 - p.y); }, Color(1, 1, 1, 0.18f));
      cv.Fill(
          [&](Vector2 p) {
            return P::Segment(p, {32, 70}, {32, 430}, 5.5f);
          },
          [&](Vector2 p, float) {
            // Full strength within 44 pixels of y 230, then fading towards both ends: at y 70 the
            // factor is 1.2 - 160 / 220, about 0.47, for an alpha of about 0.2.
            return Color(1, 1, 1, 0.42f * std::clamp(1.2f - std::fabs(p.y - 230) / 220.0f, 0.0f, 1.0f));
          },
          2);
      cv.Fill([&](Vector2 p) { return P::Segment(p, {118, 90}, {118, 300}, 3); }, Color(1, 1, 1, 0.16f), 2);
      cv.Fill(
          [&](Vector2 p) {
            return P::Box(p, {75, 30}, {73, 12}, 11);
          },
          VGrad(Color(1, 1, 1, 0.85f), Color(0.75f, 0.85f, 0.95f, 0.8f), 18, 42));
      cv.Fill([&](Vector2 p) { return P::Box(p, {75, 27}, {64, 4}, 4); }, Color(1, 1, 1, 0.6f));
    });
    // The canvas is 40 pixels larger each way than the tube's and the outline's centre is 20
    // further right and down, so the glow lines up when both sprites are centred on one point. A
    // change to the tube's box has to be repeated here.
    tubeGlow = MakeSprite(190, 560, "tube_glow", 100, 0, [](PixelCanvas& cv) {
      // The glass's outline, 20 pixels out on every side: a crisp rim with a soft halo.
      auto rim = [](Vector2 p) { return std::fabs(P::Box(p, {95, 270}, {64, 262}, 56)) - 3.0f; };
      cv.Fill(
          [](Vector2 p) {
            return P::Box(p, {95, 270}, {86, 284}, 76);
          },
          [rim](Vector2 p, float) {
            // Distance from the rim, held at 0 on the rim itself so the alpha does not exceed
            // 0.75. It grows both inwards and outwards, so the halo spreads to either side and
            // drops to about 0.28 at 7 pixels.
            float d = std::max(0.0f, rim(p));
            return Color(1, 0.86f, 0.38f, 0.75f * std::exp(-d / 7.0f));
          });
      cv.Fill(rim, Color(1, 0.93f, 0.62f, 1));
    });
    // Uses the tube's canvas size and the same cut shape, so it fits exactly behind the glass when
    // both are placed alike.
    tubeBack = MakeSprite(150, 520, "tube_back", 100, 0, [topCut](PixelCanvas& back) {
      back.Fill(topCut, VGrad(Color(0.05f, 0.03f, 0.15f, 0.35f), Color(0.1f, 0.08f, 0.25f, 0.45f), 30, 510));
    });
  }
  cap = MakeSprite(160, 52, "cap", 100, 0, [](PixelCanvas& cv) {
    Color gold = Hex(0xF5B82E);
    cv.Fill([&](Vector2 p) { return P::Box(p, {80, 30}, {76, 20}, 14); }, Color(0, 0, 0, 0.3f), 4);
    cv.Fill([&](Vector2 p) { return P::Box(p, {80, 27}, {76, 19}, 14); }, Darken(gold, 0.35f));
    cv.Fill([&](Vector2 p) { return P::Box(p, {80, 23}, {76, 17}, 14); }, VGrad(Lighten(gold, 0.35f), gold, 6, 40));
    cv.Fill([&](Vector2 p) { return P::Box(p, {80, 14}, {62, 4}, 4); }, Color(1, 1, 1, 0.45f));
  });
  glow = MakeSprite(256, 256, "glow", 100, 0, [](PixelCanvas& cv) {
    cv.Fill(
        [](Vector2 p) {
          return P::Circle(p, {128, 128}, 127);
        },
        [](Vector2 p, float) {
          float r = Vector2::Distance(p, {128, 128}) / 127.0f;
          // The max matters at the edge: a pixel just outside the circle would make the base
          // negative, and pow of a negative number to 1.7 is NaN. The exponent makes the light
          // drop quickly, to about 0.31 halfway out.
          float a = std::pow(std::max(0.0f, 1 - r), 1.7f);
          return Color(1, 1, 1, a);
        });
  });
  // Uses 128 pixels per unit like the cubes, so the two compare pixel for pixel: this box is 124
  // wide around a cube face of 114 and clears it on every side.
  outline = MakeSprite(140, 140, "outline", 128, 0, [](PixelCanvas& cv) {
    cv.Fill([](Vector2 p) { return std::fabs(P::Box(p, {70, 70}, {62, 62}, 28)) - 4; }, Color::white());
  });
  shadow = MakeSprite(160, 60, "shadow", 100, 0, [](PixelCanvas& cv) {
    cv.Fill([](Vector2 p) { return P::Ellipse(p, {80, 30}, {64, 16}); }, Color(0, 0, 0, 0.4f), 18);
  });
  check = MakeSprite(96, 96, "check", 100, 0, [](PixelCanvas& cv) {
    Color g = Hex(0x34C759);
    cv.Fill([](Vector2 p) { return P::Circle(p, {48, 50}, 44); }, Color(0, 0, 0, 0.25f), 4);
    cv.Fill([](Vector2 p) { return P::Circle(p, {48, 47}, 44); }, VGrad(Lighten(g, 0.25f), Darken(g, 0.1f), 4, 90));
    cv.Fill([](Vector2 p) { return std::fabs(P::Circle(p, {48, 47}, 41)) - 2.5f; }, Color(1, 1, 1, 0.85f));
    auto mark = [](Vector2 p) {
      // Both strokes share the point (42, 63), so the corner of the tick has no gap.
      return std::min(P::Segment(p, {28, 49}, {42, 63}, 6.5f), P::Segment(p, {42, 63}, {68, 33}, 6.5f));
    };
    cv.Fill(mark, Color::white());
  });
  coin = MakeSprite(96, 96, "coin", 100, 0, [](PixelCanvas& cv) {
    Color gold = Hex(0xFFC93C);
    cv.Fill([](Vector2 p) { return P::Circle(p, {48, 51}, 44); }, Color(0, 0, 0, 0.25f), 4);
    cv.Fill([](Vector2 p) { return P::Circle(p, {48, 50}, 44); }, Darken(gold, 0.3f));
    cv.Fill(
        [](Vector2 p) {
          return P::Circle(p, {48, 46}, 43);
        },
        VGrad(Lighten(gold, 0.35f), Darken(gold, 0.05f), 4, 90));
    cv.Fill(
        [](Vector2 p) {
          return std::fabs(P::Circle(p, {48, 46}, 32)) - 2.5f;
        },
        Darken(gold, 0.25f).WithAlpha(0.7f));
    // The dark star lies 2 pixels below the light one, so its lower edges show and give the star
    // some thickness.
    cv.Fill([](Vector2 p) { return P::Star(p, {48, 48}, 22, 10, 5); }, Darken(gold, 0.3f).WithAlpha(0.6f));
    cv.Fill([](Vector2 p) { return P::Star(p, {48, 46}, 22, 10, 5); }, Lighten(gold, 0.55f));
    cv.Fill([](Vector2 p) { return P::Ellipse(p, {34, 24}, {14, 7}); }, Color(1, 1, 1, 0.5f), 3);
  });
  // A pointing hand: finger up, knuckles, thumb, a blue cuff.
  hand = MakeSprite(140, 180, "hand", 100, 0, [](PixelCanvas& cv) {
    auto fingerUp = [](Vector2 p) { return P::Segment(p, {62, 22}, {62, 88}, 14); };
    auto palm = [](Vector2 p) { return P::Box(p, {74, 112}, {36, 30}, 20); };
    auto knuckles = [](Vector2 p) {
      return std::min({P::Segment(p, {88, 84}, {88, 100}, 12), P::Segment(p, {106, 92}, {106, 106}, 11)});
    };
    auto thumb = [](Vector2 p) { return P::Segment(p, {40, 116}, {28, 96}, 12); };
    auto handShape = [&](Vector2 p) { return std::min({fingerUp(p), palm(p), knuckles(p), thumb(p)}); };
    auto cuff = [](Vector2 p) { return P::Box(p, {76, 156}, {34, 14}, 6); };
    // Subtracting 4 grows the joined hand and cuff by 4 pixels. Filled first in the dark colour,
    // it remains visible as an outline once the hand and cuff are painted over it.
    cv.Fill([&](Vector2 p) { return std::min(handShape(p), cuff(p)) - 4; }, Hex(0x2B2D42));
    cv.Fill(handShape, VGrad(Color::white(), Hex(0xE8EAF2), 10, 150));
    cv.Fill([](Vector2 p) { return P::Segment(p, {56, 30}, {56, 70}, 3); }, Color(1, 1, 1, 0.9f));
    cv.Fill([](Vector2 p) { return P::Box(p, {76, 156}, {34, 14}, 6); }, VGrad(Hex(0x5AA9FF), Hex(0x2F6FD6), 142, 170));
  });
  buttonGreen = MakeSprite(120, 120, "button_green", 100, 42, [](PixelCanvas& cv) { PaintButton(cv, Hex(0x43C463)); });
  buttonBlue = MakeSprite(120, 120, "button_blue", 100, 42, [](PixelCanvas& cv) { PaintButton(cv, Hex(0x3D8BFF)); });
  buttonOrange =
      MakeSprite(120, 120, "button_orange", 100, 42, [](PixelCanvas& cv) { PaintButton(cv, Hex(0xFF9A2E)); });
  buttonRed = MakeSprite(120, 120, "button_red", 100, 42, [](PixelCanvas& cv) { PaintButton(cv, Hex(0xF2545B)); });
  buttonGrey = MakeSprite(120, 120, "button_grey", 100, 42, [](PixelCanvas& cv) { PaintButton(cv, Hex(0x9AA0B4)); });
  badge = MakeSprite(64, 64, "badge", 100, 0, [](PixelCanvas& cv) {
    Color red = Hex(0xFF3B47);
    cv.Fill([](Vector2 p) { return P::Circle(p, {32, 32}, 30); }, Color::white());
    cv.Fill([](Vector2 p) { return P::Circle(p, {32, 32}, 26); }, VGrad(Lighten(red, 0.2f), Darken(red, 0.1f), 6, 58));
  });
  // The border of 56 holds the whole corner curves: the face's end at 8 + 40 = 48 pixels from the
  // edge and the shadow's at 8 + 44 = 52. A larger radius would need a wider border.
  panel = MakeSprite(160, 160, "panel", 100, 56, [](PixelCanvas& cv) {
    cv.Fill([](Vector2 p) { return P::Box(p, {80, 86}, {72, 70}, 44); }, Color(0, 0, 0, 0.3f), 10);
    cv.Fill([](Vector2 p) { return P::Box(p, {80, 80}, {72, 72}, 40); }, VGrad(Hex(0xFFFFFF), Hex(0xEEF0FA), 8, 152));
    cv.Fill([](Vector2 p) { return std::fabs(P::Box(p, {80, 80}, {69, 69}, 37)) - 1.5f; }, Color(1, 1, 1, 0.9f));
  });
  barBack = MakeSprite(80, 40, "bar_back", 100, 19, [](PixelCanvas& cv) {
    cv.Fill([](Vector2 p) { return P::Box(p, {40, 20}, {39, 19}, 19); }, Color(0.05f, 0.04f, 0.15f, 0.55f));
    cv.Fill([](Vector2 p) { return std::fabs(P::Box(p, {40, 20}, {38, 18}, 18)) - 1.2f; }, Color(1, 1, 1, 0.25f));
  });
  barFill = MakeSprite(256, 32, "bar_fill", 100, 0, [](PixelCanvas& f) {
    f.Fill([](Vector2 p) { return P::Box(p, {128, 16}, {127, 15}, 15); }, VGrad(Hex(0xB6F36A), Hex(0x3FBF5A), 1, 31));
    f.Fill([](Vector2 p) { return P::Box(p, {128, 9}, {118, 4}, 4); }, Color(1, 1, 1, 0.4f));
  });
  // Deep dusk gradient with soft floating lights; painted small and scaled up (it is all soft).
  background = MakeSprite(270, 480, "background", 50, 0, [](PixelCanvas& cv) {
    // A constant distance far below zero puts every pixel deep inside the shape, so the paint
    // covers the whole canvas with no soft edge.
    cv.Fill([](Vector2) { return -1000.0f; },
            [](Vector2 p, float) {
              float t = p.y / 480.0f;
              Color top = Hex(0x3A2A8C), mid = Hex(0x2D4DA8), bottom = Hex(0x1C8C9E);
              // Two blends that meet in `mid` at t = 0.55, which is y 264. Each part is divided by
              // its own length so it runs from 0 to 1, and both give `mid` at the seam, so no line
              // shows.
              return t < 0.55f ? Color::Lerp(top, mid, t / 0.55f) : Color::Lerp(mid, bottom, (t - 0.55f) / 0.45f);
            });
    // A soft light given by its centre, radius and alpha, in pixels of the small background
    // canvas.
    struct Bokeh {
      float x, y, r, a;
    };
    const Bokeh lights[] = {{40, 70, 46, 0.10f},   {230, 40, 30, 0.08f},  {210, 190, 60, 0.07f}, {30, 300, 36, 0.07f},
                            {150, 420, 70, 0.06f}, {250, 360, 24, 0.09f}, {110, 140, 18, 0.10f}, {70, 440, 28, 0.08f}};
    for (const Bokeh& b : lights)
      cv.Fill([b](Vector2 p) { return P::Circle(p, {b.x, b.y}, b.r); }, Color(1, 1, 1, b.a), 10);
    // A soft vignette keeps the eye in the middle.
    cv.Fill([](Vector2) { return -1000.0f; },
            [](Vector2 p, float) {
              float dx = (p.x - 135) / 135.0f, dy = (p.y - 240) / 240.0f;
              // Nothing is darkened while dx * dx + dy * dy is at most 0.5. The middle of an edge
              // has a sum of 1 and gets 0.25; a corner has 2, which would give 0.75 and is capped
              // at 0.35.
              float v = std::clamp((dx * dx + dy * dy - 0.5f) * 0.5f, 0.0f, 0.35f);
              return Color(0.02f, 0.0f, 0.08f, v);
            });
  });
  iconUndo = MakeSprite(96, 96, "icon_undo", 100, 0, [](PixelCanvas& cv) {
    auto arrow = [](Vector2 p) {
      float arc = std::fabs(P::Circle(p, {50, 54}, 26)) - 6;
      // Keeps the part of the ring below y 40 or right of x 50, which opens it at the upper left,
      // where the arrow head is placed.
      float keep = std::max(arc, std::min(40 - p.y, 50 - p.x));
      float head = P::Polygon(p, {28, 36}, 17, 3, -90);
      return std::min(keep, head);
    };
    cv.Fill([&](Vector2 p) { return arrow({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
    cv.Fill(arrow, Color::white());
  });
  iconAddTube = MakeSprite(96, 96, "icon_addtube", 100, 0, [](PixelCanvas& cv) {
    auto shape = [](Vector2 p) {
      float tubeBody = std::fabs(P::Box(p, {36, 54}, {15, 32}, 14)) - 4;
      tubeBody = std::max(tubeBody, 24 - p.y);
      float plus = std::min(P::Box(p, {72, 58}, {15, 5}, 3), P::Box(p, {72, 58}, {5, 15}, 3));
      return std::min(tubeBody, plus);
    };
    cv.Fill([&](Vector2 p) { return shape({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
    cv.Fill(shape, Color::white());
  });
  iconPlay = MakeSprite(96, 96, "icon_play", 100, 0, [](PixelCanvas& cv) {
    auto tri = [](Vector2 p) { return P::Polygon(p, {52, 48}, 30, 3, 90); };
    cv.Fill([&](Vector2 p) { return tri({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
    cv.Fill(tri, Color::white());
  });
  iconSettings = MakeSprite(96, 96, "icon_settings", 100, 0, [](PixelCanvas& cv) {
    auto gear = [](Vector2 p) {
      float ring = P::Circle(p, {48, 48}, 28);
      // Starts larger than the distances that matter near the gear, so the first tooth replaces it
      // in the min.
      float teeth = 100;
      for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * Engine::Mathf::PI / 4;
        Vector2 d{std::sin(a), std::cos(a)};
        // Each tooth starts 26 pixels from the centre, inside the disc of radius 28, so there is
        // no gap between tooth and disc.
        teeth = std::min(teeth, P::Segment(p, Vector2{48, 48} + d * 26, Vector2{48, 48} + d * 36, 7));
      }
      // The hole is cut last, from disc and teeth together.
      return std::max(std::min(ring, teeth), -P::Circle(p, {48, 48}, 11));
    };
    cv.Fill([&](Vector2 p) { return gear({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
    cv.Fill(gear, Color::white());
  });
  iconSpinner = MakeSprite(96, 96, "icon_spinner", 100, 0, [](PixelCanvas& cv) {
    cv.Fill(
        [](Vector2 p) {
          return std::fabs(P::Circle(p, {48, 48}, 34)) - 7;
        },
        [](Vector2 p, float) {
          float a = std::atan2(p.x - 48, -(p.y - 48));  // 0 at the top, growing clockwise
          // Turns the angle into an alpha from 0 to 1: 0.25 at the left, 0.5 at the top, 0.75 at
          // the right. The jump from 1 back to 0 falls at the bottom, which gives the ring a
          // bright head and a fading tail.
          float t = (a + Engine::Mathf::PI) / (2 * Engine::Mathf::PI);
          return Color(1, 1, 1, t);
        });
  });
  iconBack = MakeSprite(96, 96, "icon_back", 100, 0, [](PixelCanvas& cv) {
    auto arrow = [](Vector2 p) {
      float shaft = P::Segment(p, {40, 48}, {72, 48}, 8);
      float head = std::min(P::Segment(p, {26, 48}, {46, 28}, 8), P::Segment(p, {26, 48}, {46, 68}, 8));
      return std::min(shaft, head);
    };
    cv.Fill([&](Vector2 p) { return arrow({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
    cv.Fill(arrow, Color::white());
  });
  iconRestart = MakeSprite(96, 96, "icon_restart", 100, 0, [](PixelCanvas& cv) {
    // Nearly a full turn clockwise, open at the top right where the head points on.
    auto loop = [](Vector2 p) {
      Vector2 c{48, 50};
      float ring = std::fabs(P::Circle(p, c, 25)) - 6.5f;
      // Negative only where x is above 50 and y below 44. The next step negates it, so this part
      // is removed from the ring, whereas the undo arrow's test marks the part to keep.
      float gap = std::max(c.x - p.x + 2, p.y - (c.y - 6));  // the wedge up and to the right
      float arc = std::max(ring, -gap);
      float head = P::Polygon(p, {58, 22}, 15, 3, 90);
      return std::min(arc, head);
    };
    cv.Fill([&](Vector2 p) { return loop({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
    cv.Fill(loop, Color::white());
  });
  iconPlus = MakeSprite(96, 96, "icon_plus", 100, 0, [](PixelCanvas& cv) {
    auto plus = [](Vector2 p) {
      return std::min(P::Box(p, {48, 48}, {28, 9}, 5), P::Box(p, {48, 48}, {9, 28}, 5));
    };
    cv.Fill([&](Vector2 p) { return plus({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
    cv.Fill(plus, Color::white());
  });
  iconShop = MakeSprite(96, 96, "icon_shop", 100, 0, [](PixelCanvas& cv) {
    // A bag with two handles and a coin star on its front.
    auto bag = [](Vector2 p) { return P::Box(p, {48, 58}, {28, 26}, 8); };
    auto handles = [](Vector2 p) {
      float ring = std::fabs(P::Circle(p, {48, 34}, 14)) - 4;
      // Keeps only the arch above y 34. The bag's top edge is at y 32, so the ends of the handles
      // run into it.
      return std::max(ring, p.y - 34);
    };
    auto star = [](Vector2 p) { return P::Star(p, {48, 60}, 13, 6, 5); };
    // The star is a hole in the bag, so whatever lies behind shows through it, including part of
    // the icon's own shadow.
    auto shape = [&](Vector2 p) { return std::max(std::min(bag(p), handles(p)), -star(p)); };
    cv.Fill([&](Vector2 p) { return shape({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
    cv.Fill(shape, Color::white());
  });
  // The border of 30 is the 2-pixel margin plus the radius of 28, so the stretched middle starts
  // exactly where the round ends stop.
  pill = MakeSprite(96, 64, "pill", 100, 30, [](PixelCanvas& cv) {
    cv.Fill([](Vector2 p) { return P::Box(p, {48, 35}, {46, 28}, 28); }, Color(0, 0, 0, 0.28f), 3);
    cv.Fill([](Vector2 p) { return P::Box(p, {48, 32}, {46, 28}, 28); }, VGrad(Color::white(), Hex(0xE9EAF2), 4, 60));
    cv.Fill([](Vector2 p) { return std::fabs(P::Box(p, {48, 32}, {44, 26}, 26)) - 1.2f; }, Color(1, 1, 1, 0.6f));
  });
  tag = MakeSprite(64, 40, "tag", 100, 19, [](PixelCanvas& cv) {
    cv.Fill([](Vector2 p) { return P::Box(p, {32, 21}, {31, 18}, 18); }, Color(0, 0, 0, 0.3f), 2);
    cv.Fill([](Vector2 p) { return P::Box(p, {32, 20}, {31, 18}, 18); }, VGrad(Hex(0x24305F), Hex(0x151C40), 2, 38));
    cv.Fill([](Vector2 p) { return std::fabs(P::Box(p, {32, 20}, {30, 17}, 17)) - 1.2f; }, Color(1, 1, 1, 0.35f));
  });
  buttonDisabled = MakeSprite(120, 120, "button_disabled", 100, 42,
                              [](PixelCanvas& cv) { PaintButton(cv, Palette::disabled); });
  // The same two circles as the red badge, so swapping one for the other changes no size or
  // position.
  badgeGrey = MakeSprite(64, 64, "badge_grey", 100, 0, [](PixelCanvas& cv) {
    Color grey = Palette::disabled;
    cv.Fill([](Vector2 p) { return P::Circle(p, {32, 32}, 30); }, Color(1, 1, 1, 0.7f));
    cv.Fill([](Vector2 p) { return P::Circle(p, {32, 32}, 26); }, VGrad(Lighten(grey, 0.1f), Darken(grey, 0.15f), 6, 58));
  });
  ribbon = MakeSprite(512, 150, "ribbon", 100, 0, [](PixelCanvas& cv) {
    Color red = Hex(0xE8434F);
    // The tails behind the band, each with a notch cut into its outer end.
    auto tailShape = [](Vector2 p) {
      // Mirrors the right half onto the left, so one tail's shape serves both: x 500 is treated as
      // 12.
      float x = std::min(p.x, 512 - p.x);  // both ends alike
      float body = P::Box({x, p.y}, {50, 94}, {46, 36}, 6);
      // The notch: a wedge whose tip points into the tail from its outer end.
      float wedge = 0.87f * ((x - 4) - 30 + 0.55f * std::fabs(p.y - 94));
      return std::max(body, -wedge);
    };
    cv.Fill([&](Vector2 p) { return tailShape({p.x, p.y - 4}); }, Color(0, 0, 0, 0.25f), 5);
    cv.Fill(tailShape, VGrad(Darken(red, 0.25f), Darken(red, 0.45f), 58, 130));
    // The folds where the band turns under.
    cv.Fill([](Vector2 p) { return P::Box({std::min(p.x, 512 - p.x), p.y}, {84, 108}, {14, 16}, 3); },
            Darken(red, 0.6f));
    // Covers x 70 to 442, which hides the tails' inner ends at x 96, and ends at y 118, so the
    // tails hang 12 pixels below it.
    auto band = [](Vector2 p) { return P::Box(p, {256, 66}, {186, 52}, 14); };
    cv.Fill([&](Vector2 p) { return band({p.x, p.y - 5}); }, Color(0, 0, 0, 0.3f), 6);
    cv.Fill(band, VGrad(Lighten(red, 0.18f), Darken(red, 0.12f), 14, 118));
    cv.Fill([](Vector2 p) { return P::Box(p, {256, 34}, {176, 12}, 10); }, Color(1, 1, 1, 0.22f), 3);
    cv.Fill([](Vector2 p) { return std::fabs(P::Box(p, {256, 66}, {179, 45}, 9)) - 1.5f; }, Color(1, 1, 1, 0.35f));
  });
  // Paints the earned and the empty star from one shape, so both have the same place and size.
  // Both sprites capture it by value because it is a local of the constructor.
  auto paintStar = [](PixelCanvas& cv, bool filled) {
    auto shape = [](Vector2 p) { return P::Star(p, {64, 66}, 58, 27, 5); };
    if (!filled) {
      cv.Fill(shape, Color(0.05f, 0.06f, 0.2f, 0.6f));
      cv.Fill([&](Vector2 p) { return std::fabs(shape(p) + 3) - 2.5f; }, Color(1, 1, 1, 0.4f));
      return;
    }
    Color gold = Hex(0xFFC93C);
    cv.Fill([&](Vector2 p) { return shape({p.x, p.y - 4}); }, Color(0, 0, 0, 0.3f), 4);
    // Grown by 3 pixels and filled before the gold, this leaves a dark border around the star.
    cv.Fill([&](Vector2 p) { return shape(p) - 3; }, Darken(gold, 0.35f));
    cv.Fill(shape, VGrad(Lighten(gold, 0.45f), Darken(gold, 0.05f), 10, 120));
    cv.Fill([](Vector2 p) { return P::Ellipse(p, {50, 44}, {16, 10}); }, Color(1, 1, 1, 0.55f), 4);
  };
  star = MakeSprite(128, 128, "star", 100, 0, [paintStar](PixelCanvas& cv) { paintStar(cv, true); });
  starEmpty = MakeSprite(128, 128, "star_empty", 100, 0, [paintStar](PixelCanvas& cv) { paintStar(cv, false); });
  sparkle = MakeSprite(64, 64, "sparkle", 100, 0, [](PixelCanvas& cv) {
    cv.Fill([](Vector2 p) { return P::Circle(p, {32, 32}, 14); }, Color(1, 1, 1, 0.35f), 12);
    cv.Fill([](Vector2 p) { return P::Star(p, {32, 32}, 30, 5, 4); }, Color::white(), 1.5f);
  });
  confetti = MakeSprite(24, 14, "confetti", 100, 0, [](PixelCanvas& cv) {
    cv.Fill([](Vector2 p) { return P::Box(p, {12, 7}, {11, 6}, 3); }, VGrad(Color::white(), Hex(0xD8DAE6), 1, 13));
  });
  shelf = MakeSprite(120, 40, "shelf", 100, 18, [](PixelCanvas& cv) {
    cv.Fill([](Vector2 p) { return P::Box(p, {60, 24}, {58, 12}, 10); }, Color(0, 0, 0, 0.3f), 6);
    cv.Fill([](Vector2 p) { return P::Box(p, {60, 20}, {58, 10}, 9); }, VGrad(Color(1, 1, 1, 0.22f), Color(1, 1, 1, 0.08f), 10, 30));
  });
  // Every pixel counts as inside, so the square is solid white right up to its edges.
  white = MakeSprite(8, 8, "white", 100, 0,
                     [](PixelCanvas& cv) { cv.Fill([](Vector2) { return -100.0f; }, Color::white()); });
}

}  // namespace Korvane::App
