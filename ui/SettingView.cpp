/*
 * Drives the settings panel: a press goes through the sound manager, the stored switch is read
 * back into a mirror flag, and Redraw turns both flags into pictures and rebuilds the purchase
 * list from the journal. LoadSettings takes the same path without a press, when the panel wakes
 * and at each Show. Closing hides the panel and then asks the UI manager for the home screen.
 * Without a sound manager the toggles still work, but the flags then live only in this object.
 */
#include "ui/SettingView.h"

#include <fmt/format.h>

#include <vector>

#include "engine/Debug.h"
#include "engine/Handheld.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"
#include "pay/DepositInfoUI.h"
#include "pay/PurchaseJournal.h"
#include "ui/GameLink.h"
#include "ui/PanelEffects.h"
#include "ui/SoundManager.h"
#include "ui/UIManager.h"

namespace Korvane::Managers {

// The listeners hold a Ref and not a bare pointer, so a press that arrives after the view is gone
// finds null and does nothing.
void SettingView::Awake() {
  UIPanel::Awake();
  Engine::Ref<SettingView> self(this);
  auto wire = [&](Engine::Button* b, void (SettingView::*fn)()) {
    if (b)
      b->onClick.AddListener([self, fn] {
        if (auto* v = self.get()) (v->*fn)();
      });
  };
  wire(soundToggle.get(), &SettingView::OnSoundToggle);
  wire(vibrationToggle.get(), &SettingView::OnVibrationToggle);
  wire(closeButton.get(), &SettingView::OnClose);
  wire(contactButton.get(), &SettingView::OnContact);
  LoadSettings();
}

void SettingView::OnDestroy() {
  for (auto* b : {soundToggle.get(), vibrationToggle.get(), closeButton.get(), contactButton.get()})
    if (b) b->onClick.RemoveAllListeners();
}

void SettingView::Show() {
  UIPanel::Show();
  PanelEffects::Open(canvasGroup.get(), card.get());
  LoadSettings();
}

void SettingView::Hide() {
  UIPanel::Hide();
  // The closing effect needs a visible panel to fade from, so alpha goes back to 1 after the base
  // Hide. Without a card there is no effect and the base Hide is all that happens.
  if (auto* g = canvasGroup.get(); g && card) {
    g->alpha = 1;
    PanelEffects::Close(g, card.get());
  }
}

void SettingView::LoadSettings() {
  auto* sound = SoundManager::Instance.get();
  isSoundOn = sound ? sound->IsSoundOn() : true;
  isVibrationOn = sound ? sound->IsShockOn() : true;
  Redraw();
}

std::string SettingView::PurchaseLines() {
  using NetWorkPayC::PurchaseJournal;
  using NetWorkPayC::PurchaseState;
  // `shown` keeps pointers into `entries` and `aside`, so both must stay alive and unchanged until
  // the text is built.
  auto entries = PurchaseJournal::Entries();
  // Pending orders the journal keeps aside (a month old, or past its bound) are the player's too.
  const auto aside = PurchaseJournal::KeptAside();
  if (entries.empty() && aside.empty()) return "No purchases yet";
  // Orders still pending come first, whatever their age: they are the ones support is asked
  // about. Then the newest finished ones.
  // Each with whether it was kept aside (no longer asked after: support settles it).
  std::vector<std::pair<const NetWorkPayC::PurchaseEntry*, bool>> shown;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->state == PurchaseState::Pending) shown.emplace_back(&*it, false);
  for (auto it = aside.rbegin(); it != aside.rend(); ++it) shown.emplace_back(&*it, true);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->state != PurchaseState::Pending) shown.emplace_back(&*it, false);
  const int64_t now = PurchaseJournal::Now();
  std::string out;
  // With 2 pending orders, 1 kept aside and 4 finished ones, `shown` holds 7: the first three are
  // printed and the last line reads "and 4 more".
  for (size_t i = 0; i < shown.size() && i < kPurchasesShown; ++i) {
    const auto& [entry, keptAside] = shown[i];
    const auto& e = *entry;
    // The order of the tests matters: a finished state wins over everything, and being kept aside
    // wins over age, so such an order asks for contact even when it is also stale.
    const char* state = e.state == PurchaseState::Credited ? "Credited"
                        : e.state == PurchaseState::Failed ? "Not paid"
                        : keptAside ? "Pending, please contact us"
                        : PurchaseJournal::NotConfirmed(e, now) || now - e.created >= PurchaseJournal::kStaleAfterSeconds
                            ? kNotConfirmed
                            : "Pending";
    if (!out.empty()) out += '\n';
    out += fmt::format("{0} coins - {1}\n#{2}", NetWorkPayC::DepositInfoUI::Grouped(e.coins), state, e.Key());
  }
  if (shown.size() > kPurchasesShown) out += fmt::format("\nand {0} more", shown.size() - kPurchasesShown);
  return out;
}

void SettingView::Redraw() {
  if (auto* t = purchasesList.get()) t->text = PurchaseLines();
  if (auto* f = soundFlag.get()) f->sprite = isSoundOn ? soundOnSprite : soundOffSprite;
  if (auto* f = vibrationFlag.get()) f->sprite = isVibrationOn ? vibrationOnSprite : vibrationOffSprite;
}

void SettingView::Punch(Engine::Image* flag) {
  if (!flag) return;
  Engine::Transform& t = flag->transform();
  // A quick second press would otherwise leave two tweens pulling at the same scale. Both targets
  // are absolute (1.2, then 1.0), so an interrupted punch still ends at normal size.
  Engine::Tweens::Kill(&t);
  Engine::Ref<Engine::Transform> target(t);
  Engine::DOScale(t, 1.2f, 0.1f)->OnComplete([target] {
    if (auto* tt = target.get()) Engine::DOScale(*tt, 1.0f, 0.1f);
  });
}

// The flag is read back from the manager, not flipped beside it, so the picture cannot drift from
// the stored switch.
void SettingView::OnSoundToggle() {
  if (auto* sound = SoundManager::Instance.get()) {
    sound->ToggleSound();
    isSoundOn = sound->IsSoundOn();
  } else {
    isSoundOn = !isSoundOn;
  }
  Redraw();
  Punch(soundFlag.get());
}

void SettingView::OnVibrationToggle() {
  if (auto* sound = SoundManager::Instance.get()) {
    sound->ToggleShock();
    isVibrationOn = sound->IsShockOn();
  } else {
    isVibrationOn = !isVibrationOn;
  }
  Redraw();
  Punch(vibrationFlag.get());
  // Switching off vibrates from the sound manager; switching on vibrates here.
  if (isVibrationOn) Engine::Handheld::Vibrate();
}

void SettingView::OnContact() {
  Engine::Debug::Log("Contact button clicked");
  NetWorkPayC::DepositInfoUI::SendServiceEmail();
}

void SettingView::OnClose() {
  PlayClickSound();
  Hide();
  if (auto* gm = FindGameManager(*this))
    if (auto* ui = dynamic_cast<UIManager*>(gm->GetUIManager())) ui->ShowHomeView();
}

}  // namespace Korvane::Managers
