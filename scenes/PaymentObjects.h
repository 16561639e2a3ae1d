#pragma once
// The payment framework's objects in the game scene: FunctionDefine with the deployment
// settings (and with it the player's user id), the waiting indicator on its own canvas above
// every screen, the senders of the backend and the payment centre, and the reconciler that
// settles purchases still pending.

#include "engine/Prefab.h"

namespace Engine {
class World;
}
namespace NetWorkPayC {
struct DeploymentSettings;
class FunctionDefine;
class WaittingUI;
class PayCenterManager;
class PurchaseReconciler;
}  // namespace NetWorkPayC
namespace NetWork {
class HttpManager;
}

namespace Korvane::App {

struct PaymentObjects {
  NetWorkPayC::FunctionDefine* functionDefine = nullptr;
  NetWorkPayC::WaittingUI* waittingUI = nullptr;
  NetWork::HttpManager* httpManager = nullptr;
  NetWorkPayC::PayCenterManager* payCenterManager = nullptr;
  NetWorkPayC::PurchaseReconciler* reconciler = nullptr;
};

// `settings` may be none: the clients then have no server and every request fails as such.
PaymentObjects BuildPaymentObjects(Engine::World& w, const NetWorkPayC::DeploymentSettings* settings);
// The waiting cell: a dimmed backdrop that holds off taps, the turning spinner, the line, and the
// way out ("WayOut") a long wait offers.
Engine::Prefab MakeWaittingCellPrefab();

}  // namespace Korvane::App
