#pragma once
// The coin shop: one buy button per coin pack and a close button. A buy button starts the
// purchase of its pack through the game manager, which opens the deposit panel over the shop;
// closing always leads to the home screen.

#include <array>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "ui/UIDialog.h"
#include "ui/UIPanel.h"

namespace Korvane::Managers {

class ShopView : public Utils::UIPanel {
 public:
  static constexpr int kPacks = 7;

  Engine::Ref<Engine::Button> closeButton;
  Engine::Ref<Engine::Button> buyBtn1, buyBtn2, buyBtn3, buyBtn4, buyBtn5, buyBtn6, buyBtn7;
  // The card that pops in over the dimmed backdrop (the look; absent in a bare layout).
  Engine::Ref<UIDialog> card;

  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void Hide() override;

  // Pack k (1..7) through the game manager's purchase.
  void OnBuy(int k);
  void OnClose();

 private:
  std::array<Engine::Button*, kPacks> BuyButtons() const;
};

}  // namespace Korvane::Managers
