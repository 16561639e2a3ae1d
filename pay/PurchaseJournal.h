#pragma once
// The record of every coin purchase, kept with the rest of the saved state (one prefs key, so it
// is written by the same atomic save as the coins). An order is written down as soon as it has a
// name — the application's order id before a launch, the server's order number once known — and
// always before the player is sent to a checkout page. Its coins and its "credited" mark are
// saved together, so no crash leaves one without the other, and an order is credited once.
// Orders still pending (paid or not, nobody knows yet) are asked after again until they end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/ChargeMallResponse.h"
#include "net/DepositChargeData.h"

namespace NetWorkPayC {

enum class PurchaseState { Pending = 0, Credited = 1, Failed = 2 };
const char* PurchaseStateName(PurchaseState s);

struct PurchaseEntry {
  std::string app_order_id;  // ours, made before the launch
  std::string order_no;      // the server's: payment-centre order number or backend order id
  int pack = 0;              // commodity id
  int coins = 0;             // commodity posision: what a paid order credits
  double amount = 0;         // price in US dollars
  bool payCenter = true;     // which server confirms it
  std::string channel;       // "paypal", "cash_app", "credit_card"
  PurchaseState state = PurchaseState::Pending;
  int64_t created = 0;       // Unix seconds
  int64_t updated = 0;
  std::string endUrl;        // backend checkouts: the end address the page reached, for the commit
  bool confirmationSent = false;  // its checkout ended and the flow asked the server how it went
  int checks = 0;            // confirmations asked for without an answer that settled it
  int64_t nextCheck = 0;     // Unix seconds; 0: at once
  int64_t unconfirmedSince = 0;  // Unix seconds of the first check that did not settle it; 0: none yet

  // The name the entry goes by: the server's order number once there is one.
  const std::string& Key() const { return order_no.empty() ? app_order_id : order_no; }
  bool Matches(const std::string& key) const { return !key.empty() && (key == order_no || key == app_order_id); }
};

class PurchaseJournal {
 public:
  static constexpr const char* PrefKey = "PurchaseJournal";
  // After this long a pending order is no longer asked after on its own; it stays in the list
  // (with its numbers, for support) until it ends.
  static constexpr int64_t kStaleAfterSeconds = 30 * 24 * 3600;
  // A confirmation that has had no answer for this long is asked again by the reconciler.
  static constexpr int64_t kNoAnswerAfterSeconds = 20;
  // Waits between checks of a pending order: doubling from the first, never above the last.
  static constexpr int64_t kFirstRetrySeconds = 5;
  static constexpr int64_t kLongestRetrySeconds = 600;
  // Finished entries kept beyond the newest this many are dropped (pending ones never are).
  static constexpr size_t kFinishedKept = 200;
  // A pending order that checks have left unsettled this long is listed to the player as not
  // confirmed, with its number for support.
  static constexpr int64_t kNotConfirmedAfterSeconds = 24 * 3600;

  // The saved entries, oldest first. A journal that cannot be read is reported and read as empty
  // (and kept under "PurchaseJournal.unreadable" so nothing of it is lost).
  static std::vector<PurchaseEntry> Entries();
  static std::optional<PurchaseEntry> Find(const std::string& key);

  // A new order (by its application order id and/or order number), saved at once. An entry that
  // already exists under either name is updated instead.
  static void Begin(const PurchaseEntry& entry);
  // Begin for a charge the deposit panel or the card form is about to launch (or, with
  // `order_no`, that the backend has just created).
  static void BeginCharge(const NetWork::DepositChargeData& data, const NetWork::ChargeMallResponse::Commodity& pack,
                          bool payCenter, const std::string& order_no = "");
  // What the server said of an order that is not paid (an order state; none: no usable answer):
  // failed, cancelled or refunded ends it unpaid; anything else leaves it pending, asked again.
  static void NoteServerStatus(const std::string& key, std::optional<int> status);
  // The server named the order: saved at once, before the checkout opens.
  static void NoteOrderNo(const std::string& app_order_id, const std::string& order_no);
  static void NoteEndUrl(const std::string& key, const std::string& endUrl);
  // A confirmation went out: if none settles the order, the reconciler asks after a while.
  static void NoteConfirmationSent(const std::string& key);
  // A check that did not settle the order (no answer, still paying): the next one waits longer.
  static void NoteUnsettled(const std::string& key);
  // The order ended unpaid (failed, cancelled, declined). Credited entries stay credited.
  static void MarkFailed(const std::string& key);
  // Marks a pending (or unknown) order credited, in memory only: the caller adds the coins and
  // saves both at once. False when the order was credited already (nothing changes then).
  static bool MarkCredited(const std::string& key, const PurchaseEntry* knownAs = nullptr);

  // Pending entries whose next check is due at `now` and that are not stale.
  static std::vector<PurchaseEntry> Due(int64_t now);
  // The order numbers (or application ids) of every pending order, for the support mail.
  static std::vector<std::string> PendingNames();
  // Pending, and unsettled by every check for kNotConfirmedAfterSeconds at `now`.
  static bool NotConfirmed(const PurchaseEntry& e, int64_t now);

  static int64_t Now();
  // Tests move the clock.
  static void SetClockForTests(std::optional<int64_t> now);

 private:
  static void Store(const std::vector<PurchaseEntry>& entries, bool save);
};

}  // namespace NetWorkPayC
