#pragma once
// The game scene's small world effects, drawn with the painted glints: the sparkle that runs up
// a tube when it is completed (the configuration's "TubeVfx") and the strike where the first cube
// of a move lands.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Prefab.h"
#include "engine/render/Sprite.h"

namespace Engine {
class SpriteRenderer;
}

namespace Korvane::App {

// A burst of glints from its object's place: each starts somewhere in `area` (a box centred
// `areaOffset` above the origin), drifts along `headingDeg` (0 = right, 90 = up) give or take
// half of `spreadDeg`, swells and fades out over `lifetime`. It plays whenever its object is
// active and it is not already playing; with `deactivateWhenDone` it then switches its object
// off, so switching it on again plays it again. The glints always face the camera, however the
// effect is turned.
class GlintBurst : public Engine::Component {
 public:
  Engine::SpritePtr sprite;
  int count = 8;
  float lifetime = 0.45f;
  float stagger = 0;
  Engine::Vector2 area;
  Engine::Vector2 areaOffset;
  float speed = 1;
  float headingDeg = 90;
  float spreadDeg = 360;
  float size = 0.2f;
  Engine::Color color = Engine::Color::white();
  int sortingOrder = 32;
  bool deactivateWhenDone = false;

  void Awake() override;
  void Update() override;
  bool IsPlaying() const { return playing_; }

 private:
  struct Glint {
    Engine::SpriteRenderer* renderer = nullptr;
    float start = 0;  // seconds after the burst began
    Engine::Vector3 from, velocity;
    float spin = 0;
  };
  void Begin();
  std::vector<Glint> glints_;
  bool playing_ = false;
  float elapsed_ = 0;
};

// The completion sparkle, by the name the game configuration gives it ("TubeVfx"); none for a
// name the game has no effect of.
Engine::Prefab EffectNamed(const std::string& name);
// Gives a cube being built its strike effect: an inactive "StrikeVfx" child for its `strikeVfx`.
Engine::GameObject& AddStrikeEffect(Engine::GameObject& cube, float cubeSize);

}  // namespace Korvane::App
