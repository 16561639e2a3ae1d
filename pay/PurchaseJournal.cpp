#include "pay/PurchaseJournal.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "engine/Debug.h"
#include "engine/Prefs.h"
#include "engine/SaveFile.h"

namespace NetWorkPayC {

namespace {

using nlohmann::json;

std::optional<int64_t> g_testNow;
// While prefs live in memory only (tests, tools) what is kept aside lives with them.
constexpr const char* kMemoryAsideKey = "PurchaseJournal.aside";

// Indexed by the numeric value of PurchaseState, so the order must match the enum. The words are
// also saved and compared in FromJson; renaming one would make older entries read as pending.
const char* kStateNames[] = {"pending", "credited", "failed"};

// The newest part of the file kept aside that is read for the list and the mail.
constexpr std::uintmax_t kAsideReadBytes = 32u << 20;

// Text that came from a server may not be UTF-8; it is written with stand-ins, never refused.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

json ToJson(const PurchaseEntry& e) {
  return json{{"app_order_id", e.app_order_id},
              {"order_no", e.order_no},
              {"pack", e.pack},
              {"coins", e.coins},
              {"amount", e.amount},
              {"mode", e.payCenter ? "paycenter" : "backend"},
              {"channel", e.channel},
              {"state", kStateNames[static_cast<int>(e.state)]},
              {"created", e.created},
              {"updated", e.updated},
              {"end_url", e.endUrl},
              {"confirmation_sent", e.confirmationSent},
              {"checks", e.checks},
              {"next_check", e.nextCheck},
              {"unconfirmed_since", e.unconfirmedSince}};
}

// Reading one member: absent keeps the default; present, it must be of its type and range, or
// `why` says what it holds.
class Reader {
 public:
  explicit Reader(const json& j) : j_(j) {}
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }

  void Text(const char* key, std::string& out) {
    if (const json* v = Get(key)) {
      if (v->is_string())
        out = v->get<std::string>();
      else
        Bad(key, *v);
    }
  }
  void Whole(const char* key, int64_t lo, int64_t hi, int64_t& out) {
    const json* v = Get(key);
    if (!v) return;
    if (v->is_number_unsigned()) {
      if (v->get<uint64_t>() <= static_cast<uint64_t>(hi)) {
        out = static_cast<int64_t>(v->get<uint64_t>());
        return;
      }
    } else if (v->is_number_integer()) {
      if (v->get<int64_t>() >= lo && v->get<int64_t>() <= hi) {
        out = v->get<int64_t>();
        return;
      }
    }
    Bad(key, *v);
  }
  void Whole(const char* key, int lo, int& out) {
    int64_t x = out;
    Whole(key, lo, std::numeric_limits<int>::max(), x);
    out = static_cast<int>(x);
  }
  void Price(const char* key, double& out) {
    if (const json* v = Get(key)) {
      if (v->is_number() && std::isfinite(v->get<double>()) && v->get<double>() >= 0)
        out = v->get<double>();
      else
        Bad(key, *v);
    }
  }
  void Flag(const char* key, bool& out) {
    if (const json* v = Get(key)) {
      if (v->is_boolean())
        out = v->get<bool>();
      else
        Bad(key, *v);
    }
  }

