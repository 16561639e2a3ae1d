#include "pay/PurchaseJournal.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/Prefs.h"

namespace NetWorkPayC {

namespace {

using nlohmann::json;

std::optional<int64_t> g_testNow;

const char* kStateNames[] = {"pending", "credited", "failed"};

json ToJson(const PurchaseEntry& e) {
  return json{{"app_order_id", e.app_order_id}, {"order_no", e.order_no},   {"pack", e.pack},
              {"coins", e.coins},               {"amount", e.amount},       {"mode", e.payCenter ? "paycenter" : "backend"},
              {"channel", e.channel},           {"state", kStateNames[static_cast<int>(e.state)]},
              {"created", e.created},           {"updated", e.updated},     {"end_url", e.endUrl},
              {"confirmation_sent", e.confirmationSent}, {"checks", e.checks},             {"next_check", e.nextCheck},
              {"unconfirmed_since", e.unconfirmedSince}};
}

template <class T>
T Member(const json& j, const char* key, T fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  try {
    return it->get<T>();
  } catch (const json::exception&) {
    return fallback;
  }
}

std::optional<PurchaseEntry> FromJson(const json& j) {
  if (!j.is_object()) return std::nullopt;
  PurchaseEntry e;
  e.app_order_id = Member<std::string>(j, "app_order_id", "");
  e.order_no = Member<std::string>(j, "order_no", "");
  if (e.Key().empty()) return std::nullopt;
  e.pack = Member<int>(j, "pack", 0);
  e.coins = std::max(0, Member<int>(j, "coins", 0));
  e.amount = Member<double>(j, "amount", 0);
  e.payCenter = Member<std::string>(j, "mode", "paycenter") != "backend";
  e.channel = Member<std::string>(j, "channel", "");
  std::string state = Member<std::string>(j, "state", "pending");
  // Anything unknown stays pending: asking again is safe, guessing an end is not.
  e.state = state == "credited" ? PurchaseState::Credited : state == "failed" ? PurchaseState::Failed : PurchaseState::Pending;
  e.created = Member<int64_t>(j, "created", 0);
  e.updated = Member<int64_t>(j, "updated", e.created);
  e.endUrl = Member<std::string>(j, "end_url", "");
  e.confirmationSent = Member<bool>(j, "confirmation_sent", false);
  e.checks = std::max(0, Member<int>(j, "checks", 0));
  e.nextCheck = Member<int64_t>(j, "next_check", 0);
  e.unconfirmedSince = std::max<int64_t>(0, Member<int64_t>(j, "unconfirmed_since", 0));
  return e;
}

std::vector<PurchaseEntry>::iterator FindIn(std::vector<PurchaseEntry>& all, const std::string& key) {
  return std::find_if(all.begin(), all.end(), [&](const PurchaseEntry& e) { return e.Matches(key); });
}

}  // namespace

const char* PurchaseStateName(PurchaseState s) { return kStateNames[static_cast<int>(s)]; }

int64_t PurchaseJournal::Now() {
  if (g_testNow) return *g_testNow;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void PurchaseJournal::SetClockForTests(std::optional<int64_t> now) { g_testNow = now; }

std::vector<PurchaseEntry> PurchaseJournal::Entries() {
  std::vector<PurchaseEntry> out;
  std::string text = Engine::Prefs::GetString(PrefKey, "");
  if (text.empty()) return out;
  json j = json::parse(text, nullptr, false);
  if (!j.is_array()) {
    // Never lose what might be a paid order's only trace: keep the text beside it.
    Engine::Debug::LogError("PurchaseJournal: the saved journal cannot be read; kept as {0}.unreadable", PrefKey);
    Engine::Prefs::SetString(std::string(PrefKey) + ".unreadable", text);
    Engine::Prefs::DeleteKey(PrefKey);
    Engine::Prefs::Save();
    return out;
  }
  for (const auto& item : j)
    if (auto e = FromJson(item)) out.push_back(std::move(*e));
  return out;
}

void PurchaseJournal::Store(const std::vector<PurchaseEntry>& entries, bool save) {
  // Finished entries beyond the newest few hundred go; pending ones always stay.
  size_t finished = static_cast<size_t>(std::count_if(
      entries.begin(), entries.end(), [](const PurchaseEntry& e) { return e.state != PurchaseState::Pending; }));
  size_t drop = finished > kFinishedKept ? finished - kFinishedKept : 0;
  json arr = json::array();
  for (const auto& e : entries) {
    if (drop > 0 && e.state != PurchaseState::Pending) {
      --drop;
      continue;
    }
    arr.push_back(ToJson(e));
  }
  Engine::Prefs::SetString(PrefKey, arr.dump());
  if (save) Engine::Prefs::Save();
}

std::optional<PurchaseEntry> PurchaseJournal::Find(const std::string& key) {
  auto all = Entries();
  auto it = FindIn(all, key);
  if (it == all.end()) return std::nullopt;
  return *it;
}

void PurchaseJournal::Begin(const PurchaseEntry& entry) {
  if (entry.Key().empty()) return;
  auto all = Entries();
  auto it = FindIn(all, entry.order_no);
  if (it == all.end()) it = FindIn(all, entry.app_order_id);
  int64_t now = Now();
  if (it == all.end()) {
    PurchaseEntry e = entry;
    e.state = PurchaseState::Pending;
    e.created = e.updated = now;
    e.checks = 0;
    e.nextCheck = now + kNoAnswerAfterSeconds;
    all.push_back(std::move(e));
  } else {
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

bool PurchaseJournal::MarkCredited(const std::string& key, const PurchaseEntry* knownAs) {
  if (key.empty()) return false;
  auto all = Entries();
  auto it = FindIn(all, key);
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
  Store(all, false);
  return true;
}

std::vector<PurchaseEntry> PurchaseJournal::Due(int64_t now) {
  std::vector<PurchaseEntry> out;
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
  return out;
}

}  // namespace NetWorkPayC
