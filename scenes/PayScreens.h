#pragma once
// The shop, the settings screen and the two payment panels, each built from its layout file in
// resources/Layouts/ with its behaviour attached and its fields found in the tree. The shop and
// settings sit on the game canvas like the other screens; the deposit panel and the card form
// get a canvas of their own above it, and the toast strip moves above them all so a failure
// notice shows over an open panel.

namespace Engine {
class Transform;
class World;
}  // namespace Engine
namespace Korvane::Managers {
class SettingView;
class ShopView;
class UIManager;
}  // namespace Korvane::Managers
namespace NetWorkPayC {
class CreditCardUI;
class DepositInfoUI;
}  // namespace NetWorkPayC

namespace Korvane::App {

// None (with an error line) when the layout cannot be built.
Managers::ShopView* BuildShopView(Engine::Transform& canvas);
Managers::SettingView* BuildSettingView(Engine::Transform& canvas);
NetWorkPayC::DepositInfoUI* BuildDepositPanel(Engine::Transform& canvas);
NetWorkPayC::CreditCardUI* BuildCardForm(Engine::Transform& canvas);

struct PayPanels {
  Managers::ShopView* shop = nullptr;
  Managers::SettingView* settings = nullptr;
  NetWorkPayC::DepositInfoUI* deposit = nullptr;
  NetWorkPayC::CreditCardUI* cardForm = nullptr;
};

// All four on the screens' canvas, over the screens and the coin counter and under the toast (so a
// failure notice shows over an open panel); the shop and settings are handed to the UI manager. `testMode` shows the
// deposit panel's test-mode ribbon (payments go to the sandbox, no money moves).
PayPanels BuildPayScreens(Engine::Transform& canvas, Managers::UIManager& ui, bool testMode);

}  // namespace Korvane::App