 private:
  const json* Get(const char* key) const {
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  void Bad(const char* key, const json& v) {
    if (!why_.empty()) return;
    std::string shown = Dump(v);
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    why_ = fmt::format("{0} is {1}", key, shown);
  }
  const json& j_;
  std::string why_;
};

PurchaseState StateNamed(const std::string& state) {
  // Anything unknown stays pending: asking again is safe, guessing an end is not.
  return state == "credited" ? PurchaseState::Credited
         : state == "failed" ? PurchaseState::Failed
                             : PurchaseState::Pending;
}

// An entry as saved, or none with `why`: a value out of its type or range is never guessed at
// (it would credit the wrong coins), and such an entry is kept aside instead.
std::optional<PurchaseEntry> FromJson(const json& j, std::string& why) {
  if (!j.is_object()) {
    why = "it is not a record";
    return std::nullopt;
  }
  PurchaseEntry e;
  Reader r(j);
  r.Text("app_order_id", e.app_order_id);
  r.Text("order_no", e.order_no);
  r.Whole("pack", 0, e.pack);
  r.Whole("coins", 0, e.coins);
  r.Price("amount", e.amount);
  std::string mode = "paycenter", state = "pending";
  r.Text("mode", mode);
  e.payCenter = mode != "backend";
  r.Text("channel", e.channel);
  r.Text("state", state);
  e.state = StateNamed(state);
  constexpr int64_t kTimeMax = std::numeric_limits<int64_t>::max() / 2;
  r.Whole("created", 0, kTimeMax, e.created);
  e.updated = e.created;
  r.Whole("updated", 0, kTimeMax, e.updated);
  r.Text("end_url", e.endUrl);
  r.Flag("confirmation_sent", e.confirmationSent);
  r.Whole("checks", 0, e.checks);
  r.Whole("next_check", 0, kTimeMax, e.nextCheck);
  r.Whole("unconfirmed_since", 0, kTimeMax, e.unconfirmedSince);
  if (!r.ok()) {
    why = r.why();
  } else if (e.Key().empty()) {
    why = "it names no order";
  } else if (e.state == PurchaseState::Pending && e.coins == 0) {
    why = "a pending order without coins";
  } else {
    return e;
  }
  return std::nullopt;
}

// For the list and the mail only: whatever of a record kept aside reads.
PurchaseEntry LenientFromJson(const json& j) {
  PurchaseEntry e;
  auto text = [&](const char* key) { return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : ""; };
  auto whole = [&](const char* key) -> int64_t {
    return j.contains(key) && j[key].is_number_integer() && j[key].get<int64_t>() >= 0 ? j[key].get<int64_t>() : 0;
  };
  e.app_order_id = text("app_order_id");
  e.order_no = text("order_no");
  e.state = StateNamed(text("state"));
  e.coins = static_cast<int>(std::min<int64_t>(whole("coins"), std::numeric_limits<int>::max()));
  e.pack = static_cast<int>(std::min<int64_t>(whole("pack"), std::numeric_limits<int>::max()));
  e.channel = text("channel");
  e.payCenter = text("mode") != "backend";
  e.created = whole("created");
  e.updated = whole("updated");
  return e;
}

// Where a journal element may begin: a brace at the start, or after "[" or ",".
size_t NextStart(const std::string& text, size_t from) {
  for (size_t i = text.find('{', from); i != std::string::npos; i = text.find('{', i + 1)) {
    size_t before = text.find_last_not_of(" \t\r\n", i == 0 ? std::string::npos : i - 1);
    if (i == 0 || before == std::string::npos || text[before] == '[' || text[before] == ',') return i;
  }
  return std::string::npos;
}

// A journal that does not read whole: every element that reads on its own, and the pieces of
// text between them that do not. Elements are cut where one may begin; an element whose text
// holds such a place (a name with ",{" in it) is tried across a few of them. Each piece of text
// is read a few times at most, however damaged the whole.
void SplitDamaged(const std::string& text, std::vector<json>& items, std::vector<std::string>& unreadable) {
  constexpr size_t kPiecesTried = 4;
  std::vector<size_t> starts;
  for (size_t at = NextStart(text, 0); at != std::string::npos; at = NextStart(text, at + 1)) starts.push_back(at);
  const size_t count = starts.size();
  starts.push_back(text.size());
  // The last brace before each place, each piece searched once.
  std::vector<size_t> braceBefore(count + 1, std::string::npos);
  for (size_t j = 1; j <= count; ++j) {
    braceBefore[j] = braceBefore[j - 1];
    for (size_t p = starts[j]; p-- > starts[j - 1];)
      if (text[p] == '}') {
        braceBefore[j] = p;
        break;
      }
  }
  size_t unread = 0;
  auto keep = [&](size_t from, size_t to) {
    std::string piece = text.substr(from, to - from);
    if (piece.find_first_not_of(" \t\r\n,[]") != std::string::npos) unreadable.push_back(std::move(piece));
  };
  for (size_t i = 0; i < count;) {
    size_t next = i + 1;
    for (size_t j = i + 1; j <= count && j <= i + kPiecesTried; ++j) {
      // Up to the last brace before the next place (past it: a comma, the closing bracket, or
      // whatever damage follows the last entry).
      const size_t end = braceBefore[j];
      if (end == std::string::npos || end < starts[i]) continue;
      json item = json::parse(text.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                              text.begin() + static_cast<std::ptrdiff_t>(end + 1), nullptr, false);
      if (item.is_discarded() || !item.is_object()) continue;
      keep(unread, starts[i]);
      items.push_back(std::move(item));
      unread = end + 1;
      next = j;
      break;
    }
    i = next;
  }
  keep(unread, text.size());
}

int Rank(PurchaseState s) { return s == PurchaseState::Credited ? 2 : s == PurchaseState::Pending ? 1 : 0; }

// Entries that share a name are one order: credited if any of them says so (so it is never
// credited again), else pending if any is (asking again is safe). True when any were merged.
bool MergeDuplicates(std::vector<PurchaseEntry>& all) {
  std::vector<size_t> parent(all.size());
  std::iota(parent.begin(), parent.end(), size_t{0});
  auto root = [&](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::unordered_map<std::string, size_t> byName;
  bool merged = false;
  for (size_t i = 0; i < all.size(); ++i)
    for (const std::string* name : {&all[i].order_no, &all[i].app_order_id}) {
      if (name->empty()) continue;
      auto [it, added] = byName.emplace(*name, i);
      if (added) continue;
      size_t a = root(it->second), b = root(i);
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
      merged = true;
    }
  if (!merged) return false;
  std::vector<PurchaseEntry> out;
  std::unordered_map<size_t, size_t> at;  // group's root -> index in out
  for (size_t i = 0; i < all.size(); ++i) {
    auto [it, first] = at.emplace(root(i), out.size());
    if (first) {
      out.push_back(all[i]);
      continue;
    }
    PurchaseEntry& m = out[it->second];
    const PurchaseEntry& e = all[i];
    if (Rank(e.state) > Rank(m.state)) {
      PurchaseEntry better = e;
      if (better.order_no.empty()) better.order_no = m.order_no;
      if (better.app_order_id.empty()) better.app_order_id = m.app_order_id;
      m = std::move(better);
    } else {
      if (m.order_no.empty()) m.order_no = e.order_no;
      if (m.app_order_id.empty()) m.app_order_id = e.app_order_id;
    }
    m.updated = std::max(m.updated, e.updated);
  }
  all = std::move(out);
  return true;
}

std::string AsideRecord(const char* why, const json& entry) {
  return Dump(json{{"kept", why}, {"at", PurchaseJournal::Now()}, {"entry", entry}}) + "\n";
}

// Adds records to the file kept aside; false (with a line) when it cannot be written.
bool KeepAside(const std::string& records) {
  if (records.empty()) return true;
  const auto path = PurchaseJournal::AsidePath();
  if (path.empty()) {
    Engine::Prefs::SetString(kMemoryAsideKey, Engine::Prefs::GetString(kMemoryAsideKey) + records);
    return true;
  }
  if (std::string why = Engine::SaveFile::Append(path, records); !why.empty()) {
    Engine::Debug::LogError("PurchaseJournal: cannot write {0} ({1}); the entries stay in the journal", path.string(),
                            why);
    return false;
  }
  return true;
}

// Applies the journal's bounds: finished entries beyond the newest are dropped, pending ones
// past their number, age or the size bound are moved aside. True when anything changed.
bool Bound(std::vector<PurchaseEntry>& all, int64_t now) {
  const size_t n = all.size();
  std::vector<char> drop(n, 0), aside(n, 0);
  std::vector<size_t> finished, pending;
  for (size_t i = 0; i < n; ++i) (all[i].state == PurchaseState::Pending ? pending : finished).push_back(i);
  // The finished ones changed longest ago go first: one credited just now is always kept.
  auto byChange = [&](size_t a, size_t b) { return std::tie(all[a].updated, a) < std::tie(all[b].updated, b); };
  std::sort(finished.begin(), finished.end(), byChange);
  for (size_t k = 0; k + PurchaseJournal::kFinishedKept < finished.size(); ++k) drop[finished[k]] = 1;
  size_t pendingLeft = 0;
  for (size_t k = pending.size(); k-- > 0;) {
    const PurchaseEntry& e = all[pending[k]];
    if (now - e.created >= PurchaseJournal::kStaleAfterSeconds || pendingLeft >= PurchaseJournal::kPendingKept)
      aside[pending[k]] = 1;
    else
      ++pendingLeft;
  }
  // The size bound: each entry's text and a comma, in brackets. Measured only when a generous
  // guess (names and numbers at their longest, every character escaped) passes it.
  auto guess = [](const PurchaseEntry& e) {
    return 400 + 6 * (e.app_order_id.size() + e.order_no.size() + e.channel.size() + e.endUrl.size());
  };
  std::vector<size_t> bytes(n);
  size_t total = 2;
  for (size_t i = 0; i < n; ++i) {
    bytes[i] = guess(all[i]);
    if (!drop[i] && !aside[i]) total += bytes[i];
  }
  if (total > PurchaseJournal::kMaxJournalBytes) {
    total = 2;
    for (size_t i = 0; i < n; ++i) {
      bytes[i] = Dump(ToJson(all[i])).size() + 1;
      if (!drop[i] && !aside[i]) total += bytes[i];
    }
  }
  for (size_t k = 0; k < pending.size() && total > PurchaseJournal::kMaxJournalBytes; ++k)
    if (!aside[pending[k]]) aside[pending[k]] = 1, total -= bytes[pending[k]];
  for (size_t k = 0; k < finished.size() && total > PurchaseJournal::kMaxJournalBytes; ++k)
    if (!drop[finished[k]]) drop[finished[k]] = 1, total -= bytes[finished[k]];

  std::string records;
  size_t moved = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!aside[i]) continue;
    ++moved;
    records += AsideRecord(now - all[i].created >= PurchaseJournal::kStaleAfterSeconds ? "pending for a month"
                                                                                       : "past the journal's bound",
                           ToJson(all[i]));
  }
  // Nothing pending leaves the journal unless it is safe in the other file first.
  if (moved > 0 && !KeepAside(records)) std::fill(aside.begin(), aside.end(), 0), moved = 0;
  if (moved > 0)
    Engine::Debug::Log("PurchaseJournal: {0} pending order(s) kept aside for support in {1}", moved,
                       PurchaseJournal::AsideFileName);
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i)
    if (!drop[i] && !aside[i]) {
      if (kept != i) all[kept] = std::move(all[i]);
      ++kept;
    }
  all.resize(kept);
  return kept != n;
}

