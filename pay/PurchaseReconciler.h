#pragma once
// Settles the purchases the journal still has pending: when the game starts, when it comes back
// to the foreground, and whenever an order's next check comes due (a confirmation that had no
// answer, a server that did not reply). A payment-centre order is asked after with the order
// query; a backend order with the web checkout commit again, which the backend answers with the
// order's state however often it is sent. Only an answer that names the order counts. Paid:
// credited once (the game manager's success handler, which tells the player). Failed or
// cancelled: marked so. Anything else, or no answer: asked again later, each wait longer.

#include <map>
#include <string>

#include "pay/OrderAnswer.h"
#include "pay/PurchaseJournal.h"
#include "ui/InstanceMonoBase.h"

namespace NetWorkPayC {

class PurchaseReconciler : public Korvane::Utils::InstanceMonoBase<PurchaseReconciler> {
 public:
  // Seconds of real time between looks at the journal.
  float lookEvery = 1.0f;
  // A check with no answer after this long counts as unanswered (the clients retry on their
  // own inside it; some drop a failure silently).
  int64_t answerWithinSeconds = 30;

  // Logged once the orders asked after at start have all had their answer (or none was due).
  static constexpr const char* StartSettled = "PurchaseReconciler: the pending orders have been asked after";

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

  // Every pending order that can be asked after, now, whatever its wait (at most every few
  // seconds: a desktop window gains focus often). `atStart`: no checkout can be open.
  void ReconcileAll(bool atStart = false);
  // The pending orders whose next check has come.
  void CheckDue();
  int ChecksInFlight() const { return static_cast<int>(inFlight_.size()); }

 private:
  void Check(const PurchaseEntry& e, bool atStart);
  void Settle(const std::string& key, const OrderAnswer& answer);
  float sinceLook_ = 0;
  bool announceWhenSettled_ = false;
  int64_t lastSweep_ = -1000;
  std::map<std::string, int64_t> inFlight_;  // order key -> when its check went out
};

}  // namespace NetWorkPayC
