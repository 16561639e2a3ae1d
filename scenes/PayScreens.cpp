/*
 * Builds the shop, settings, deposit and card screens from their layout files and attaches the
 * component that drives each one. For the shop and settings, the component's fields are then
 * filled by looking up child paths in the finished tree, so those paths must match the names in
 * the layouts. BuildPayScreens runs the four builders, slots each panel under the toast and hands
 * the shop and settings to the UI manager. A layout that fails to build comes back as null, and
 * the later steps pass over it.
 */
#include "scenes/PayScreens.h"

#include <fmt/format.h>

#include <string>

#include "art/PanelArt.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/managers/GameManager.h"
#include "net/HelperFuncs.h"
#include "pay/CreditCardUI.h"
#include "pay/DepositInfoUI.h"
#include "scenes/LayoutBuilder.h"
#include "ui/SettingView.h"
#include "ui/ShopView.h"
#include "ui/ToastView.h"
#include "ui/UIDialog.h"
#include "ui/UIManager.h"

namespace Korvane::App {

using namespace Engine;

namespace {

// A path that finds nothing gives null instead of stopping the build, so a child renamed in a
// layout shows up only as an empty field on the view.
template <class T>
T* At(GameObject& root, const std::string& path) {
  Transform* t = root.transform().Find(path);
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

Managers::ShopView* BuildShopView(Transform& canvas) {
  // Lives until the function returns, so it spans both the building of the tree and the wiring of
  // the fields.
  World::BuildScope scope(canvas.gameObject().world());
  GameObject* root = Layout::Build(canvas, "Layouts/ShopView");
  if (!root) return nullptr;
  auto& view = root->AddComponent<Managers::ShopView>();
  view.closeButton = At<Button>(*root, "card/closeButton");
  view.card = At<Managers::UIDialog>(*root, "card");
  // Addresses of the view's seven button fields, so the loop can fill them by index; kPacks must
  // not exceed the number of entries here.
  Ref<Button>* buttons[] = {&view.buyBtn1, &view.buyBtn2, &view.buyBtn3, &view.buyBtn4,
                            &view.buyBtn5, &view.buyBtn6, &view.buyBtn7};
  // The captions say what the game manager's pack table sells.
  const auto& packs = Managers::GameManager::ProductDatas();
  // Packs count from 1 and the array from 0: k = 3 looks up "card/packs/buyBtn3", stores it in
  // buyBtn3 through buttons[2] and takes its captions from pack 3.
  for (int k = 1; k <= Managers::ShopView::kPacks; ++k) {
    std::string button = "card/packs/buyBtn" + std::to_string(k);
    *buttons[k - 1] = At<Button>(*root, button);
    auto pack = packs.find(k);
    // A pack the table lacks still has its button wired; its captions stay as the layout wrote
    // them.
    if (pack == packs.end()) continue;
    if (auto* t = At<Text>(*root, button + "/coinsText"))
      t->text = NetWorkPayC::DepositInfoUI::Grouped(pack->second.coinCount);
    if (auto* t = At<Text>(*root, button + "/priceImage/priceText"))
      t->text = "$" + NetWork::HelperFuncs::AutoDoubleCash(pack->second.amonut);
  }
  return &view;
}

Managers::SettingView* BuildSettingView(Transform& canvas) {
  World::BuildScope scope(canvas.gameObject().world());
  GameObject* root = Layout::Build(canvas, "Layouts/SettingView");
  if (!root) return nullptr;
  auto& view = root->AddComponent<Managers::SettingView>();
  const PanelArt& art = PanelArt::Get();
  view.soundToggle = At<Button>(*root, "card/soundRow/soundToggle");
  view.soundFlag = At<Image>(*root, "card/soundRow/soundToggle/soundFlag");
  // Both pictures of a toggle are handed over here because an image node in a layout names a
  // single sprite.
  view.soundOnSprite = art.iconSoundOn;
  view.soundOffSprite = art.iconSoundOff;
  view.vibrationToggle = At<Button>(*root, "card/vibrationRow/vibrationToggle");
  view.vibrationFlag = At<Image>(*root, "card/vibrationRow/vibrationToggle/vibrationFlag");
  view.vibrationOnSprite = art.iconVibrateOn;
  view.vibrationOffSprite = art.iconVibrateOff;
  view.closeButton = At<Button>(*root, "card/closeButton");
  view.contactButton = At<Button>(*root, "card/contactButton");
  view.purchasesList = At<Text>(*root, "card/purchases/purchasesList");
  view.card = At<Managers::UIDialog>(*root, "card");
  return &view;
}

NetWorkPayC::DepositInfoUI* BuildDepositPanel(Transform& canvas) {
  World::BuildScope scope(canvas.gameObject().world());
  GameObject* root = Layout::Build(canvas, "Layouts/DepositInfoUI");
  // Unlike the shop and settings, this panel gets no fields filled here; its component is simply
  // added to the root.
  return root ? &root->AddComponent<NetWorkPayC::DepositInfoUI>() : nullptr;
}

NetWorkPayC::CreditCardUI* BuildCardForm(Transform& canvas) {
  World::BuildScope scope(canvas.gameObject().world());
  GameObject* root = Layout::Build(canvas, "Layouts/CreditCardUI");
  return root ? &root->AddComponent<NetWorkPayC::CreditCardUI>() : nullptr;
}

PayPanels BuildPayScreens(Transform& canvas, Managers::UIManager& ui, bool testMode) {
  PayPanels out;
  // Drawing order on the canvas: the screens and the coin counter, the shop and settings, the
  // payment panels, and the toast over everything (a failure notice shows over an open panel).
  auto before = [](Component* panel, Component* above) {
    // The panel takes the toast's own index, which moves the toast up by one: with the toast at 5
    // and a new panel at 6, they end as panel 5, toast 6. The index is read afresh on each call,
    // so the panels stack in the order of the calls, the card form highest.
    if (panel && above) panel->transform().SetSiblingIndex(above->transform().GetSiblingIndex());
  };
  out.settings = BuildSettingView(canvas);
  out.shop = BuildShopView(canvas);
  before(out.settings, ui.toastView.get());
  before(out.shop, ui.toastView.get());
  ui.settingView = out.settings;
  ui.shopView = out.shop;

  out.deposit = BuildDepositPanel(canvas);
  out.cardForm = BuildCardForm(canvas);
  before(out.deposit, ui.toastView.get());
  before(out.cardForm, ui.toastView.get());
  // Set both ways, so the ribbon's "active" value in the layout does not matter.
  if (out.deposit)
    if (Transform* ribbon = out.deposit->transform().Find("No_Main/TestMode")) ribbon->gameObject().SetActive(testMode);
  return out;
}

}  // namespace Korvane::App
