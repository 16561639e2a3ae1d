#pragma once
// The board for keys and a pad: a focus that steps over the tubes as they stand (each row left
// to right, the upper row first), changes rows up and down, and taps the tube it is on (Return,
// Space, a pad's A, a digit key) exactly as a tap on that tube would. The event system moves it
// like any other control, so a move up from the top row or down from the bottom one goes on to
// the screen's buttons, and a panel over the board takes the focus away from it.

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "game/board/Tube.h"

namespace Korvane::Managers {

class BoardManager;

class BoardFocus : public Engine::Component, public Engine::Selectable {
 public:
  Engine::Ref<BoardManager> board;

  bool IsSelectable() const override;
  Engine::Rect FocusRect() const override;
  // The board comes first on the game screen.
  int FocusPriority() const override { return 1; }
  bool OnMove(Engine::MoveDirection dir) override;
  void OnSubmit() override;

  // The tubes as the player sees them: rows from the top, each from the left.
  std::vector<std::vector<Block::Tube*>> Rows() const;
  // The n-th tube (from 0) in that order; none past the end.
  Block::Tube* TubeInReadingOrder(int n) const;
  // The tube the focus is on: the one last put there while it is still on the board, else the
  // first.
  Block::Tube* FocusedTube() const;
  void FocusTube(Block::Tube* tube);
  // Puts the focus on the tube and taps it; false without one.
  bool Tap(Block::Tube* tube);

 private:
  Engine::Ref<Block::Tube> focused_;
};

}  // namespace Korvane::Managers
