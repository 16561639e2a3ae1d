// The server itself: its start and stop, its secrets and settings, and the table of routes. Each
// route group lives in a file of its own: PayCenterRoutes, BackendRoutes, CheckoutRoutes and
// ControlRoutes (test control and the faults).

#include "tools/sandbox/SandboxServer.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "tools/sandbox/CheckoutPages.h"
#include "tools/sandbox/GatedServer.h"
#include "tools/sandbox/OwnerOnlyFile.h"
#include "tools/sandbox/RouteParts.h"
#include "tools/sandbox/TestCards.h"
#include "tools/sandbox/WebRoot.h"
#include "tools/sandbox/WireCodec.h"

namespace Korvane::Sandbox {

namespace {

// What an error answer says, whoever gave it: a route, the HTTP library or the front door.
const char* ErrorMessage(int status) {
  switch (status) {
    case 400:
      return "the request is malformed";
    case 404:
      return "no such address";
    case 408:
      return "the request did not come in within its time";
    case 411:
      return "a request body needs a Content-Length";
    case 413:
      return "the request body is too large";
    case 414:
      return "the request's address is too long";
    case 415:
      return "a compressed request body is not accepted";
    case 431:
      return "the request's header lines are too many or too long";
    default:
      return status >= 500 ? "the sandbox could not answer" : "the request is refused";
  }
}

// In the envelope of the route group the path belongs to.
ErrorBody ErrorBodyFor(const std::string& path, int status) {
  const std::string message = ErrorMessage(status);
  if (StartsWith(path, kPayCenterPrefix)) return {"application/json", PayCenterError(status, message).dump()};
  if (StartsWith(path, kBackendPrefix)) return {"application/json", BackendEnvelope(kCommonError, message).dump()};
  return {"text/html; charset=utf-8", CheckoutPages::Problem(status == 404 ? "Not found" : "Request refused", message)};
}

GateLimits LimitsOf(const SandboxOptions& o) {
  GateLimits g;
  g.frame.maxBodyBytes = o.maxBodyBytes;
  g.frame.maxHeadBytes = o.maxHeadBytes;
  g.frame.maxHeaderLines = static_cast<size_t>(std::max(1, o.maxHeaderLines));
  g.headTimeoutMs = o.headTimeoutMs;
  g.bodyTimeoutMs = o.bodyTimeoutMs;
  g.keepAliveMs = o.keepAliveMs;
  g.lingerMs = std::min(1000, o.headTimeoutMs);
  g.maxConnectionsPerClient = o.maxConnectionsPerClient;
  g.maxConnections = o.maxConnections;
  g.workers = o.workerThreads;
  return g;
}

}  // namespace

const char* ProfileName(SandboxProfile profile) { return profile == SandboxProfile::Parts ? "parts" : "full"; }

std::optional<SandboxProfile> ProfileFromName(const std::string& name) {
  if (name == "full") return SandboxProfile::Full;
  if (name == "parts") return SandboxProfile::Parts;
  return std::nullopt;
}

const std::vector<Pack>& SandboxServer::Packs() {
  static const std::vector<Pack> packs{{1, 5.0, 500},     {2, 10.0, 1000},   {3, 20.0, 2000},  {4, 50.0, 5000},
                                       {5, 100.0, 10000}, {6, 200.0, 20000}, {7, 500.0, 50000}};
  return packs;
}

SandboxServer::SandboxServer(SandboxOptions options)
    : options_(std::move(options)),
      server_(std::make_unique<GatedServer>(LimitsOf(options_), ErrorBodyFor,
                                            [this](const std::string& line) { Log(line); })) {
  Routes();
}

SandboxServer::~SandboxServer() { Stop(); }

std::string SandboxServer::root() const { return "http://127.0.0.1:" + std::to_string(port_); }

void SandboxServer::Log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

void SandboxServer::Sleep(int ms) {
  std::unique_lock<std::mutex> l(sleepMu_);
  sleepCv_.wait_for(l, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

bool SandboxServer::LoadSecrets(std::string& error) {
  struct Kept {
    const char* key;
    std::string* field;
    size_t length;
    const char* prefix;
  };
  const Kept kept[] = {{"app_key", &secrets_.appKey, 16, "sbx_"},
                       {"app_secret", &secrets_.appSecret, 32, ""},
                       {"auth_key", &secrets_.authKey, 40, ""},
                       {"message_encrypt_key", &secrets_.messageEncryptKey, 32, ""}};
  for (const auto& k : kept) {
    if (auto v = store_.GetMeta(k.key)) {
      *k.field = *v;
      continue;
    }
    *k.field = k.prefix + WireCodec::RandomText(k.length, true);
    if (!store_.SetMeta(k.key, *k.field)) {
      error = "cannot keep the sandbox's secrets in " + options_.dbPath;
      return false;
    }
  }
  return true;
}

bool SandboxServer::Open(std::string& error) {
  if (opened_) return true;
  if (options_.dbPath.empty()) {
    error = "no database file given";
    return false;
  }
  if (!store_.Open(options_.dbPath, error)) return false;
  try {
    if (!LoadSecrets(error)) return false;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!options_.webRoot.empty()) {
    WebRoot files;
    if (!files.Open(options_.webRoot, error)) return false;
    // The page's own origin is the payment root, so the file leaves it out.
    files.Mount(*server_, "/game/", [this] {
      auto j = DeploymentSettings(!options_.webBackend, options_.webEncrypt);
      j.erase("payCenterUrl");
      return j.dump();
    });
  }
  opened_ = true;
  return true;
}

std::string SandboxServer::AnswerBytes(const std::string& bytes) { return server_->AnswerBytes(bytes); }

bool SandboxServer::Start(std::string& error) {
  if (started_) return true;
  if (!Open(error)) return false;
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    port_ = 0;
    return false;
  }
  server_->WidenBacklog(options_.maxConnections);
  {
    std::lock_guard<std::mutex> l(sleepMu_);
    stopping_ = false;
  }
  // The socket is listening already: requests queue up until the thread accepts them.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  started_ = true;
  return true;
}

void SandboxServer::Stop() {
  if (!started_) {
    if (opened_) store_.Close();  // opened to answer AnswerBytes, never served
    opened_ = false;
    return;
  }
  {
    std::lock_guard<std::mutex> l(sleepMu_);
    stopping_ = true;
  }
  sleepCv_.notify_all();
  // A stop before the accept loop runs would be missed, so wait for it briefly.
  for (int i = 0; i < 1000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  server_->stop();
  if (thread_.joinable()) thread_.join();
  store_.Close();
  opened_ = false;
  started_ = false;
}

json SandboxServer::DeploymentSettings(bool isPayCenter, bool encrypt) const {
  json j;
  j["payCenterUrl"] = root();
  j["payCenterAppKey"] = secrets_.appKey;
  j["payCenterAppSecret"] = secrets_.appSecret;
  j["isOpenMessageEncrypt"] = encrypt;
  j["messageEncryptKey"] = secrets_.messageEncryptKey;
  j["authKey"] = secrets_.authKey;
  j["buildCode"] = "sandbox";
  j["isPayCenter"] = isPayCenter;
  j["serverEmail"] = "support@korvane.invalid";
  return j;
}

bool SandboxServer::WriteSettingsFile(const std::string& path, const json& settings, std::string& error) {
  std::string why;
  int fd = OpenOwnerOnlyFile(path, why);
  if (fd < 0) {
    error = "cannot write the settings file: " + why;
    return false;
  }
  std::string text = settings.dump(2) + "\n";
  bool ok = ::ftruncate(fd, 0) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::close(fd) == 0 && ok;
  if (!ok) error = "cannot write the settings file " + path;
  return ok;
}

bool SandboxServer::ArmFault(const std::string& path, FaultKind kind, int count, int delayMs, std::string& error,
                             bool after) {
  if (count < 1 || count > 1000) {
    error = "count must be 1 to 1000";
    return false;
  }
  if (kind == FaultKind::Delay && (delayMs < 1 || delayMs > 60000)) {
    error = "delay_ms must be 1 to 60000";
    return false;
  }
  // Only the card launch answer carries something the client checks (its sealed helpers).
  if (kind == FaultKind::BadSignature && path != kCardLaunchPath) {
    error = std::string("the client checks no signature in answers to ") + path + "; only " + kCardLaunchPath;
    return false;
  }
  if (kind == FaultKind::Twice && (delayMs < 0 || delayMs > 60000)) {
    error = "delay_ms must be 0 to 60000";
    return false;
  }
  faults_.Arm(path, kind, count, delayMs, after);
  return true;
}

void SandboxServer::Routes() {
  httplib::Server& s = *server_;
  // Reading requests, and their time-outs, are the front door's (GatedServer); these keep what
  // the library itself checks and says in its answers in step with it.
  s.set_payload_max_length(options_.maxBodyBytes);
  s.set_keep_alive_timeout(std::max(1, (options_.keepAliveMs + 999) / 1000));

  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return FaultBefore(req, res) ? httplib::Server::HandlerResponse::Handled
                                 : httplib::Server::HandlerResponse::Unhandled;
  });

  s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) { FaultAfter(req, res); });

  s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    // A request line the library could not read leaves no path: the front door's is the same.
    ErrorBody body = ErrorBodyFor(req.path.empty() ? GatedServer::FramePath() : req.path, res.status);
    res.set_content(body.text, body.contentType);
    return httplib::Server::HandlerResponse::Handled;
  }));

  // A route that fails answers 500 in its envelope (the error handler), and the log says why.
  s.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr failure) {
    std::string what = "an unknown failure";
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    Log("sandbox: answering " + req.method + " " + req.path + " failed: " + what);
    res.status = 500;
  });

  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    Log("sandbox: " + req.method + " " + req.path + " " + std::to_string(res.status));
  });

  auto payc = [this](const httplib::Request& req, httplib::Response& res) { PayCenter(req, res); };
  auto backend = [this](const httplib::Request& req, httplib::Response& res) { Backend(req, res); };
  s.Get(R"(/api/v1/(.+))", payc);
  s.Post(R"(/api/v1/(.+))", payc);
  s.Get(R"(/api/(.+))", backend);
  s.Post(R"(/api/(.+))", backend);
  s.Get(R"(/checkout/(paypal|cashapp|verify)/([A-Za-z0-9_]{1,64}))",
        [this](const httplib::Request& req, httplib::Response& res) { CheckoutPage(req, res); });
  s.Post(R"(/checkout/([A-Za-z0-9_]{1,64})/(pay|cancel))",
         [this](const httplib::Request& req, httplib::Response& res) { CheckoutAction(req, res); });
  s.Get(R"(/checkout/(return|cancel)/([A-Za-z0-9_]{1,64}))",
        [this](const httplib::Request& req, httplib::Response& res) { EndPage(req, res); });
  s.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(CheckoutPages::Front(TestCards::All()), "text/html; charset=utf-8");
  });
  if (options_.testControl) {
    auto control = [this](const httplib::Request& req, httplib::Response& res) { Control(req, res); };
    s.Get(R"(/sandbox/(.+))", control);
    s.Post(R"(/sandbox/(.+))", control);
  }
}

// ---- expiry ------------------------------------------------------------------------------

void SandboxServer::ExpireUnpaid() {
  // As a real provider does: a checkout nobody paid ends, so its order ends too.
  if (options_.profile != SandboxProfile::Full || options_.orderTtlSeconds <= 0) return;
  const int64_t now = OrderStore::NowMs() + clockOffsetMs_;
  int moved = store_.ExpireOpenOrders(now - options_.orderTtlSeconds * 1000, "expired unpaid");
  if (moved > 0) Log("sandbox: " + std::to_string(moved) + " unpaid order(s) expired");
}

}  // namespace Korvane::Sandbox