// The journal as saved, read as far as it reads, with its bounds applied; whatever it cost is
// written back at once, so a damage is reported once.
std::vector<PurchaseEntry> Load() {
  std::vector<PurchaseEntry> out;
  const std::string text = Engine::Prefs::GetString(PurchaseJournal::PrefKey, "");
  if (text.empty()) return out;
  std::vector<json> items;
  std::vector<std::string> unreadable;
  json whole = json::parse(text, nullptr, false);
  if (whole.is_array()) {
    items.reserve(whole.size());
    for (auto& item : whole) items.push_back(std::move(item));
  } else {
    SplitDamaged(text, items, unreadable);
  }
  std::string records;
  for (const auto& piece : unreadable)
    records += Dump(json{{"kept", "unreadable"}, {"at", PurchaseJournal::Now()}, {"text", piece}}) + "\n";
  size_t bad = 0;
  for (const auto& item : items) {
    std::string why;
    if (auto e = FromJson(item, why)) {
      out.push_back(std::move(*e));
    } else {
      ++bad;
      records += AsideRecord(("bad values: " + why).c_str(), item);
      Engine::Debug::LogError("PurchaseJournal: an entry of the saved journal is not credited ({0}); kept it in {1}",
                              why, PurchaseJournal::AsideFileName);
    }
  }
  if (!unreadable.empty())
    Engine::Debug::LogError(
        "PurchaseJournal: {0} part(s) of the saved journal cannot be read; kept them in {1}, and "
        "read the {2} entries around them",
        unreadable.size(), PurchaseJournal::AsideFileName, out.size() + bad);
  // A journal that did not read whole is saved again clean, whatever it cost.
  bool changed = !records.empty() || !whole.is_array();
  // Without the other file (a full disk), what could not be read waits in the prefs, where
  // older games kept it.
  if (!KeepAside(records)) {
    const std::string key = std::string(PurchaseJournal::PrefKey) + ".unreadable";
    Engine::Prefs::SetString(key, Engine::Prefs::GetString(key) + records);
  }
  changed |= MergeDuplicates(out);
  changed |= Bound(out, PurchaseJournal::Now());
  if (changed) {
    json arr = json::array();
    for (const auto& e : out) arr.push_back(ToJson(e));
    Engine::Prefs::SetString(PurchaseJournal::PrefKey, Dump(arr));
    Engine::Prefs::Save();
  }
  return out;
}

