#pragma once
// Hides the board while the home screen is the screen the player is on: a copy of the
// backdrop drawn over the world, under every canvas. The board itself is left as it is (a
// level left for the shop, then the home screen, is still there when play is pressed), it just
// does not show through the home screen, nor through a panel opened from there.

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class SpriteRenderer;
}
namespace Korvane::Managers {
class UIManager;
}

namespace Korvane::App {

class BoardCurtain : public Engine::Component {
 public:
  static constexpr int kSortingOrder = 1000;  // over every sprite of the board and its effects

  Engine::Ref<Managers::UIManager> ui;
  Engine::Ref<Engine::SpriteRenderer> backdrop;  // copied, so the curtain is the backdrop itself
  Engine::Ref<Engine::SpriteRenderer> curtain;

  void Update() override;
  bool Closed() const { return onHome_; }

 private:
  bool onHome_ = true;
};

}  // namespace Korvane::App
