/*
 * Judges an order query's answer and, when the order is not paid, runs the failure steps: journal,
 * log line, notice with toast, then the charge callback. A paid order returns before any of them,
 * so marking it credited is not done here.
 */
#include "pay/PayNotice.h"

#include <fmt/format.h>

#include "game/managers/GameManager.h"
#include "net/DebugLog.h"
#include "net/HelperFuncs.h"
#include "pay/FunctionDefine.h"
#include "pay/PurchaseJournal.h"
#include "pay/QueryOrderResponse.h"
#include "pay/QueryOrderState.h"

namespace NetWorkPayC {

void PayNotice::ShowFailed(const std::string& toast) {
  NetWork::HelperFuncs::ShowNotification(Failed);
  auto* gm = Korvane::Managers::GameManager::InstanceIfAny();
  // Without a GameManager or UI manager only the notice is given.
  auto* ui = gm ? gm->GetUIManager() : nullptr;
  // A deep red strip: white text on it reads at better than 4.5:1.
  if (ui) ui->ShowToast(toast, ToastSeconds, Engine::Color(0.70f, 0.08f, 0.12f, 1));
}

bool PayNotice::OrderPaid(const std::string& answer, const NetWork::ChargeMallResponse::Commodity& pack,
                          const std::string& orderKey) {
  auto r = PayCenterResponse::ToObject<QueryOrderResponse>(answer);
  if (!r->IsFailed() && r->data.status == static_cast<int>(QueryOrderState::PaySuccess)) return true;
  // A failed or unreadable answer passes no status, so the order stays pending and is checked
  // again, even though the player is told of a failure. Status 9 would end it.
  PurchaseJournal::NoteServerStatus(orderKey, r->IsFailed() ? std::nullopt : std::optional<int>(r->data.status));
  if (!r->IsFailed())
    NetWork::DebugLog::Log(fmt::format("{0}ConfirmResult: status={1} error_code={2} tips_msg={3}</color>",
                                       NetWork::DebugLog::DepositError, r->data.status,
                                       r->error ? std::to_string(r->error->error_code) : std::string(),
                                       r->error ? r->error->error_msg : std::string()));
  ShowFailed();
  if (auto fd = FunctionDefine::Instance) fd->OnChargeFailed(pack);
  return false;
}

}  // namespace NetWorkPayC
