#pragma once
// The settings screen: sound and vibration toggles that flip the sound manager's switches (which
// store them) and mirror them in on/off pictures, a contact button that opens the support mail,
// a close button back to the home screen, and the player's purchases with their state (so a
// player can tell support an order's number). The mirrors are read again at every Show.

#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UIDialog.h"
#include "ui/UIPanel.h"

namespace Korvane::Managers {

class SettingView : public Utils::UIPanel {
 public:
  Engine::Ref<Engine::Button> soundToggle;
  Engine::Ref<Engine::Image> soundFlag;
  Engine::SpritePtr soundOnSprite, soundOffSprite;
  Engine::Ref<Engine::Button> vibrationToggle;
  Engine::Ref<Engine::Image> vibrationFlag;
  Engine::SpritePtr vibrationOnSprite, vibrationOffSprite;
  Engine::Ref<Engine::Button> closeButton;
  Engine::Ref<Engine::Button> contactButton;
  // The newest purchases, one a line: coins, state and the order's number.
  Engine::Ref<Engine::Text> purchasesList;
  static constexpr size_t kPurchasesShown = 3;
  // A pending order no answer could settle for a day; its number follows on the next line.
  static constexpr const char* kNotConfirmed = "Not confirmed: if you were charged, contact us with number";
  bool isSoundOn = true;
  bool isVibrationOn = true;
  // The card that pops in over the dimmed backdrop (the look; absent in a bare layout).
  Engine::Ref<UIDialog> card;

  bool IsSoundEnabled() const { return isSoundOn; }
  bool IsVibrationEnabled() const { return isVibrationOn; }

  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void Hide() override;

  void LoadSettings();
  // The lines of the purchase list, newest first ("No purchases yet" when there are none).
  static std::string PurchaseLines();
  void OnSoundToggle();
  void OnVibrationToggle();
  void OnContact();
  void OnClose();

 private:
  void Redraw();
  static void Punch(Engine::Image* flag);
};

}  // namespace Korvane::Managers
