#pragma once
// The record of every coin purchase, kept with the rest of the saved state (one prefs key, so it
// is written by the same atomic save as the coins). An order is written down as soon as it has a
// name — the application's order id before a launch, the server's order number once known — and
// always before the player is sent to a checkout page. Its coins and its "credited" mark are
// saved together, so no crash leaves one without the other, and an order is credited once.
// Orders still pending (paid or not, nobody knows yet) are asked after again until they end.
//
// The journal keeps itself small enough to load at once and to fit any save: finished entries
// beyond the newest few hundred are dropped, and pending ones past their number or age are
// moved, not dropped, to a file of their own beside the prefs, kept for support (the settings
// list and the support mail name them). A damaged journal costs only what is damaged: every
// entry that reads is kept, and what does not (unreadable text, an entry with a bad value) goes
// to that file too and is never credited.

#include <cstdint>
#include <filesystem>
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
  int64_t created = 0;  // Unix seconds
  int64_t updated = 0;
  std::string endUrl;             // backend checkouts: the end address the page reached, for the commit
  bool confirmationSent = false;  // its checkout ended and the flow asked the server how it went
  int checks = 0;                 // confirmations asked for without an answer that settled it
  int64_t nextCheck = 0;          // Unix seconds; 0: at once
  int64_t unconfirmedSince = 0;   // Unix seconds of the first check that did not settle it; 0: none yet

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
  // Finished entries beyond the newest this many (by their last change) are dropped.
  static constexpr size_t kFinishedKept = 200;
  // Pending entries beyond the newest this many, and those older than kStaleAfterSeconds, are
  // moved to the file kept aside.
  static constexpr size_t kPendingKept = 100;
  // The journal's text stays within this; past it the oldest pending entries are moved aside,
  // then the oldest finished ones dropped. Far below what a save may hold.
  static constexpr size_t kMaxJournalBytes = 1u << 20;
  // The file kept aside, beside the prefs file: one JSON record a line, only ever added to.
  static constexpr const char* AsideFileName = "purchase-journal-aside.jsonl";
  // Pending orders named in the support mail from that file, the newest; the rest are counted.
  static constexpr size_t kAsideNamesInMail = 50;
  // A pending order that checks have left unsettled this long is listed to the player as not
  // confirmed, with its number for support.
  static constexpr int64_t kNotConfirmedAfterSeconds = 24 * 3600;

  // The saved entries, oldest first. Entries that cannot be read, or hold a value that cannot be
  // right, are reported and moved to the file kept aside; the rest are read.
  static std::vector<PurchaseEntry> Entries();
  // An entry of the journal, or else a pending order kept aside.
  static std::optional<PurchaseEntry> Find(const std::string& key);
  // Where the entries kept aside are (empty while prefs are kept in memory only).
  static std::filesystem::path AsidePath();
  // The pending orders kept aside that the journal does not hold (again), oldest first. They are
  // not asked after on their own: they are there for the player and for support.
  static std::vector<PurchaseEntry> KeptAside();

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
  // The order numbers (or application ids) of every pending order, for the support mail: the
  // journal's, then the newest kept aside (with a count of the others).
  static std::vector<std::string> PendingNames();
  // Pending, and unsettled by every check for kNotConfirmedAfterSeconds at `now`.
  static bool NotConfirmed(const PurchaseEntry& e, int64_t now);

  static int64_t Now();
  // Tests move the clock.
  static void SetClockForTests(std::optional<int64_t> now);

 private:
  static void Store(std::vector<PurchaseEntry> entries, bool save);
};

}  // namespace NetWorkPayC
