#pragma once
// The sandbox's orders and its kept secrets, in one SQLite file. Orders are keyed by the
// order number and unique per application order id; every change of state is kept with its
// time. Every statement is prepared with bound values: no request text ever becomes SQL.
// Safe to use from the server's worker threads.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace Korvane::Sandbox {

// The payment centre's order states (the backend reports the same numbers).
enum OrderState : int {
  kCreat = 0,
  kPaying = 1,
  kPayFailed = 2,
  kPaySuccess = 3,
  kPayBacking = 4,
  kPayBacked = 5,
  kPayCancel = 9,
};

struct Order {
  std::string order_no;
  std::optional<std::string> app_order_id;  // payment-centre orders that merge launches: unique
  std::string launched_for;                 // the application order id every launch named

  std::string kind;                         // "paycenter" or "backend"
  std::string channel;                      // "paypal", "cash_app" or "credit_card"
  int64_t user_id = 0;
  int charge_id = 0;
  double amount = 0;
  std::string currency = "USD";
  int status = kCreat;
  std::string step;
  std::string page_token;  // proves a Pay or Cancel comes from the order's own page
  int64_t created_at = 0;  // milliseconds since 1970, UTC
  int64_t updated_at = 0;
  std::optional<int64_t> paid_at;
  std::optional<int64_t> committed_at;
};

struct OrderEvent {
  int status = 0;
  std::string what;
  int64_t at = 0;
};

class OrderStore {
 public:
  OrderStore() = default;
  ~OrderStore();
  OrderStore(const OrderStore&) = delete;
  OrderStore& operator=(const OrderStore&) = delete;

  // Creates the file (readable by its owner only) and the tables when missing.
  bool Open(const std::string& path, std::string& error);
  void Close();

  std::optional<std::string> GetMeta(const std::string& key);
  bool SetMeta(const std::string& key, const std::string& value);

  enum class Insert { Added, DuplicateAppOrder, Failed };
  Insert Add(const Order& order);
  std::optional<Order> Find(const std::string& orderNo);
  std::optional<Order> FindByAppOrderId(const std::string& appOrderId);
  std::vector<Order> All();
  // Moves every order still open (created or paying) and created before `createdBeforeMs` to
  // failed; how many moved.
  int ExpireOpenOrders(int64_t createdBeforeMs, const std::string& what);

  // Moves the order to `to` when its state is one of `fromMask` (bit n = state n); records the
  // change. False when the order is unknown or in another state.
  bool Transition(const std::string& orderNo, unsigned fromMask, int to, const std::string& what);
  // Records an event that changes no state (a commit, a query with the player's verdict).
  bool Note(const std::string& orderNo, const std::string& what, bool setCommitted = false);
  std::vector<OrderEvent> History(const std::string& orderNo);

  static int64_t NowMs();
  static unsigned Mask(std::initializer_list<int> states);

 private:
  bool Exec(const char* sql, std::string& error);
  bool AddLaunchedFor(std::string& error);
  std::optional<Order> FindBy(const char* sql, const std::string& value);
  bool AddEvent(const std::string& orderNo, int status, const std::string& what, int64_t at);

  std::mutex mu_;
  sqlite3* db_ = nullptr;
};

}  // namespace Korvane::Sandbox
