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

  // Every purchase that is credited says so this one way; "{0}" is the coins.
  static constexpr const char* PurchaseCreditedToast = "Payment received: +{0} coins";
  // A purchase's `coins` were credited and saved; the balance is now `total`. Tells the player,
  // with the counter in view counting up to the new balance where the screens have one.
  virtual void ShowPurchaseCredited(int coins, int total) {
    ShowToast(CreditedText(coins), 3.0f);
    SetCoins(total);
  }
  // "Payment received: +5,000 coins".
  static std::string CreditedText(int coins) {
    std::string digits = std::to_string(coins), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    std::string text = PurchaseCreditedToast;
    return text.replace(text.find("{0}"), 3, grouped);
  }
};

}  // namespace Korvane::Managers
