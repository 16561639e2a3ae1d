#pragma once
// A payment sandbox running on loopback for one test, in its own temporary folder, with
// secrets seeded into its database so that hand-computed signatures fit. Also: a raw HTTP
// client for talking to it without any of the game's code, and a signer for such requests.

#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/sandbox/SandboxServer.h"
#include "tools/sandbox/WireCodec.h"

namespace KorvaneTest {

namespace fs = std::filesystem;

// The secrets the tests' hand-computed vectors use.
struct SandboxKeys {
  static constexpr const char* appKey = "sbx_testkey";
  static constexpr const char* appSecret = "0123456789abcdef0123456789abcdef";
  static constexpr const char* authKey = "test-auth-key";
  static constexpr const char* messageKey = "0123456789abcdef0123456789abcdef";
};

class SandboxDir {
 public:
  SandboxDir() {
    static int counter = 0;
    path = fs::temp_directory_path() / ("korvane-sandbox-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~SandboxDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  SandboxDir(const SandboxDir&) = delete;
  SandboxDir& operator=(const SandboxDir&) = delete;
  fs::path path;
};

// Writes the test secrets into a database before any sandbox opens it.
inline bool SeedSecrets(const fs::path& db) {
  Korvane::Sandbox::OrderStore store;
  std::string error;
  if (!store.Open(db.string(), error)) return false;
  return store.SetMeta("app_key", SandboxKeys::appKey) && store.SetMeta("app_secret", SandboxKeys::appSecret) &&
         store.SetMeta("auth_key", SandboxKeys::authKey) && store.SetMeta("message_encrypt_key", SandboxKeys::messageKey);
}

class RunningSandbox {
 public:
  struct Config {
    bool testControl = true;
    bool seed = true;
    size_t maxBodyBytes = 64 * 1024;
    Korvane::Sandbox::SandboxProfile profile = Korvane::Sandbox::SandboxProfile::Full;
    int64_t orderTtlSeconds = 30 * 60;
  };

  RunningSandbox() : RunningSandbox(Config{}) {}
  explicit RunningSandbox(Config config) {
    db = dir.path / "sandbox.db";
    if (config.seed) seeded = SeedSecrets(db);
    Korvane::Sandbox::SandboxOptions o;
    o.dbPath = db.string();
    o.testControl = config.testControl;
    o.maxBodyBytes = config.maxBodyBytes;
    o.profile = config.profile;
    o.orderTtlSeconds = config.orderTtlSeconds;
    o.log = [this](const std::string& line) {
      std::lock_guard<std::mutex> l(mu);
      logLines.push_back(line);
    };
    server = std::make_unique<Korvane::Sandbox::SandboxServer>(o);
    started = server->Start(error);
  }
  ~RunningSandbox() { server->Stop(); }

  std::string root() const { return server->root(); }
  int Count(const std::string& path) const { return server->faults().Count(path); }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> l(mu);
    return logLines;
  }

  // A plain HTTP client for this server (no keep-alive, short time-outs).
  std::unique_ptr<httplib::Client> Client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    c->set_keep_alive(false);
    c->set_read_timeout(5, 0);
    c->set_connection_timeout(2, 0);
    return c;
  }

  SandboxDir dir;
  fs::path db;
  bool seeded = false;
  bool started = false;
  std::string error;
  std::unique_ptr<Korvane::Sandbox::SandboxServer> server;

 private:
  std::mutex mu;
  std::vector<std::string> logLines;
};

// Payment-centre parameters with the common three and a timestamp, signed like a client would.
using Params = std::vector<std::pair<std::string, std::string>>;

inline Params PayCenterCommon(const std::string& userId = "12345") {
  return {{"nonce", Korvane::Sandbox::WireCodec::RandomText(16)},
          {"app_key", SandboxKeys::appKey},
          {"app_user_id", userId},
          {"timestamp", std::to_string(::time(nullptr))}};
}

inline httplib::Params SignedPayCenterForm(Params params, const std::string& secret = SandboxKeys::appSecret) {
  std::string signature = Korvane::Sandbox::WireCodec::PayCenterSignature(params, secret);
  httplib::Params form(params.begin(), params.end());
  form.emplace("signature", signature);
  return form;
}

inline httplib::Params SignedBackendForm(Params params, const std::string& secret = SandboxKeys::authKey) {
  std::string signature = Korvane::Sandbox::WireCodec::BackendSignature(params, false, secret);
  httplib::Params form(params.begin(), params.end());
  form.emplace("signature", signature);
  return form;
}

inline httplib::Headers BackendHeaders() {
  return {{"UnityVer", "1.0"}, {"AppVer", "1.0"}, {"AppPlatform", "Linux"}};
}

}  // namespace KorvaneTest
