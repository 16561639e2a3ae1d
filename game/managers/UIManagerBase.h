#pragma once
// What the game flow asks of the screens: the game manager, the board and the booster manager
// talk to the UI manager through this, so the flow can be played (and tested with a recorder)
// whether or not the screens are in the scene.

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Korvane::Managers {

class UIManagerBase : public Engine::Component {
 public:
  // Reads the level number and coins from the game manager and shows the home screen.
  virtual void Initialize() = 0;
  // Refreshes the coin counter.
  virtual void SetCoins(int coins) = 0;
  // The win screen, offering `coinReward` coins.
  virtual void ShowWinView(int coinReward) = 0;
  // A toast through the toast view; false when there is no toast view.
  virtual bool ShowToast(const std::string& message, float duration) = 0;
  virtual bool ShowToast(const std::string& message, float duration, Engine::Color background) = 0;
  // Takes the toast away if it still shows `message` (an instruction the player has followed).
  virtual void HideToast(const std::string& message) { (void)message; }
};

}  // namespace Korvane::Managers
