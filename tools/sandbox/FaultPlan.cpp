/*
 * Keeps a queue of faults to inject for each request path, along with a count of the requests seen
 * there. Arm appends to a path's queue, and Take, called once per request, raises the count and
 * removes the oldest fault. One mutex guards both maps, since requests may be handled on several
 * threads.
 */
#include "tools/sandbox/FaultPlan.h"

namespace Korvane::Sandbox {

namespace {
struct Named {
  const char* name;
  FaultKind kind;
};
// Both lookups read this table; a kind without a row cannot be found by name and prints as a
// question mark.
constexpr Named kNames[] = {
    {"refuse", FaultKind::Refuse},       {"reset", FaultKind::Reset},         {"delay", FaultKind::Delay},
    {"http500", FaultKind::Http500},     {"malformed", FaultKind::Malformed}, {"truncated", FaultKind::Truncated},
    {"bad_signature", FaultKind::BadSignature}, {"twice", FaultKind::Twice},
};
}  // namespace

std::optional<FaultKind> FaultPlan::KindFromName(const std::string& name) {
  for (const auto& n : kNames)
    if (name == n.name) return n.kind;
  return std::nullopt;
}

const char* FaultPlan::NameOf(FaultKind kind) {
  for (const auto& n : kNames)
    if (n.kind == kind) return n.name;
  return "?";
}

// Kinds other than these three alter a finished answer, so Arm forces after on for them.
bool FaultPlan::AlwaysAfter(FaultKind kind) {
  return kind != FaultKind::Refuse && kind != FaultKind::Delay && kind != FaultKind::Http500;
}

void FaultPlan::Arm(const std::string& path, FaultKind kind, int count, int delayMs, bool after) {
  std::lock_guard<std::mutex> l(mu_);
  auto& list = armed_[path];
  // A count of 3 queues three single-use faults; 0 or less queues none.
  for (int i = 0; i < count; ++i) list.push_back({kind, delayMs, after || AlwaysAfter(kind)});
}

void FaultPlan::Clear() {
  std::lock_guard<std::mutex> l(mu_);
  armed_.clear();
  counts_.clear();
}

std::optional<Fault> FaultPlan::Take(const std::string& path) {
  std::lock_guard<std::mutex> l(mu_);
  ++counts_[path];
  auto it = armed_.find(path);
  if (it == armed_.end() || it->second.empty()) return std::nullopt;
  Fault f = it->second.front();
  it->second.erase(it->second.begin());
  return f;
}

int FaultPlan::Count(const std::string& path) const {
  std::lock_guard<std::mutex> l(mu_);
  // find, unlike the index operator, adds no entry for a path that was merely asked about.
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

std::map<std::string, int> FaultPlan::Counts() const {
  std::lock_guard<std::mutex> l(mu_);
  return counts_;
}

int FaultPlan::Armed(const std::string& path) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = armed_.find(path);
  return it == armed_.end() ? 0 : static_cast<int>(it->second.size());
}

}  // namespace Korvane::Sandbox
