#pragma once
// The screens' keys and pad buttons that are not about moving the focus: on the game screen the
// digits 1 to 9 tap that tube (counted as the tubes stand), Ctrl+Z or U and a pad's X undo, A
// and a pad's Y add a tube, R restarts, each through its button so the boosters' own rules and
// toasts apply; a pad's Start pauses and opens the settings, and on the home screen opens them.
// Only while the screen is up and nothing lies over the board, and never while a text field has
// the keyboard. It also tells the close buttons and the game screen's back button to answer the
// back key (Escape, a phone's back button, a pad's B).

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "game/board/BoardFocus.h"
#include "ui/GameView.h"
#include "ui/HomeView.h"
#include "ui/UIManager.h"

namespace Korvane::Managers {

class PlayControls : public Engine::Component {
 public:
  Engine::Ref<GameView> gameView;
  Engine::Ref<HomeView> homeView;
  Engine::Ref<UIManager> uiManager;
  Engine::Ref<BoardFocus> boardFocus;

  void Start() override;
  void Update() override;

  // The ways back the back key presses, set on the screens' buttons.
  void MarkWaysBack();
  // The game screen is up, nothing covers the board and it has tubes.
  bool OnBoard() const;

 private:
  void OnKey(const Engine::InputEvent& e);
  void OnPad(const Engine::InputEvent& e);
  void TapTube(int n);
  static void Press(Engine::Button* b);
  void Undo();
  void AddTube();
  void Pause();
};

}  // namespace Korvane::Managers
