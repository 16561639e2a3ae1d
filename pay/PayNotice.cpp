#include "pay/PayNotice.h"

#include "game/managers/GameManager.h"
#include "net/HelperFuncs.h"

namespace NetWorkPayC {

void PayNotice::ShowFailed(const std::string& toast) {
  NetWork::HelperFuncs::ShowNotification(Failed);
  auto* gm = Korvane::Managers::GameManager::InstanceIfAny();
  auto* ui = gm ? gm->GetUIManager() : nullptr;
  // A deep red strip: white text on it reads at better than 4.5:1.
  if (ui) ui->ShowToast(toast, ToastSeconds, Engine::Color(0.70f, 0.08f, 0.12f, 1));
}

}  // namespace NetWorkPayC
