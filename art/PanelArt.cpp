/*
 * Paints the panel pictures from distance functions, where a value below zero lies inside the
 * shape, and finds sprites by name. Small functions describe parts of a glyph: min joins shapes,
 * max with a negated shape cuts it out, and fabs(d) minus a width turns an edge into a ring. The
 * PanelArt constructor fills canvases with these, back layer first, and ToSprite wraps each one.
 * SpriteNamed draws on both art sets and hands out the same shared sprites on each call.
 */
#include "art/PanelArt.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "art/GameArt.h"
#include "engine/render/PixelCanvas.h"

namespace Korvane::App {

using Engine::Color;
using Engine::PixelCanvas;
using Engine::Sprite;
using Engine::SpritePtr;
using Engine::Vector2;
using P = PixelCanvas;

namespace {

// One border width serves all four sides; the sliced pictures pass it and the rest keep 0.
SpritePtr ToSprite(const PixelCanvas& c, const std::string& name, float border = 0) {
  auto s = std::make_shared<Sprite>();
  s->name = name;
  s->texture = c.ToTexture(name);
  s->rect = {0, 0, static_cast<float>(c.width()), static_cast<float>(c.height())};
  s->pixelsPerUnit = 100;
  s->borderLeft = s->borderRight = s->borderTop = s->borderBottom = border;
  return s;
}

// A white glyph with the soft drop shadow the game's icons have.
SpritePtr Glyph(const P::Sdf& shape, const std::string& name, int size = 96) {
  PixelCanvas cv(size, size);
  // Sampling the shape 3 pixels higher moves its shadow 3 pixels down; it goes first so the glyph
  // covers it.
  cv.Fill([&](Vector2 p) { return shape({p.x, p.y - 3}); }, Color(0, 0, 0, 0.3f), 2);
  cv.Fill(shape, Color::white());
  return ToSprite(cv, name);
}

float Speaker(Vector2 p) {
  float box = P::Box(p, {26, 48}, {9, 11}, 2);
  // The cone widens to the right of the box.
  float t = std::clamp((p.x - 30) / 20.0f, 0.0f, 1.0f);
  // Half the cone's height grows from 11 at x = 30 to 24 at x = 50.
  float half = 11 + 13 * t;
  // The larger of the two distances keeps only what is within both the sloping sides and the x
  // range.
  float cone = std::max(std::fabs(p.y - 48) - half, std::max(30 - p.x, p.x - 50));
  return std::min(box, cone) - 1;
}

float Waves(Vector2 p) {
  float a = std::atan2(p.y - 48, p.x - 50);
  bool ahead = std::fabs(a) < 0.8f;
  float w1 = std::fabs(P::Circle(p, {50, 48}, 14)) - 3.5f;
  float w2 = std::fabs(P::Circle(p, {50, 48}, 26)) - 3.5f;
  // Outside about 46 degrees either side of straight right, a large distance leaves nothing to
  // draw, which cuts the rings to arcs.
  return ahead ? std::min(w1, w2) : 100.0f;
}

// The arms reach k from the centre along each axis, and r thickens the strokes.
float Cross(Vector2 p, Vector2 c, float k, float r) {
  return std::min(P::Segment(p, {c.x - k, c.y - k}, {c.x + k, c.y + k}, r),
                  P::Segment(p, {c.x - k, c.y + k}, {c.x + k, c.y - k}, r));
}

float Phone(Vector2 p) {
  float body = std::fabs(P::Box(p, {48, 48}, {15, 26}, 6)) - 3.5f;
  float button = P::Circle(p, {48, 67}, 3);
  return std::min(body, button);
}

// The strokes mirror each other about x = 48, at 26 and 35 to either side, the outer ones shorter.
float Shakes(Vector2 p) {
  float l = std::min(P::Segment(p, {22, 36}, {22, 60}, 3), P::Segment(p, {13, 42}, {13, 54}, 3));
  float r = std::min(P::Segment(p, {74, 36}, {74, 60}, 3), P::Segment(p, {83, 42}, {83, 54}, 3));
  return std::min(l, r);
}

// The vibrate-off icon cuts its gap along this same line with radius 10, leaving 5 pixels clear on
// each side; change the end points in both places.
float Slash(Vector2 p) { return P::Segment(p, {18, 80}, {78, 16}, 5); }

}  // namespace

const PanelArt& PanelArt::Get() {
  static const PanelArt art;
  return art;
}

PanelArt::PanelArt() {
  iconClose = Glyph([](Vector2 p) { return Cross(p, {32, 32}, 14, 6); }, "icon_close", 64);
  iconSoundOn = Glyph([](Vector2 p) { return std::min(Speaker(p), Waves(p)); }, "icon_sound_on");
  // The cross takes the place of the waves, starting near x = 56, clear of the cone's end at 51.
  iconSoundOff = Glyph([](Vector2 p) { return std::min(Speaker(p), Cross(p, {70, 48}, 10, 4)); }, "icon_sound_off");
  iconVibrateOn = Glyph([](Vector2 p) { return std::min(Phone(p), Shakes(p)); }, "icon_vibrate_on");
  iconVibrateOff = Glyph(
      [](Vector2 p) {
        // The slash cuts a gap through the phone so it reads at a glance.
        return std::min(std::max(Phone(p), -(P::Segment(p, {18, 80}, {78, 16}, 10))), Slash(p));
      },
      "icon_vibrate_off");
  iconMail = Glyph(
      [](Vector2 p) {
        float frame = std::fabs(P::Box(p, {48, 50}, {30, 21}, 4)) - 3.5f;
        // The two strokes meet at (48, 54), just below the frame's middle, to form the flap.
        float flap = std::min(P::Segment(p, {21, 32}, {48, 54}, 3.5f), P::Segment(p, {75, 32}, {48, 54}, 3.5f));
        return std::min(frame, flap);
      },
      "icon_mail");
  iconCard = Glyph(
      [](Vector2 p) {
        float frame = std::fabs(P::Box(p, {48, 48}, {32, 21}, 5)) - 3.5f;
        // Half a width of 31 ends within the frame's stroke, which covers 28.5 to 35.5, so no gap
        // shows.
        float stripe = P::Box(p, {48, 40}, {31, 4}, 0);
        float chip = P::Box(p, {32, 56}, {7, 5}, 2);
        return std::min({frame, stripe, chip});
      },
      "icon_card");
  {
    PixelCanvas cv(96, 96);
    Color red = Color::FromBytes(0xD6, 0x2E, 0x3A, 255);
    cv.Fill([](Vector2 p) { return P::Circle(p, {48, 50}, 44); }, Color(0, 0, 0, 0.25f), 4);
    cv.Fill([](Vector2 p) { return P::Circle(p, {48, 47}, 44); }, red);
    // The rim spans radii 38.5 to 43.5 and so stays within the disc of 44.
    cv.Fill([](Vector2 p) { return std::fabs(P::Circle(p, {48, 47}, 41)) - 2.5f; }, Color(1, 1, 1, 0.85f));
    cv.Fill([](Vector2 p) { return Cross(p, {48, 47}, 15, 6.5f); }, Color::white());
    markWrong = ToSprite(cv, "mark_wrong");
  }
  {
    PixelCanvas cv(64, 64);
    cv.Fill([](Vector2 p) { return P::Box(p, {32, 32}, {29, 29}, 13); }, Color::FromBytes(0xF5, 0xF7, 0xFC, 255));
    // The rounded corners end 3 + 13 = 16 pixels in, within the border of 20, so slicing does not
    // stretch them.
    fieldBack = ToSprite(cv, "field_back", 20);
  }
  {
    // Two pixels wide, so a red one reads at a glance.
    PixelCanvas cv(64, 64);
    // Same box and corner radius as fieldBack, so the rim follows its edge; keep the two in step.
    cv.Fill([](Vector2 p) { return std::fabs(P::Box(p, {32, 32}, {29, 29}, 13)) - 1.6f; }, Color::white());
    fieldRim = ToSprite(cv, "field_rim", 20);
  }
  {
    PixelCanvas cv(52, 32);
    cv.Fill([](Vector2 p) { return P::Polygon(p, {26, 22}, 18, 3, 0); }, Color::FromBytes(0xF4, 0xF5, 0xFB, 255));
    tipUp = ToSprite(cv, "tip_up");
  }
  {
    PixelCanvas cv(64, 64);
    cv.Fill([](Vector2 p) { return P::Box(p, {32, 34}, {30, 29}, 16); }, Color(0.1f, 0.12f, 0.35f, 0.18f), 3);
    cv.Fill([](Vector2 p) { return P::Box(p, {32, 32}, {30, 29}, 16); }, Color::FromBytes(0xE6, 0xEA, 0xF8, 255));
    tile = ToSprite(cv, "tile", 24);
  }
}

SpritePtr SpriteNamed(const std::string& name) {
  const GameArt& g = GameArt::Get();
  const PanelArt& a = PanelArt::Get();
  // Filled once, on the first call, which also paints any art set not yet made. A sprite missing
  // from this list cannot be found by name, even if GameArt has it.
  static const std::map<std::string, SpritePtr> table = {
      {"panel", g.panel},
      {"barBack", g.barBack},
      {"buttonGreen", g.buttonGreen},
      {"buttonBlue", g.buttonBlue},
      {"buttonOrange", g.buttonOrange},
      {"buttonRed", g.buttonRed},
      {"buttonGrey", g.buttonGrey},
      {"buttonDisabled", g.buttonDisabled},
      {"badge", g.badge},
      {"coin", g.coin},
      {"check", g.check},
      {"questionMark", g.questionMark},
      {"iconSpinner", g.iconSpinner},
      {"iconSettings", g.iconSettings},
      {"white", g.white},
      {"iconClose", a.iconClose},
      {"iconSoundOn", a.iconSoundOn},
      {"iconSoundOff", a.iconSoundOff},
      {"iconVibrateOn", a.iconVibrateOn},
      {"iconVibrateOff", a.iconVibrateOff},
      {"iconMail", a.iconMail},
      {"iconCard", a.iconCard},
      {"markWrong", a.markWrong},
      {"fieldBack", a.fieldBack},
      {"fieldRim", a.fieldRim},
      {"tipUp", a.tipUp},
      {"tile", a.tile},
  };
  auto it = table.find(name);
  // Callers have to expect null, since a misspelt name ends here too.
  return it == table.end() ? nullptr : it->second;
}

}  // namespace Korvane::App
