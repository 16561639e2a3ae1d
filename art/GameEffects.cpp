/*
 * Plays bursts of glint sprites and builds the tube and strike effects from them. A burst makes
 * its glint objects once in Awake, Begin draws random starts, velocities and spins for a round,
 * and Update places each glint from those values and its age, so the path does not depend on the
 * frame rate. When the last glint has run out the round ends, and the next Update begins another
 * unless the object was switched off.
 */
#include "art/GameEffects.h"

#include <cmath>

#include "art/BoardLook.h"
#include "art/GameArt.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"

namespace Korvane::App {

using namespace Engine;

// Count, sprite and sorting order are read only here, so they must be set before this runs; size,
// colour and lifetime are read again on each Update.
void GlintBurst::Awake() {
  // The glints are made once and shown only while they live.
  auto additive = std::make_shared<Material>();
  additive->additive = true;
  for (int i = 0; i < count; ++i) {
    GameObject& g = world().CreateGameObject("glint" + std::to_string(i), &transform());
    auto& sr = g.AddComponent<SpriteRenderer>();
    sr.sprite = sprite;
    sr.sortingOrder = sortingOrder;
    sr.material = additive;
    sr.color = color.WithAlpha(0);
    Glint glint;
    glint.renderer = &sr;
    glints_.push_back(glint);
  }
}

void GlintBurst::Begin() {
  playing_ = true;
  elapsed_ = 0;
  RandomState& rnd = world().random();
  // The origin is read once per round, so glints in flight keep their paths when the object moves.
  Vector3 origin = transform().position();
  for (size_t i = 0; i < glints_.size(); ++i) {
    Glint& g = glints_[i];
    g.start = stagger * static_cast<float>(i);
    g.from = origin + Vector3{areaOffset.x + rnd.Range(-0.5f, 0.5f) * area.x,
                              areaOffset.y + rnd.Range(-0.5f, 0.5f) * area.y, 0};
    // Evenly round the spread, a little jittered, so a ring reads as a ring.
    float step = spreadDeg >= 360 ? spreadDeg / static_cast<float>(glints_.size())
                                  : spreadDeg / static_cast<float>(std::max<size_t>(1, glints_.size() - 1));
    // Seven glints over 180 degrees round heading 90 give a step of 180 / 6 = 30 and headings 0,
    // 30 and so on to 180, each jittered by up to 9. A full circle divides by the count instead,
    // or the last glint would land on the first.
    float a = headingDeg - (spreadDeg >= 360 ? 0 : spreadDeg / 2) + step * static_cast<float>(i) +
              rnd.Range(-0.3f, 0.3f) * step;
    a *= Mathf::Deg2Rad;
    float v = speed * rnd.Range(0.7f, 1.2f);
    g.velocity = {std::cos(a) * v, std::sin(a) * v, 0};
    g.spin = rnd.Range(-180.0f, 180.0f);
  }
}

void GlintBurst::Update() {
  if (!playing_) Begin();
  elapsed_ += Time::deltaTime();
  bool alive = false;
  for (Glint& g : glints_) {
    if (!g.renderer) continue;
    float age = elapsed_ - g.start;
    // The lower bound keeps a lifetime of zero from dividing by zero.
    float u = age / std::max(0.01f, lifetime);
    Transform& t = g.renderer->transform();
    if (u < 0 || u >= 1) {
      g.renderer->color.a = 0;
      // A glint still waiting for its start counts as alive, or a long stagger could end the round
      // before it appears.
      alive = alive || u < 0;
      continue;
    }
    alive = true;
    t.SetPosition(g.from + g.velocity * age);
    t.SetRotation(Quaternion::Euler(0, 0, g.spin * age));
    // Swells quickly, then shrinks and fades.
    float swell = std::sin(Mathf::PI * std::pow(u, 0.6f));
    // The sine peaks where u^0.6 is 0.5, at about u = 0.31; alpha at half life is still 1 - 0.25 =
    // 75 % of the full value.
    g.renderer->size = {size * swell, size * swell};
    g.renderer->color = color.WithAlpha(color.a * (1 - u * u));
  }
  if (alive) return;
  // Cleared before switching off, so the next activation starts a fresh round.
  playing_ = false;
  if (deactivateWhenDone) gameObject().SetActive(false);
}

namespace {

// Glints running up the glass from the bottom, with a few bright ones bursting out at the top.
Prefab TubeSparkle() {
  return Prefab("TubeVfx", [](GameObject& root) {
    const GameArt& art = GameArt::Get();
    const float h = BoardLook::TubeHeight(), w = BoardLook::kTubeWidth;
    auto& column = root.world().CreateGameObject("column", &root.transform());
    auto& rise = column.AddComponent<GlintBurst>();
    rise.sprite = art.sparkle;
    rise.count = 14;
    rise.lifetime = 0.7f;
    rise.stagger = 0.04f;
    rise.area = {w * 0.55f, h * 0.7f};
    // Starting heights run from 0.42h - 0.35h = 0.07h up to 0.77h.
    rise.areaOffset = {0, h * 0.42f};
    rise.speed = 0.9f;
    rise.headingDeg = 90;
    rise.spreadDeg = 30;
    rise.size = 0.3f;
    rise.color = Color(1, 0.97f, 0.85f, 0.95f);
    auto& crown = root.world().CreateGameObject("crown", &root.transform());
    auto& top = crown.AddComponent<GlintBurst>();
    top.sprite = art.sparkle;
    top.count = 7;
    top.lifetime = 0.6f;
    top.stagger = 0.02f;
    top.areaOffset = {0, h};
    top.speed = 1.3f;
    top.headingDeg = 90;
    top.spreadDeg = 160;
    top.size = 0.34f;
    top.color = Color(1, 0.9f, 0.55f, 1);
  });
}

}  // namespace

Prefab EffectNamed(const std::string& name) {
  if (name == "TubeVfx") return TubeSparkle();
  return Prefab();
}

GameObject& AddStrikeEffect(GameObject& cube, float cubeSize) {
  auto& fx = cube.world().CreateGameObject("StrikeVfx", &cube.transform());
  fx.transform().localPosition = {0, -cubeSize * 0.4f, 0};
  auto& burst = fx.AddComponent<GlintBurst>();
  burst.sprite = GameArt::Get().sparkle;
  burst.count = 7;
  burst.lifetime = 0.35f;
  burst.speed = 1.2f;
  burst.headingDeg = 90;
  burst.spreadDeg = 180;
  burst.size = 0.2f;
  burst.color = Color(1, 1, 1, 0.9f);
  burst.deactivateWhenDone = true;
  fx.SetActive(false);
  return fx;
}

}  // namespace Korvane::App
