#pragma once
// The screen fixture with the shop, settings and payment panels built from their shipped
// layouts, as the game scene builds them, and the game manager's purchases going to the real
// deposit panel.

#include <filesystem>

#include "ScreenFixture.h"
#include "engine/Resources.h"
#include "pay/CreditCardUI.h"
#include "pay/DepositInfoUI.h"
#include "scenes/PayScreens.h"
#include "ui/SettingView.h"
#include "ui/ShopView.h"

namespace ScreenFixture {

class PanelScreens : public Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    Engine::Resources::SetRoot(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources");
  }
  void TearDown() override {
    Engine::Resources::SetRoot({});
    Screens::TearDown();
  }

  // `realDeposit`: purchases open the deposit panel; otherwise the fixture records them.
  void StartPanels(bool realDeposit, std::function<void()> before = nullptr) {
    Start([this, realDeposit, before] {
      panels = Korvane::App::BuildPayScreens(canvas->transform(), *uiManager, false);
      if (realDeposit)
        game->depositPanel = [](const Korvane::Managers::GameManager::Commodity& c) {
          if (auto p = NetWorkPayC::DepositInfoUI::Instance) p->Show(c);
        };
      if (before) before();
    });
  }

  // Shown and taking input (the card has finished popping in after 0.3 s).
  bool Open(const Korvane::Utils::UIPanel* panel) { return Shown(panel) && panel->canvasGroup->blocksRaycasts; }

  Korvane::App::PayPanels panels;
};

}  // namespace ScreenFixture
