#pragma once
// Faults the tests arm on the sandbox, per request path, each for the next N requests of that
// path, and the count of requests that reached every path (so a test can count retries).
// Thread-safe: the server's workers draw from it concurrently.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::Sandbox {

// Refuse, Delay and Http500 strike before the server does the request's work, unless armed
// "after": then the work is done (an order made, a card charged) and only the answer is lost
// (dropped), late or an error. The others always strike after the work.
enum class FaultKind {
  Refuse,        // the connection is dropped before a byte of the answer
  Reset,         // half the answer is sent, then the connection is reset
  Delay,         // the answer is held back `delayMs`, then sent as usual
  Http500,       // HTTP 500 instead of the answer
  Malformed,     // a 200 answer whose body is not JSON
  Truncated,     // a 200 answer that holds the first half of the JSON text
  BadSignature,  // the answer's sealed parts do not open with the client's key
  Twice,         // the answer, then `delayMs` later (100 ms if 0) the same answer again on the connection
};

struct Fault {
  FaultKind kind = FaultKind::Http500;
  int delayMs = 0;
  bool after = false;
};

class FaultPlan {
 public:
  static std::optional<FaultKind> KindFromName(const std::string& name);
  static const char* NameOf(FaultKind kind);

  // Arms `kind` for the next `count` requests to `path` (after any already armed there).
  void Arm(const std::string& path, FaultKind kind, int count, int delayMs = 0, bool after = false);
  // Whether `kind` strikes after the work whatever it is armed with.
  static bool AlwaysAfter(FaultKind kind);
  void Clear();

  // Counts the request and hands out the fault armed for it, if any.
  std::optional<Fault> Take(const std::string& path);

  int Count(const std::string& path) const;
  std::map<std::string, int> Counts() const;
  // Faults still armed on a path.
  int Armed(const std::string& path) const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::vector<Fault>> armed_;  // front first
  std::map<std::string, int> counts_;
};

}  // namespace Korvane::Sandbox
