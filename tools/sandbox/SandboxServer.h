#pragma once
// korvane-sandbox: a local payment centre ("/api/v1") and game backend ("/api") that speak the
// game's wire forms, with hosted checkout pages and test cards, on 127.0.0.1 only. Orders and
// the generated secrets live in one SQLite file. It serves from its own threads; whoever starts
// it reaches it only over HTTP, like any server.
//
// With `testControl` it also answers the control endpoints under "/sandbox/" that arm faults
// and read request counts (see docs/settings.md); without it they do not exist.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "tools/sandbox/FaultPlan.h"
#include "tools/sandbox/OrderStore.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace Korvane::Sandbox {

struct Secrets {
  std::string appKey;
  std::string appSecret;          // signs payment-centre requests and seals the card helpers
  std::string authKey;            // signs backend requests
  std::string messageEncryptKey;  // opens sealed backend bodies
};

// What the server does beyond the bare protocol.
enum class SandboxProfile {
  // The sandbox as a kind provider runs it: a launch sent again with the same app_order_id gets
  // the order it made the first time, an order can be asked after by that id, and an unpaid
  // order expires after `orderTtlSeconds` (then answered as failed).
  Full,
  // Only what the protocol itself promises: every launch makes an order of its own, orders are
  // asked after by order number only, and nothing expires.
  Parts,
};
const char* ProfileName(SandboxProfile profile);
std::optional<SandboxProfile> ProfileFromName(const std::string& name);

struct SandboxOptions {
  int port = 0;        // 0: a free port chosen by the system
  std::string dbPath;  // orders and secrets; created when missing
  SandboxProfile profile = SandboxProfile::Full;
  int64_t orderTtlSeconds = 30 * 60;
  bool testControl = false;
  size_t maxBodyBytes = 64 * 1024;
  // Each open connection holds a worker while it is kept alive, and clients keep a few.
  int workerThreads = 16;
  // One line per request (method, path, status). Never bodies, secrets or card data.
  std::function<void(const std::string&)> log;
  // A folder served under "/game/" beside the API (--web-root): the game's web build, on the
  // payments' own origin. Its settings file chooses the payment mode and sealing given here.
  std::string webRoot;
  bool webBackend = false;
  bool webEncrypt = false;
};

// A coin pack the sandbox's backend sells (the game's shop packs).
struct Pack {
  int id;
  double amount;
  int coins;
};

class SandboxServer {
 public:
  explicit SandboxServer(SandboxOptions options);
  ~SandboxServer();
  SandboxServer(const SandboxServer&) = delete;
  SandboxServer& operator=(const SandboxServer&) = delete;

  // Opens the database (making the secrets on first start), binds 127.0.0.1 and starts
  // serving on its own thread. Returns without waiting for the first request.
  bool Start(std::string& error);
  // Stops serving and waits for the serving thread; safe to call twice.
  void Stop();

  int port() const { return port_; }
  std::string root() const;
  const Secrets& secrets() const { return secrets_; }

  // The deployment settings that point the game at this server (docs/settings.md).
  nlohmann::ordered_json DeploymentSettings(bool isPayCenter, bool encrypt) const;
  // Writes them readable by the owner only.
  static bool WriteSettingsFile(const std::string& path, const nlohmann::ordered_json& settings, std::string& error);

  // Faults for the next `count` requests to `path` (the request path, e.g. "/api/charge/create/"),
  // striking after the request's work when `after` is set (see FaultKind). A bad signature can
  // only be armed where the answer carries something the client checks.
  bool ArmFault(const std::string& path, FaultKind kind, int count, int delayMs, std::string& error,
                bool after = false);
  SandboxProfile profile() const { return options_.profile; }
  // Moves the clock that orders expire by (tests: an hour passes at once).
  void AdvanceClock(int64_t ms) { clockOffsetMs_ += ms; }
  FaultPlan& faults() { return faults_; }
  // Sealed backend bodies that opened and were signed correctly inside.
  int SealedBodiesOpened() const { return sealedOpened_; }
  OrderStore& store() { return store_; }

  static const std::vector<Pack>& Packs();

 private:
  void Routes();
  bool LoadSecrets(std::string& error);
  void Log(const std::string& line) const;
  // Waits up to `ms` or until the server stops.
  void Sleep(int ms);

  void PayCenter(const httplib::Request& req, httplib::Response& res);
  void Backend(const httplib::Request& req, httplib::Response& res);
  void CheckoutPage(const httplib::Request& req, httplib::Response& res);
  void CheckoutAction(const httplib::Request& req, httplib::Response& res);
  void EndPage(const httplib::Request& req, httplib::Response& res);
  void Control(const httplib::Request& req, httplib::Response& res);
  // Fails the unpaid orders that have outlived their time (Full profile only).
  void ExpireUnpaid();

  SandboxOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<int> sealedOpened_{0};
  std::atomic<int64_t> clockOffsetMs_{0};
  int port_ = 0;
  Secrets secrets_;
  OrderStore store_;
  FaultPlan faults_;
  std::mutex sleepMu_;
  std::condition_variable sleepCv_;
  bool stopping_ = false;
};

}  // namespace Korvane::Sandbox
