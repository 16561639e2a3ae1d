/*
 * Keeps orders, their history and a few named values in an SQLite database. The methods that use
 * the open database take mu_ for their whole use of it, so a change and its history entry are not
 * mixed with another thread's; while it is closed they report failure or nothing found. Exec,
 * AddLaunchedFor and AddEvent take no lock and rely on the caller holding it. An order's status
 * changes only through Transition, which tests the old state and writes the new one in a single
 * statement.
 */
#include "tools/sandbox/OrderStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "tools/sandbox/OwnerOnlyFile.h"

namespace Korvane::Sandbox {

namespace {

// One prepared statement; values are bound by position, never pasted into the text.
class Statement {
 public:
  // A failed prepare is remembered in ok_ and leaves stmt_ null, which sqlite3_finalize accepts.
  // Callers need not check: Step then returns SQLITE_MISUSE, which is neither a row nor done.
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  Statement& Bind(int i, const std::string& v) {
    // Once one bind fails, ok_ stays false and the later ones in the chain are skipped.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which matters because Add binds a temporary
    // string that is gone before Step runs.
    ok_ = ok_ && sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  Statement& Bind(int i, const std::optional<std::string>& v) {
    if (v) return Bind(i, *v);
    ok_ = ok_ && sqlite3_bind_null(stmt_, i) == SQLITE_OK;
    return *this;
  }
  Statement& Bind(int i, int64_t v) {
    ok_ = ok_ && sqlite3_bind_int64(stmt_, i, v) == SQLITE_OK;
    return *this;
  }
  Statement& Bind(int i, const std::optional<int64_t>& v) {
    if (v) return Bind(i, *v);
    ok_ = ok_ && sqlite3_bind_null(stmt_, i) == SQLITE_OK;
    return *this;
  }
  Statement& Bind(int i, double v) {
    ok_ = ok_ && sqlite3_bind_double(stmt_, i, v) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

  std::string Text(int col) const {
    // The text is asked for before its length, since fetching it may convert the value and so
    // change the byte count. NULL becomes an empty string; OptText keeps the two apart.
    auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  std::optional<std::string> OptText(int col) const {
    if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::nullopt;
    return Text(col);
  }
  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::optional<int64_t> OptInt(int col) const {
    // The type must be tested first, as sqlite3_column_int64 gives 0 for NULL and an unpaid order
    // would seem paid at time 0.
    if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::nullopt;
    return Int(col);
  }
  double Real(int col) const { return sqlite3_column_double(stmt_, col); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

// Run at every Open, so each statement leaves existing tables alone. UNIQUE on app_order_id still
// allows many orders without one, as SQLite treats NULLs as distinct.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sandbox_meta (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS orders (
  order_no     TEXT PRIMARY KEY,
  app_order_id TEXT UNIQUE,
  kind         TEXT NOT NULL,
  channel      TEXT NOT NULL,
  user_id      INTEGER NOT NULL,
  charge_id    INTEGER NOT NULL,
  amount       REAL NOT NULL,
  currency     TEXT NOT NULL,
  status       INTEGER NOT NULL,
  step         TEXT NOT NULL,
  page_token   TEXT NOT NULL,
  created_at   INTEGER NOT NULL,
  updated_at   INTEGER NOT NULL,
  paid_at      INTEGER,
  committed_at INTEGER,
  launched_for TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS order_events (
  id       INTEGER PRIMARY KEY AUTOINCREMENT,
  order_no TEXT NOT NULL REFERENCES orders(order_no),
  status   INTEGER NOT NULL,
  what     TEXT NOT NULL,
  at       INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS order_events_by_order ON order_events(order_no, id);
)sql";

// ReadOrder reads these by position from 0, so a column added or moved here must be added or moved
// there too.
constexpr const char* kOrderColumns =
    "order_no, app_order_id, kind, channel, user_id, charge_id, amount, currency, status, step, page_token, "
    "created_at, updated_at, paid_at, committed_at, launched_for";

Order ReadOrder(const Statement& s) {
  Order o;
  o.order_no = s.Text(0);
  o.app_order_id = s.OptText(1);
  o.kind = s.Text(2);
  o.channel = s.Text(3);
  o.user_id = s.Int(4);
  o.charge_id = static_cast<int>(s.Int(5));
  o.amount = s.Real(6);
  o.currency = s.Text(7);
  o.status = static_cast<int>(s.Int(8));
  o.step = s.Text(9);
  o.page_token = s.Text(10);
  o.created_at = s.Int(11);
  o.updated_at = s.Int(12);
  o.paid_at = s.OptInt(13);
  o.committed_at = s.OptInt(14);
  o.launched_for = s.Text(15);
  // Kept before launched_for was: the unique id is what the launch named.
  if (o.launched_for.empty() && o.app_order_id) o.launched_for = *o.app_order_id;
  return o;
}

}  // namespace

OrderStore::~OrderStore() { Close(); }

// Wall-clock time, because these values are stored and must still mean something after a restart.
int64_t OrderStore::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One bit per state, to match the test in Transition's SQL: Mask({0, 1}) is 1 | 2 = 3. States must
// lie between 0 and 31 to fit.
unsigned OrderStore::Mask(std::initializer_list<int> states) {
  unsigned m = 0;
  for (int s : states) m |= 1u << s;
  return m;
}

bool OrderStore::Open(const std::string& path, std::string& error) {
  std::lock_guard<std::mutex> l(mu_);
  // A second Open keeps the database already open, whatever path it names.
  if (db_) return true;
  // Made by us first, so the file that holds the secrets is never readable by others.
  std::string why;
  int fd = OpenOwnerOnlyFile(path, why);
  if (fd < 0) {
    error = "cannot open the database: " + why;
    return false;
  }
  ::close(fd);
  // Without SQLITE_OPEN_CREATE SQLite does not make the file itself, so it cannot appear with
  // wider permissions than the step above gave it. SQLITE_OPEN_NOFOLLOW refuses a path that is a
  // symbolic link.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    error = "cannot open the database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    // SQLite usually hands out a handle even when opening fails, and it must be closed after its
    // message is read. If it is null, closing does nothing.
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // If another connection holds the file's lock, a statement retries for up to 2 seconds before it
  // fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // SQLite enforces foreign keys only where the connection asks for it, so this is repeated at
  // each Open. The column check comes last because it needs the orders table.
  if (!Exec("PRAGMA foreign_keys = ON;", error) || !Exec(kSchema, error) || !AddLaunchedFor(error)) {
    error = "cannot prepare the database " + path + ": " + error;
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

bool OrderStore::AddLaunchedFor(std::string& error) {
  // A database made before the column existed gets it.
  Statement s(db_, "SELECT 1 FROM pragma_table_info('orders') WHERE name = 'launched_for'");
  // A new database has the column from kSchema and ends here. In an older one, rows get the
  // default '' and ReadOrder fills in the application order id when it reads them.
  if (s.Step() == SQLITE_ROW) return true;
  return Exec("ALTER TABLE orders ADD COLUMN launched_for TEXT NOT NULL DEFAULT ''", error);
}

void OrderStore::Close() {
  std::lock_guard<std::mutex> l(mu_);
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Runs all the statements in the text, which kSchema needs; sqlite3_prepare_v2 would take just the
// first. The message is SQLite's memory and goes back through sqlite3_free.
bool OrderStore::Exec(const char* sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  error = msg ? msg : "unknown error";
  sqlite3_free(msg);
  return false;
}

// A missing key, a closed database and a failed read all give nullopt; an empty stored value gives
// an empty string.
std::optional<std::string> OrderStore::GetMeta(const std::string& key) {
  std::lock_guard<std::mutex> l(mu_);
  if (!db_) return std::nullopt;
  Statement s(db_, "SELECT value FROM sandbox_meta WHERE key = ?1");
  s.Bind(1, key);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return s.Text(0);
}

bool OrderStore::SetMeta(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> l(mu_);
  if (!db_) return false;
  // Inserts or overwrites in one statement, so there is no moment when the key is missing.
  Statement s(db_, "INSERT INTO sandbox_meta(key, value) VALUES (?1, ?2) "
                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  s.Bind(1, key).Bind(2, value);
  return s.Step() == SQLITE_DONE;
}

OrderStore::Insert OrderStore::Add(const Order& o) {
  std::lock_guard<std::mutex> l(mu_);
  if (!db_) return Insert::Failed;
  Statement s(db_,
              "INSERT INTO orders(order_no, app_order_id, kind, channel, user_id, charge_id, amount, currency, "
              "status, step, page_token, created_at, updated_at, paid_at, committed_at, launched_for) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
  s.Bind(1, o.order_no)
      .Bind(2, o.app_order_id)
      .Bind(3, o.kind)
      .Bind(4, o.channel)
      .Bind(5, o.user_id)
      .Bind(6, static_cast<int64_t>(o.charge_id))
      .Bind(7, o.amount)
      .Bind(8, o.currency)
      .Bind(9, static_cast<int64_t>(o.status))
      .Bind(10, o.step)
      .Bind(11, o.page_token)
      .Bind(12, o.created_at)
      .Bind(13, o.updated_at)
      .Bind(14, o.paid_at)
      .Bind(15, o.committed_at)
      .Bind(16, o.launched_for.empty() ? o.app_order_id.value_or("") : o.launched_for);
  int rc = s.Step();
  // Compares with the primary result code, which sqlite3_step returns as long as extended codes
  // are off. With them on, a clash would have another number and come out as Failed.
  if (rc == SQLITE_CONSTRAINT) {
    // The order number is random and long, so a clash is the application order id.
    return Insert::DuplicateAppOrder;
  }
  if (rc != SQLITE_DONE) return Insert::Failed;
  // Written after the row, because order_events refers to orders and the foreign key would reject
  // an event without its order. An order added as already paid starts with two entries.
  AddEvent(o.order_no, o.status, "created", o.created_at);
  if (o.paid_at) AddEvent(o.order_no, o.status, "paid", *o.paid_at);
  return Insert::Added;
}

// The text must select kOrderColumns in their order and have ?1 as its one parameter.
std::optional<Order> OrderStore::FindBy(const char* sql, const std::string& value) {
  std::lock_guard<std::mutex> l(mu_);
  if (!db_) return std::nullopt;
  Statement s(db_, sql);
  s.Bind(1, value);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return ReadOrder(s);
}

std::optional<Order> OrderStore::Find(const std::string& orderNo) {
  static const std::string sql = std::string("SELECT ") + kOrderColumns + " FROM orders WHERE order_no = ?1";
  return FindBy(sql.c_str(), orderNo);
}

// Orders without an application id are not found even by an empty string, since NULL equals
// nothing in SQL.
std::optional<Order> OrderStore::FindByAppOrderId(const std::string& appOrderId) {
  static const std::string sql = std::string("SELECT ") + kOrderColumns + " FROM orders WHERE app_order_id = ?1";
  return FindBy(sql.c_str(), appOrderId);
}

std::vector<Order> OrderStore::All() {
  // The order number breaks ties, so orders made in the same millisecond keep a fixed sequence.
  static const std::string sql = std::string("SELECT ") + kOrderColumns + " FROM orders ORDER BY created_at, order_no";
  std::lock_guard<std::mutex> l(mu_);
  std::vector<Order> out;
  if (!db_) return out;
  Statement s(db_, sql.c_str());
  while (s.Step() == SQLITE_ROW) out.push_back(ReadOrder(s));
  return out;
}

int OrderStore::ExpireOpenOrders(int64_t createdBeforeMs, const std::string& what) {
  std::vector<std::string> due;
  {
    // The lock is held only while the due orders are collected: Transition takes mu_ itself, and a
    // std::mutex locked twice by one thread would deadlock.
    std::lock_guard<std::mutex> l(mu_);
    if (!db_) return 0;
    Statement s(db_, "SELECT order_no FROM orders WHERE status IN (0, 1) AND created_at < ?1");
    s.Bind(1, createdBeforeMs);
    while (s.Step() == SQLITE_ROW) due.push_back(s.Text(0));
  }
  int moved = 0;
  // An order may be paid between the query and this call; the mask then keeps Transition from
  // touching it. If three were due and one was paid meanwhile, the result is 2.
  for (const auto& orderNo : due) moved += Transition(orderNo, Mask({kCreat, kPaying}), kPayFailed, what);
  return moved;
}

bool OrderStore::Transition(const std::string& orderNo, unsigned fromMask, int to, const std::string& what) {
  std::lock_guard<std::mutex> l(mu_);
  if (!db_) return false;
  int64_t now = NowMs();
  // Test and change are one statement, so of two callers moving an order out of the same state
  // only the first succeeds, provided the new state is outside the mask. With mask 3, status 1
  // passes (2 & 3 = 2) and status 3 does not (8 & 3 = 0). paid_at is set only on a move to 3.
  Statement s(db_,
              "UPDATE orders SET status = ?2, updated_at = ?3, "
              "paid_at = CASE WHEN ?2 = 3 THEN ?3 ELSE paid_at END "
              "WHERE order_no = ?1 AND ((1 << status) & ?4) != 0");
  s.Bind(1, orderNo).Bind(2, static_cast<int64_t>(to)).Bind(3, now).Bind(4, static_cast<int64_t>(fromMask));
  // No changed row means an unknown order or a state outside the mask; either way no event is
  // written.
  if (s.Step() != SQLITE_DONE || sqlite3_changes(db_) != 1) return false;
  AddEvent(orderNo, to, what, now);
  return true;
}

bool OrderStore::Note(const std::string& orderNo, const std::string& what, bool setCommitted) {
  std::lock_guard<std::mutex> l(mu_);
  if (!db_) return false;
  // Finds out whether the order exists and which status to record, as a note leaves the status as
  // it is.
  Statement st(db_, "SELECT status FROM orders WHERE order_no = ?1");
  st.Bind(1, orderNo);
  if (st.Step() != SQLITE_ROW) return false;
  const int status = static_cast<int>(st.Int(0));
  const int64_t now = NowMs();
  if (setCommitted) {
    // A later note with setCommitted replaces the earlier time; updated_at is not touched.
    Statement s(db_, "UPDATE orders SET committed_at = ?2 WHERE order_no = ?1");
    s.Bind(1, orderNo).Bind(2, now);
    if (s.Step() != SQLITE_DONE) return false;
  }
  return AddEvent(orderNo, status, what, now);
}

bool OrderStore::AddEvent(const std::string& orderNo, int status, const std::string& what, int64_t at) {
  Statement s(db_, "INSERT INTO order_events(order_no, status, what, at) VALUES (?1, ?2, ?3, ?4)");
  s.Bind(1, orderNo).Bind(2, static_cast<int64_t>(status)).Bind(3, what).Bind(4, at);
  return s.Step() == SQLITE_DONE;
}

std::vector<OrderEvent> OrderStore::History(const std::string& orderNo) {
  std::lock_guard<std::mutex> l(mu_);
  std::vector<OrderEvent> out;
  if (!db_) return out;
  // Sorted by id and not by time, so events in the same millisecond, such as "created" and "paid",
  // come out as they were written.
  Statement s(db_, "SELECT status, what, at FROM order_events WHERE order_no = ?1 ORDER BY id");
  s.Bind(1, orderNo);
  while (s.Step() == SQLITE_ROW) out.push_back({static_cast<int>(s.Int(0)), s.Text(1), s.Int(2)});
  return out;
}

}  // namespace Korvane::Sandbox
