/*
 * Wires the shop's buttons and passes each buy press on as a pack number to the game manager. Show
 * and Hide wrap the base panel's own with the card's opening and closing effects, and closing
 * hides the shop before the home screen is asked for.
 */
#include "ui/ShopView.h"

#include "ui/GameLink.h"
#include "ui/PanelEffects.h"
#include "ui/UIManager.h"

namespace Korvane::Managers {

// The position in this array decides which pack is bought: index 0 is pack 1 and index 6 is pack
// 7. Unset buttons stay in as null to keep the numbering, so callers must test each one.
std::array<Engine::Button*, ShopView::kPacks> ShopView::BuyButtons() const {
  return {buyBtn1.get(), buyBtn2.get(), buyBtn3.get(), buyBtn4.get(), buyBtn5.get(), buyBtn6.get(), buyBtn7.get()};
}

void ShopView::Awake() {
  UIPanel::Awake();
  Engine::Ref<ShopView> self(this);
  auto buttons = BuyButtons();
  for (int k = 1; k <= kPacks; ++k)
    if (auto* b = buttons[static_cast<size_t>(k - 1)])
      b->onClick.AddListener([self, k] {
        if (auto* v = self.get()) v->OnBuy(k);
      });
  if (auto* b = closeButton.get())
    b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnClose();
    });
}

void ShopView::OnDestroy() {
  for (auto* b : BuyButtons())
    if (b) b->onClick.RemoveAllListeners();
  if (auto* b = closeButton.get()) b->onClick.RemoveAllListeners();
}

void ShopView::Show() {
  UIPanel::Show();
  PanelEffects::Open(canvasGroup.get(), card.get());
}

void ShopView::Hide() {
  UIPanel::Hide();
  // Input stops at once; what is on screen fades out after it.
  if (auto* g = canvasGroup.get(); g && card) {
    g->alpha = 1;
    PanelEffects::Close(g, card.get());
  }
}

void ShopView::OnBuy(int k) {
  if (auto* gm = FindGameManager(*this)) gm->BuyProdcut(k);
}

void ShopView::OnClose() {
  PlayClickSound();
  Hide();
  if (auto* gm = FindGameManager(*this))
    if (auto* ui = dynamic_cast<UIManager*>(gm->GetUIManager())) ui->ShowHomeView();
}

}  // namespace Korvane::Managers