std::vector<PurchaseEntry>::iterator FindIn(std::vector<PurchaseEntry>& all, const std::string& key) {
  // Matches rejects an empty key, so an order that lacks one of its names is not found by that
  // empty name.
  return std::find_if(all.begin(), all.end(), [&](const PurchaseEntry& e) { return e.Matches(key); });
}

}  // namespace

const char* PurchaseStateName(PurchaseState s) { return kStateNames[static_cast<int>(s)]; }

int64_t PurchaseJournal::Now() {
  if (g_testNow) return *g_testNow;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void PurchaseJournal::SetClockForTests(std::optional<int64_t> now) { g_testNow = now; }

std::filesystem::path PurchaseJournal::AsidePath() {
  const auto prefs = Engine::Prefs::File();
  if (prefs.empty()) return {};
  return prefs.parent_path() / AsideFileName;
}

std::vector<PurchaseEntry> PurchaseJournal::Entries() { return Load(); }

void PurchaseJournal::Store(std::vector<PurchaseEntry> entries, bool save) {
  Bound(entries, Now());
  json arr = json::array();
  for (const auto& e : entries) arr.push_back(ToJson(e));
  Engine::Prefs::SetString(PrefKey, Dump(arr));
  if (save) Engine::Prefs::Save();
}

namespace {
// The newest record of each order in the text kept aside, in the order they were first kept.
// `strict`: only records whose every value reads, as the journal would take them.
std::vector<PurchaseEntry> FoldAside(const std::string& text, bool strict) {
  std::vector<PurchaseEntry> kept;
  std::unordered_map<std::string, size_t> byName;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    json record = json::parse(text.begin() + static_cast<std::ptrdiff_t>(at),
                              text.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
    at = end + 1;
    if (!record.is_object() || !record.contains("entry") || !record["entry"].is_object()) continue;
    std::string why;
    auto strictly = FromJson(record["entry"], why);
    if (strict && !strictly) continue;
    PurchaseEntry e = strictly ? std::move(*strictly) : LenientFromJson(record["entry"]);
    if (e.Key().empty()) continue;
    size_t index = kept.size();
    for (const std::string* name : {&e.order_no, &e.app_order_id})
      if (auto it = byName.find(*name); !name->empty() && it != byName.end()) index = it->second;
    for (const std::string* name : {&e.order_no, &e.app_order_id})
      if (!name->empty()) byName[*name] = index;
    if (index == kept.size())
      kept.push_back(std::move(e));
    else
      kept[index] = std::move(e);
  }
  return kept;
}

// The file is only ever added to, and by this game alone (it holds the folder): what was read
// of it stands until its size or time changes.
struct AsideCache {
  std::filesystem::path path;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time;
  std::vector<PurchaseEntry> folded[2];  // lenient, strict
  bool valid = false;
};

const std::vector<PurchaseEntry>& AsideRecords(bool strict) {
  static AsideCache cache;
  const auto path = PurchaseJournal::AsidePath();
  if (path.empty()) {
    cache.valid = false;
    cache.folded[strict] = FoldAside(Engine::Prefs::GetString(kMemoryAsideKey), strict);
    return cache.folded[strict];
  }
  std::error_code sizeError, timeError;
  const auto size = std::filesystem::file_size(path, sizeError);
  const auto time = std::filesystem::last_write_time(path, timeError);
  if (sizeError || timeError) {
    cache.valid = false;
    cache.folded[0].clear();
    cache.folded[1].clear();
    return cache.folded[strict];
  }
  if (!cache.valid || cache.path != path || cache.size != size || cache.time != time) {
    std::string text, why;
    bool cut = false;
    if (Engine::SaveFile::ReadTail(path, kAsideReadBytes, text, cut, why) == Engine::SaveFile::ReadOutcome::Unreadable)
      Engine::Debug::LogWarning("PurchaseJournal: cannot read {0} ({1})", path.string(), why);
    // Only the newest part of a huge file is read: its first line may be cut.
    if (cut) text.erase(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1);
    cache.folded[0] = FoldAside(text, false);
    cache.folded[1] = FoldAside(text, true);
    cache.path = path;
    cache.size = size;
    cache.time = time;
    cache.valid = true;
  }
  return cache.folded[strict];
}

// The pending orders kept aside that the journal does not hold.
std::vector<PurchaseEntry> ReadAside(bool strict) {
  // The journal first: reading it may move more aside.
  std::unordered_set<std::string> inJournal;
  for (const auto& e : Load())
    for (const std::string* name : {&e.order_no, &e.app_order_id})
      if (!name->empty()) inJournal.insert(*name);
  std::vector<PurchaseEntry> out;
  for (const auto& e : AsideRecords(strict))
    if (e.state == PurchaseState::Pending && !inJournal.count(e.order_no) && !inJournal.count(e.app_order_id))
      out.push_back(e);
  return out;
}
}  // namespace

std::vector<PurchaseEntry> PurchaseJournal::KeptAside() { return ReadAside(false); }

std::optional<PurchaseEntry> PurchaseJournal::Find(const std::string& key) {
  auto all = Entries();
  if (auto it = FindIn(all, key); it != all.end()) return *it;
  auto aside = ReadAside(true);
  if (auto it = FindIn(aside, key); it != aside.end()) return *it;
  return std::nullopt;
}

void PurchaseJournal::Begin(const PurchaseEntry& entry) {
  if (entry.Key().empty()) return;
  auto all = Entries();
  // The order may have been written down under its application id before the server named it, so
  // both names are tried before a new entry is made.
  auto it = FindIn(all, entry.order_no);
  if (it == all.end()) it = FindIn(all, entry.app_order_id);
  int64_t now = Now();
  if (it == all.end()) {
    PurchaseEntry e = entry;
    e.state = PurchaseState::Pending;
    e.created = e.updated = now;
    e.checks = 0;
    // Gives the normal flow 20 seconds to settle the order: begun at 1000, it is first due at
    // 1020.
    e.nextCheck = now + kNoAnswerAfterSeconds;
    all.push_back(std::move(e));
  } else {
    // Only missing names are filled in. State, checks and next check stay, so beginning a credited
    // order again does not make it pending.
    if (it->order_no.empty()) it->order_no = entry.order_no;
    if (it->app_order_id.empty()) it->app_order_id = entry.app_order_id;
    it->updated = now;
  }
  Engine::Debug::Log("PurchaseJournal: order {0} (pack {1}, {2} coins) is pending", entry.Key(), entry.pack,
                     entry.coins);
  Store(all, true);
}

void PurchaseJournal::BeginCharge(const NetWork::DepositChargeData& data,
                                  const NetWork::ChargeMallResponse::Commodity& pack, bool payCenter,
                                  const std::string& order_no) {
  PurchaseEntry e;
  // A backend order goes by its order number alone; if that is empty too, Begin records nothing.
  e.app_order_id = payCenter ? data.app_order_id : std::string();
  e.order_no = order_no;
  e.pack = pack.id;
  e.coins = pack.posision;
  e.amount = pack.amount;
  e.payCenter = payCenter;
  e.channel = data.name;
  Begin(e);
}

void PurchaseJournal::NoteServerStatus(const std::string& key, std::optional<int> status) {
  // The order states of the payment centre, which the backend's commit answer shares.
  constexpr int kPayFailed = 2, kPayBacked = 5, kPayCancel = 9;
  // No status, or any other one, counts as a check that settled nothing. Both paths leave entries
  // that are no longer pending alone, so a late status 9 cannot undo a credit.
  if (status && (*status == kPayFailed || *status == kPayBacked || *status == kPayCancel)) {
    MarkFailed(key);
  } else {
    NoteUnsettled(key);
  }
}

void PurchaseJournal::NoteOrderNo(const std::string& app_order_id, const std::string& order_no) {
  if (order_no.empty()) return;
  auto all = Entries();
  auto it = FindIn(all, app_order_id);
  // Falls back to the order number for an entry that was recorded under it alone. An order unknown
  // by both names is not created here.
  if (it == all.end()) it = FindIn(all, order_no);
  if (it == all.end()) return;
  it->order_no = order_no;
  it->updated = Now();
  Store(all, true);
}

void PurchaseJournal::NoteEndUrl(const std::string& key, const std::string& endUrl) {
  auto all = Entries();
  auto it = FindIn(all, key);
  if (it == all.end() || endUrl.empty()) return;
  it->endUrl = endUrl;
  it->updated = Now();
  Store(all, true);
}

void PurchaseJournal::NoteConfirmationSent(const std::string& key) {
  auto all = Entries();
  auto it = FindIn(all, key);
  // An order that has ended needs no further check, so its times stay as they are.
  if (it == all.end() || it->state != PurchaseState::Pending) return;
  it->confirmationSent = true;
  it->nextCheck = Now() + kNoAnswerAfterSeconds;
  it->updated = Now();
  Store(all, true);
}

void PurchaseJournal::NoteUnsettled(const std::string& key) {
  auto all = Entries();
  auto it = FindIn(all, key);
  if (it == all.end() || it->state != PurchaseState::Pending) return;
  ++it->checks;
  if (it->unconfirmedSince == 0) it->unconfirmedSince = Now();
  int64_t wait = kFirstRetrySeconds;
  for (int i = 1; i < it->checks && wait < kLongestRetrySeconds; ++i) wait *= 2;
  it->nextCheck = Now() + std::min(wait, kLongestRetrySeconds);
  it->updated = Now();
  Store(all, true);
}

void PurchaseJournal::MarkFailed(const std::string& key) {
  auto all = Entries();
  auto it = FindIn(all, key);
  if (it == all.end() || it->state != PurchaseState::Pending) return;
  it->state = PurchaseState::Failed;
  it->updated = Now();
  Engine::Debug::Log("PurchaseJournal: order {0} ended unpaid", it->Key());
  Store(all, true);
}

// The return value is the guard against paying out twice: add the coins only on true. An order not
// in the list is added from knownAs, or with just the key as its order number, so its credit is
// recorded as well.
bool PurchaseJournal::MarkCredited(const std::string& key, const PurchaseEntry* knownAs) {
  if (key.empty()) return false;
  auto all = Entries();
  auto it = FindIn(all, key);
  // Only Credited stops here; pending and failed entries both go on.
  if (it != all.end() && it->state == PurchaseState::Credited) return false;
  int64_t now = Now();
  if (it == all.end()) {
    PurchaseEntry e = knownAs ? *knownAs : PurchaseEntry{};
    if (e.Key().empty()) e.order_no = key;
    e.created = now;
    all.push_back(std::move(e));
    it = all.end() - 1;
  }
  it->state = PurchaseState::Credited;  // a failed entry that turned out paid is credited after all
  it->updated = now;
  // Not saved yet: the caller has to add the coins and then save, so that the mark and the coins
  // are written together.
  Store(all, false);
  return true;
}

std::vector<PurchaseEntry> PurchaseJournal::Due(int64_t now) {
  std::vector<PurchaseEntry> out;
  // An entry whose saved "created" was missing reads as 0 and so counts as stale under the real
  // clock. It is not asked after, but PendingNames still lists it.
  for (const auto& e : Entries())
    if (e.state == PurchaseState::Pending && e.nextCheck <= now && now - e.created < kStaleAfterSeconds)
      out.push_back(e);
  return out;
}

bool PurchaseJournal::NotConfirmed(const PurchaseEntry& e, int64_t now) {
  return e.state == PurchaseState::Pending && e.unconfirmedSince > 0 &&
         now - e.unconfirmedSince >= kNotConfirmedAfterSeconds;
}

std::vector<std::string> PurchaseJournal::PendingNames() {
  std::vector<std::string> out;
  for (const auto& e : Entries())
    if (e.state == PurchaseState::Pending) out.push_back(e.Key());
  auto aside = KeptAside();
  const size_t named = std::min(aside.size(), kAsideNamesInMail);
  for (size_t i = aside.size() - named; i < aside.size(); ++i) out.push_back(aside[i].Key());
  if (named < aside.size()) out.push_back(fmt::format("{0} older ones in {1}", aside.size() - named, AsideFileName));
  return out;
}

}  // namespace NetWorkPayC
