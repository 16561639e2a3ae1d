#pragma once
// The start screen: title, play, settings and shop buttons, with a small press bounce and a
// hover enlargement. Raises one event per button; the UI manager turns them into actions.

#include <array>
#include <string>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/UIPanel.h"

namespace Korvane::Managers {

class HomeView : public Utils::UIPanel {
 public:
  Engine::Ref<Engine::GameObject> title;
  Engine::Ref<Engine::Button> normalModeButton;
  Engine::Ref<Engine::Text> normalModeText;
  Engine::Ref<Engine::Button> settingButton;
  Engine::Ref<Engine::Button> shopButton;
  float buttonHoverScale = 1.05f;
  std::string normalModeButtonText = "PLAY";
  bool enableButtonHoverEffect = true;
  // Rest scales: 0 the title, 1 the play button, 2 the settings button.
  std::array<Engine::Vector3, 3> originalScales{};
  // Under the play caption: the level a press starts ("LEVEL 12"), refreshed whenever the
  // screen is shown. Set by the scene; none leaves the caption alone.
  Engine::Ref<Engine::Text> playLevelText;

  Engine::Event<> OnNormalModeButtonClicked;
  Engine::Event<> OnSettingButtonClicked;
  Engine::Event<> OnShopButtonClicked;

  void Awake() override;
  void OnDestroy() override;
  void Show() override;

  void SetNormalModeButtonText(const std::string& text);
  void SetButtonHoverEffects(bool enabled);
  void SetButtonsInteractable(bool interactable);
  void ResetElementScales();

  void OnNormalModeClicked();
  void OnSettingClicked();
  void OnShopClicked();

 private:
  void InstallHover(Engine::Button* button, size_t restIndex);
  void PressBounce(Engine::Button* button, size_t restIndex);
  std::array<bool, 3> hasScale_{};
};

}  // namespace Korvane::Managers
