#pragma once
// A small playable board for the game scene while the real board and screens are being built:
// the tubes of a level record, taps that lift a tube's top group and move it onto a matching or
// empty tube, caps on finished tubes, undo and one extra tube.

#include <functional>
#include <vector>

#include "engine/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"

namespace Korvane::App {

class PreviewBoard : public Engine::Component {
 public:
  static constexpr int kCapacity = 4;
  inline static Engine::Ref<PreviewBoard> Instance;

  // Stacks bottom first; 0 never appears (empty slots are simply absent).
  std::vector<std::vector<int>> tubes;
  Engine::Ref<Engine::Text> statusText;
  Engine::Ref<Engine::Text> levelText;
  int levelNumber = 1;

  // Shows shipped level `n` ("Data/SO/Level<n>"); without it the test level, then a fixed deal.
  // Each won level leads to the next after a short pause.
  void LoadLevel(int n);

  // Replaces the tubes (bottom first) and lays them out again.
  void SetTubes(std::vector<std::vector<int>> stacks);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  Engine::GameObject* TubeObject(int index) const;
  int selected() const { return selected_; }
  bool Solved() const;
  int moves() const { return static_cast<int>(history_.size()); }
  // Moves the top group of `from` onto `to` when the rule allows; false otherwise.
  bool TryMove(int from, int to);
  void Undo();
  bool AddTube();

 private:
  struct Move {
    int from, to, count;
  };
  void Rebuild();
  // The cubes that just landed in `to` fly there from where they were (world points, top first).
  void FlyIn(int to, const std::vector<Engine::Vector3>& startAt);
  void Layout();
  void Tap(int tube);
  // The tube under a screen point, through the main camera and the tubes' hit areas.
  int TubeAtScreen(Engine::Vector2 screen) const;
  static bool Complete(const std::vector<int>& t);

  std::vector<Engine::Ref<Engine::GameObject>> tubeObjects_;
  std::vector<Move> history_;
  int selected_ = -1;
  int extraTubes_ = 0;
  bool announced_ = false;
  Engine::Routine NextLevelSoon();
};

}  // namespace Korvane::App
