/*
 * Runs a local HTTP server that plays a payment centre, a game backend and the checkout pages
 * between them, with orders kept in a database file. A request passes the pre-routing handler,
 * which may draw a fault for it, then a route handler that checks its signature and reads or moves
 * an order, then the post-routing handler, which spoils the answer if the fault asks for that. The
 * drawn fault travels between these steps in a thread-local, since one worker thread carries a
 * request through. Start opens the store, loads the secrets and binds the port before the accept
 * thread runs; Stop undoes this in reverse. Unpaid orders expire when requests look at orders, not
 * on a timer.
 */
#include "tools/sandbox/SandboxServer.h"
#include "tools/sandbox/WebRoot.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "tools/sandbox/CheckoutPages.h"
#include "tools/sandbox/OwnerOnlyFile.h"
#include "tools/sandbox/TestCards.h"
#include "tools/sandbox/WireCodec.h"

namespace Korvane::Sandbox {

using json = nlohmann::ordered_json;

namespace {

constexpr const char* kPayCenterPrefix = "/api/v1/";
constexpr const char* kBackendPrefix = "/api/";
constexpr const char* kControlPrefix = "/sandbox/";
constexpr const char* kCardLaunchPath = "/api/v1/payments/credit_card";

// Backend result codes the sandbox answers with.
constexpr int kSucc = 0;
constexpr int kSignError = 1099;
constexpr int kCommonError = 20001;

// Payment-centre error codes (the HTTP meaning of each).
constexpr int kBadRequest = 400;
constexpr int kUnauthorized = 401;
constexpr int kNotFound = 404;
constexpr int kConflict = 409;
constexpr int kTooLarge = 413;
constexpr int kNotSupported = 501;

// The fault drawn for the request this worker thread is answering.
thread_local std::optional<Fault> tlFault;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// ---- the connection under a request, for the two faults that break it -------------------

// The socket whose ends are this request's two ports. The server library does not hand its
// sockets to handlers, so the process's descriptors are searched; only connected sockets with
// exactly these ends match.
int ConnectionSocket(int localPort, int remotePort) {
  // Linux lists a process's open descriptors here, one entry named by its number.
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int found = -1;
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(e->d_name, &end, 10);
    // Entries that are not a whole number, such as "." and "..", stop strtol early and are passed
    // over.
    if (!end || *end || fd < 0) continue;
    sockaddr_storage self{}, peer{};
    socklen_t sl = sizeof self, pl = sizeof peer;
    // Fails for descriptors that are not sockets, such as the database file or this directory
    // itself.
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&self), &sl) != 0) continue;
    if (self.ss_family != AF_INET) continue;
    // Fails for a socket with no peer, which rules out the listening one even though it has the
    // same local port.
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
    auto* s = reinterpret_cast<sockaddr_in*>(&self);
    auto* p = reinterpret_cast<sockaddr_in*>(&peer);
    // The direction matters when the client runs in this same process. With the server on 8080 and
    // the client on 51000, the client's own socket reads 51000 to 8080 and does not match; the
    // accepted one reads 8080 to 51000 and does. The ports are in network order, hence ntohs.
    if (ntohs(s->sin_port) == localPort && ntohs(p->sin_port) == remotePort) {
      found = static_cast<int>(fd);
      break;
    }
  }
  closedir(dir);
  return found;
}

// Resets the connection at once (RST, no FIN). The descriptor number stays valid for the
// server library, which goes on to close an unconnected socket in its place.
void ResetConnection(int localPort, int remotePort) {
  int fd = ConnectionSocket(localPort, remotePort);
  if (fd < 0) return;
  // Linger switched on with a time of zero makes the close drop unsent data and send RST instead
  // of the usual FIN.
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  // A fresh, unconnected socket that will take over the descriptor number.
  int dead = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (dead < 0) {
    shutdown(fd, SHUT_RDWR);
    return;
  }
  // Closes the connected socket and puts the other in its place in one step, so the number is
  // never free for another thread to receive. This implicit close is what sends the RST.
  dup2(dead, fd);
  close(dead);
}

// ---- reading a request's parameters --------------------------------------------------------

struct Incoming {
  // Kept in the order they were read. The signature checks run over this whole list, so a
  // parameter dropped here would make a correct signature fail.
  std::vector<WireParam> params;  // without "signature"
  std::optional<std::string> signature;
  bool sealed = false;
  // Callers test this before they use the parameters, since reading stops at the first problem and
  // may leave the list half filled.
  std::string problem;  // set when the request could not be read
};

// Returns nothing for an absent key and an empty string for a key sent without a value; callers
// that need a value test for both.
std::optional<std::string> Param(const Incoming& in, const std::string& key) {
  std::optional<std::string> v;
  for (const auto& [k, value] : in.params)
    if (k == key) v = value;  // a repeated key: the last one, as a JSON reader would
  return v;
}

// The text a sender signed for a JSON value.
std::optional<std::string> ValueText(const nlohmann::json& v) {
  // A string counts without its JSON quotes, so "5" and 5 give the same text.
  if (v.is_string()) return v.get<std::string>();
  // Booleans are signed with a capital letter: JSON true becomes "True". Plain dump() would give
  // "true" and the signature would not match.
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) return WireCodec::NumberText(v.get<double>());
  // Null, arrays and objects have no single text that could have been signed.
  return std::nullopt;
}

bool IsJson(const httplib::Request& req) {
  return req.get_header_value("Content-Type").rfind("application/json", 0) == 0;
}

// Flattens the top level of an object into text parameters and takes the signature out of them.
// The first member without a plain value sets `problem` and ends the reading.
void ReadJsonObject(const nlohmann::json& j, Incoming& in) {
  for (const auto& [key, value] : j.items()) {
    auto text = ValueText(value);
    if (!text) {
      in.problem = "member " + key.substr(0, 40) + " has no plain value";
      return;
    }
    if (key == "signature") {
      in.signature = *text;
    } else {
      in.params.emplace_back(key, *text);
    }
  }
}

// Picks one source by content type: a JSON body, a multipart form, or the parameters the library
// has already parsed. For the first two, values in the query string are not looked at, so a sender
// must put the signature in the body as well.
void ReadPlain(const httplib::Request& req, Incoming& in) {
  if (IsJson(req)) {
    // The false turns parse exceptions off; bad text comes back as a discarded value, tested next.
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      in.problem = "the body is not a JSON object";
      return;
    }
    ReadJsonObject(j, in);
    return;
  }
  if (req.is_multipart_form_data()) {
    for (const auto& [key, part] : req.files) {
      if (key == "signature") {
        in.signature = part.content;
      } else {
        in.params.emplace_back(key, part.content);
      }
    }
    return;
  }
  for (const auto& [key, value] : req.params) {
    if (key == "signature") {
      in.signature = value;
    } else {
      in.params.emplace_back(key, value);
    }
  }
}

// Accepts an optional minus and decimal digits, nothing else: "-12" and "007" pass, while "", "-",
// "+5" and " 5" do not. `out` is written only on success.
bool IsInteger(const std::string& s, long long* out = nullptr) {
  // The largest long long has 19 digits. A 19-digit number above it, such as 9999999999999999999,
  // still passes, and strtoll then gives the largest long long instead of wrapping round.
  if (s.empty() || s.size() > 19) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  if (out) *out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

// `out` may be written even when the answer is false, so callers must look at the result first.
bool IsAmount(const std::string& s, double& out) {
  if (s.empty() || s.size() > 24) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole text must be used up, so "5.00x" fails. The finite test refuses "nan" and "inf",
  // which strtod accepts; zero and negative amounts fail, and 100000 is the highest that passes.
  return end && *end == '\0' && std::isfinite(out) && out > 0 && out <= 100000;
}

// The length is in bytes, not characters, and empty text fails.
bool IsPlainText(const std::string& s, size_t maxLength) {
  if (s.empty() || s.size() > maxLength) return false;
  // The unsigned type matters: as signed chars, the bytes of UTF-8 letters would be negative, fall
  // below 0x20 and make accented names fail.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Keeps to the same characters and length of 1 to 64 as the order numbers in the checkout routes'
// patterns.
bool IsOrderNo(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

bool SameText(const std::string& a, const std::string& b) {
  // Constant time over the length, so a page token cannot be guessed one byte at a time.
  if (a.size() != b.size()) return false;
  // Gathers the differing bits of every pair of bytes; a single mismatch anywhere leaves it
  // non-zero. There is no early exit in the loop, so its time does not tell where the texts part.
  unsigned char d = 0;
  for (size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

// ---- answers -----------------------------------------------------------------------------

std::string Clip(const std::string& s) { return s.size() > 64 ? s.substr(0, 64) + "..." : s; }

int64_t NowSeconds() { return OrderStore::NowMs() / 1000; }

// Gives UTC, and an empty string when there is no time yet, as for an order not paid. 1000 ms
// becomes "1970-01-01 00:00:01".
std::string TimeText(std::optional<int64_t> ms) {
  if (!ms) return "";
  std::time_t t = static_cast<std::time_t>(*ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string MoneyText(double amount) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", amount);
  return buf;
}

// 5 in USD reads "$5.00"; the same amount in EUR reads "5.00 EUR".
std::string PriceText(double amount, const std::string& currency) {
  return currency == "USD" ? "$" + MoneyText(amount) : MoneyText(amount) + " " + currency;
}

// The pointer leads into the static list of Packs(), so it stays valid while the server runs and
// must not be freed.
const Pack* PackById(int id) {
  for (const auto& p : SandboxServer::Packs())
    if (p.id == id) return &p;
  return nullptr;
}

// Compares within half a cent instead of exactly, because the amount was parsed from text or read
// back from the store.
const Pack* PackByAmount(double amount) {
  for (const auto& p : SandboxServer::Packs())
    if (std::fabs(p.amount - amount) < 0.005) return &p;
  return nullptr;
}

std::string PackLabel(double amount) {
  const Pack* p = PackByAmount(amount);
  if (!p) return "Korvane Cubes coins";
  std::string digits = std::to_string(p->coins);
  // Inserts from the right, so the positions still to come do not shift. For "50000" the only
  // comma goes in at index 2, giving "50,000"; "500" starts at 0 and is left alone.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits + " Coins";
}

// The HTTP status defaults to 200 because the two APIs report most refusals inside the body; pass
// one only when the HTTP layer itself should show the failure.
void SendJson(httplib::Response& res, const json& body, int httpStatus = 200) {
  res.status = httpStatus;
  res.set_content(body.dump(), "application/json");
}

// The message appears twice, in `info` and in `error`, and status 0 marks the failure. `code` is a
// field of the body and does not set the HTTP status.
json PayCenterError(int code, const std::string& message) {
  json j;
  j["info"] = message;
  j["status"] = 0;
  j["error"] = json{{"error_code", code}, {"error_msg", message}};
  return j;
}

json PayCenterOk(json data) {
  json j;
  j["info"] = "Request Successfully";
  j["status"] = 1;
  j["data"] = std::move(data);
  return j;
}

// `error` repeats the message for a failure and is empty for kSucc, so a caller passing kSucc
// should not expect its message there.
json BackendEnvelope(int code, const std::string& message) {
  json j;
  j["code"] = code;
  j["time"] = NowSeconds();
  j["message"] = message;
  j["error"] = code == kSucc ? "" : message;
  return j;
}

// The result becomes a path segment of the checkout addresses, so prefix and random part together
// must fit the routes' limit of 64 letters, digits and underscores.
std::string OrderNoFor(const std::string& prefix) { return prefix + WireCodec::RandomText(20); }

// The two addresses that end a checkout in the game: Pay leads to the first, Cancel to the second.
std::vector<std::string> EndFragments(const std::string& orderNo) {
  // These must stay in step with the route of EndPage and the redirects of CheckoutAction; the
  // client is given them as `monitor.sub_string`.
  return {"/checkout/return/" + orderNo, "/checkout/cancel/" + orderNo};
}

// The brand is the middle segment of a checkout address. The route accepts exactly these three
// words, and CheckoutPage compares the one in the address with the order's channel, so a new brand
// needs a change in the route as well.
const char* BrandOf(const std::string& channel) {
  if (channel == "paypal") return "paypal";
  if (channel == "cash_app") return "cashapp";
  return "verify";
}

// The helper script the card verification page gets from the game's web view: its `all`
// entry marks the page as running inside the game.
constexpr const char* kVerifyHelper =
    "function all(){var e=document.getElementById('helper');"
    "if(e){e.textContent='Device checked by Korvane Cubes';e.setAttribute('data-helper','ran');}"
    "document.body.setAttribute('data-helper','ran');}";

}  // namespace

// ---- the server ----------------------------------------------------------------------------

const char* ProfileName(SandboxProfile profile) { return profile == SandboxProfile::Parts ? "parts" : "full"; }

// The reverse of ProfileName. The match is exact, so "Full" or an empty name gives nothing.
std::optional<SandboxProfile> ProfileFromName(const std::string& name) {
  if (name == "full") return SandboxProfile::Full;
  if (name == "parts") return SandboxProfile::Parts;
  return std::nullopt;
}

const std::vector<Pack>& SandboxServer::Packs() {
  // Built once, on first use, and not changed afterwards, which is why pointers to its entries can
  // be handed out. The columns are id, amount and coins.
  static const std::vector<Pack> packs{{1, 5.0, 500},     {2, 10.0, 1000},   {3, 20.0, 2000},  {4, 50.0, 5000},
                                       {5, 100.0, 10000}, {6, 200.0, 20000}, {7, 500.0, 50000}};
  return packs;
}

SandboxServer::SandboxServer(SandboxOptions options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  // Handlers are registered here but cannot run before Start binds the port. Options read in
  // Routes, such as the thread count and the body limit, are fixed from this point.
  Routes();
}

// Joins the accept thread before the members its handlers use are destroyed.
SandboxServer::~SandboxServer() { Stop(); }

// Built from the bound port, so with port 0 in the options the address is usable only once Start
// has returned true.
std::string SandboxServer::root() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Called from worker threads, so the callback may be entered by several of them at once.
void SandboxServer::Log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

void SandboxServer::Sleep(int ms) {
  std::unique_lock<std::mutex> l(sleepMu_);
  // Ends early when Stop sets the flag, so a long delay fault does not hold up shutdown. The
  // predicate also covers a stop that came before the wait began.
  sleepCv_.wait_for(l, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

// Fills the four secrets from the database and makes those that are not there yet. Keeping them
// means a client set up against an earlier run still signs correctly. If storing fails halfway,
// the ones already stored are found again on the next attempt.
bool SandboxServer::LoadSecrets(std::string& error) {
  struct Kept {
    const char* key;
    std::string* field;
    size_t length;
    const char* prefix;
  };
  // The length counts the random part only: the app key is "sbx_" plus 16 characters, 20 in all.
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

bool SandboxServer::Start(std::string& error) {
  // A second call on a running server changes nothing and reports success.
  if (started_) return true;
  if (options_.dbPath.empty()) {
    error = "no database file given";
    return false;
  }
  // The store comes first because the secrets live in it, and both must be ready before a request
  // can arrive.
  if (!store_.Open(options_.dbPath, error)) return false;
  // Turns an exception from reading or making the secrets into the same error result as the other
  // failures.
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
      // The payment centre flag is the opposite of `webBackend`: without that option the web page
      // is set up for the payment centre.
      auto j = DeploymentSettings(!options_.webBackend, options_.webEncrypt);
      j.erase("payCenterUrl");
      return j.dump();
    });
  }
  if (options_.port == 0) {
    // Port 0 lets the system choose a free one, and the number it chose is returned. Both branches
    // bind to loopback, so other machines cannot connect.
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    // The fixed-port call returns true or false, so it is mapped to a port number or -1 to share
    // the test below with the other branch.
    port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    port_ = 0;
    return false;
  }
  {
    std::lock_guard<std::mutex> l(sleepMu_);
    // Clears what an earlier Stop left behind; otherwise Sleep would return at once. The lock is
    // the one Sleep reads the flag under.
    stopping_ = false;
  }
  // The socket is listening already: requests queue up until the thread accepts them.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Set last, so a Start that failed on the way leaves Stop with nothing to do.
  started_ = true;
  return true;
}

// The order matters: wake the sleeping handlers, stop accepting, join the thread, and only then
// close the store the handlers were using. Does nothing when the server is not running.
void SandboxServer::Stop() {
  if (!started_) return;
  {
    // Setting the flag under the lock keeps a handler that has just tested it, but is not yet
    // waiting, from missing the wake-up.
    std::lock_guard<std::mutex> l(sleepMu_);
    stopping_ = true;
  }
  sleepCv_.notify_all();
  // A stop before the accept loop runs would be missed, so wait for it briefly.
  for (int i = 0; i < 1000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  server_->stop();
  if (thread_.joinable()) thread_.join();
  store_.Close();
  started_ = false;
}

// The settings a client needs to talk to this sandbox. They hold the bound port and the secrets,
// so call it after Start has succeeded.
json SandboxServer::DeploymentSettings(bool isPayCenter, bool encrypt) const {
  json j;
  // The payment centre address is the bare root; the web page's copy of these settings drops it in
  // Start.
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
  // The file will hold the secrets, so it is opened through the owner-only helper and not with a
  // plain stream.
  int fd = OpenOwnerOnlyFile(path, why);
  if (fd < 0) {
    error = "cannot write the settings file: " + why;
    return false;
  }
  std::string text = settings.dump(2) + "\n";
  // Emptied first, because a shorter text over a longer old file would leave the old tail behind.
  // A short write counts as a failure and is not continued.
  bool ok = ::ftruncate(fd, 0) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close stands on the left of && so that it runs even when the write failed; an error it reports
  // also makes the result false.
  ok = ::close(fd) == 0 && ok;
  if (!ok) error = "cannot write the settings file " + path;
  return ok;
}

// Checks the request and hands it to the fault plan; on false, `error` says why and nothing is
// armed. With `after` set, the fault strikes once the handler has done its work, so an order can
// exist although the client never got a proper answer.
bool SandboxServer::ArmFault(const std::string& path, FaultKind kind, int count, int delayMs, std::string& error,
                             bool after) {
  if (count < 1 || count > 1000) {
    error = "count must be 1 to 1000";
    return false;
  }
  // A delay of 0 would do nothing, so it is refused here, while Twice below accepts 0 and then
  // uses its own pause.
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

// Sets the limits, then the handlers around each request, then the routes. The library tries
// routes in the order they were added and takes the first match, so the order of the patterns
// below is part of the behaviour.
void SandboxServer::Routes() {
  httplib::Server& s = *server_;
  // The library calls this when it starts listening and owns the pool it gets. The count is copied
  // in, not read again later.
  s.new_task_queue = [n = options_.workerThreads] { return new httplib::ThreadPool(static_cast<size_t>(n)); };
  // A longer body is answered with 413, and the error handler below gives it a readable text.
  s.set_payload_max_length(options_.maxBodyBytes);
  // An open connection occupies a worker even while idle, so a short time keeps the small pool
  // available.
  s.set_keep_alive_timeout(3);
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);

  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Workers are reused, so a fault left by an earlier request on this thread must not strike
    // this one.
    tlFault.reset();
    // Control requests draw no faults, so a test can still clear or inspect them while faults are
    // armed.
    if (StartsWith(req.path, kControlPrefix)) return httplib::Server::HandlerResponse::Unhandled;
    // Drawing happens once per request, here. Later steps look only at tlFault and do not ask the
    // plan again.
    tlFault = faults_.Take(req.path);
    if (!tlFault) return httplib::Server::HandlerResponse::Unhandled;
    Log(std::string("sandbox: fault ") + FaultPlan::NameOf(tlFault->kind) + (tlFault->after ? " after" : "") + " on " +
        req.path);
    if (tlFault->after) return httplib::Server::HandlerResponse::Unhandled;  // the work first
    switch (tlFault->kind) {
      case FaultKind::Refuse:
        ResetConnection(req.local_port, req.remote_port);
        // Cleared because the post-routing handler also runs for an answer given here, and would
        // apply the same fault a second time.
        tlFault.reset();
        return httplib::Server::HandlerResponse::Handled;
      case FaultKind::Delay:
        // The wait comes before the work: the request then goes on to its route as if nothing had
        // happened.
        Sleep(tlFault->delayMs);
        tlFault.reset();
        return httplib::Server::HandlerResponse::Unhandled;
      case FaultKind::Http500:
        res.status = 500;
        res.set_content("sandbox fault: internal server error", "text/plain");
        tlFault.reset();
        return httplib::Server::HandlerResponse::Handled;
      default:
        // Malformed, Truncated, Reset and Twice wait for the post-routing handler. BadSignature
        // must also stay set, because PayCenter reads it while it builds the answer.
        return httplib::Server::HandlerResponse::Unhandled;  // applied to the answer
    }
  });

  // Runs on the thread that ran the handler, when the answer is complete but not yet sent. At this
  // point an order has already been stored or moved, whatever the client gets to see.
  s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!tlFault) return;
    Fault f = *tlFault;
    // Cleared before anything is sent, so the fault is used up even if sending fails.
    tlFault.reset();
    // The headers are made before this runs, so a new body needs its own length.
    auto replaceBody = [&res](const std::string& body) {
      res.body = body;
      // Headers can hold several values for one name, so the old length is erased before the new
      // one is set.
      res.headers.erase("Content-Length");
      res.set_header("Content-Length", std::to_string(body.size()));
    };
    switch (f.kind) {
      case FaultKind::Refuse:  // after the work: the connection goes before a byte of the answer
        ResetConnection(req.local_port, req.remote_port);
        break;
      case FaultKind::Delay:
        // The work is done by now; only the answer is late. A client that gives up and tries again
        // meets the order it already made.
        Sleep(f.delayMs);
        break;
      case FaultKind::Http500:
        res.status = 500;
        res.headers.erase("Content-Type");
        res.set_header("Content-Type", "text/plain");
        replaceBody("sandbox fault: internal server error after the work was done");
        break;
      case FaultKind::Twice: {
        // The whole answer, then the same answer again on the connection, as a server that
        // answered twice would: a client that reads the copy takes it for its next answer.
        std::string body = res.body;
        std::string type = res.get_header_value("Content-Type");
        if (type.empty()) type = "application/json";
        std::string copy = "HTTP/1.1 " + std::to_string(res.status) + " OK\r\nContent-Type: " + type +
                           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        res.body.clear();
        res.headers.erase("Content-Length");
        res.headers.erase("Content-Type");
        // Covers the first copy only. For a 200-byte body the client reads 200 bytes as the
        // answer, and what follows on the connection belongs to no request it sent.
        res.set_header("Content-Length", std::to_string(body.size()));
        // The pause lets the client finish the first answer and put the connection back for reuse
        // before the second arrives; an armed delay of 0 means 100 ms.
        const int wait = f.delayMs > 0 ? f.delayMs : 100;
        // A provider writes straight to the connection, which is how more bytes than the declared
        // length can follow. The first call writes everything, so it is not called again.
        res.set_content_provider(body.size(), type.c_str(),
                                 [this, body, copy, wait](size_t, size_t, httplib::DataSink& sink) {
                                   sink.write(body.data(), body.size());
                                   Sleep(wait);
                                   sink.write(copy.data(), copy.size());
                                   return true;
                                 });
        break;
      }
      case FaultKind::Malformed:
        res.status = 200;
        // Looks like JSON but has unquoted names and an unclosed bracket, so a parser must fail
        // although HTTP reports success.
        replaceBody("{code: 0, data: [not, json}");
        break;
      case FaultKind::Truncated:
        // The length is set to the shortened body, so the transfer itself looks complete and the
        // damage shows only when the JSON is parsed. Reset below, in contrast, promises more bytes
        // than it sends.
        replaceBody(res.body.substr(0, res.body.size() / 2));
        break;
      case FaultKind::Reset: {
        std::string body = res.body;
        std::string type = res.get_header_value("Content-Type");
        res.body.clear();
        res.headers.erase("Content-Length");
        res.headers.erase("Content-Type");
        // Promises the full length: for 101 bytes the client is told 101, receives 50, and then
        // loses the connection.
        res.set_header("Content-Length", std::to_string(body.size()));
        // Copied out because the provider runs later and needs just the two ports to find the
        // socket.
        const int local = req.local_port, remote = req.remote_port;
        res.set_content_provider(
            body.size(), type.empty() ? "application/octet-stream" : type.c_str(),
            [this, body, local, remote](size_t, size_t, httplib::DataSink& sink) {
              sink.write(body.data(), body.size() / 2);
              Sleep(30);  // let the first half reach the client before the reset
              ResetConnection(local, remote);
              // Tells the library that the answer was broken off, so it does not try to send the
              // rest.
              return false;
            });
        break;
      }
      default:
        break;
    }
  });

  // Runs for statuses of 400 and above and gives an answer without a body the shape its caller
  // expects: payment centre JSON, backend JSON or an HTML page.
  s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
    // Handlers that set an error status with their own text, and the Http500 fault, must keep it.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string message = res.status == 413 ? "the request body is too large" : "no such address";
    // The longer prefix is tested first, since "/api/v1/" also begins with "/api/".
    if (StartsWith(req.path, kPayCenterPrefix)) {
      SendJson(res, PayCenterError(res.status == 413 ? kTooLarge : kNotFound, message), res.status);
    } else if (StartsWith(req.path, kBackendPrefix)) {
      SendJson(res, BackendEnvelope(kCommonError, message), res.status);
    } else {
      res.set_content(CheckoutPages::Problem("Not found", message), "text/html; charset=utf-8");
    }
    return httplib::Server::HandlerResponse::Handled;
  }));

  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    Log("sandbox: " + req.method + " " + req.path + " " + std::to_string(res.status));
  });

  auto payc = [this](const httplib::Request& req, httplib::Response& res) { PayCenter(req, res); };
  auto backend = [this](const httplib::Request& req, httplib::Response& res) { Backend(req, res); };
  // These must come before the /api/ pair, whose pattern matches /api/v1/ addresses too and would
  // send them to the backend.
  s.Get(R"(/api/v1/(.+))", payc);
  s.Post(R"(/api/v1/(.+))", payc);
  s.Get(R"(/api/(.+))", backend);
  s.Post(R"(/api/(.+))", backend);
  // The pattern limits order numbers to letters, digits and underscores, so they can be put into
  // links and redirects without escaping.
  s.Get(R"(/checkout/(paypal|cashapp|verify)/([A-Za-z0-9_]{1,64}))",
        [this](const httplib::Request& req, httplib::Response& res) { CheckoutPage(req, res); });
  s.Post(R"(/checkout/([A-Za-z0-9_]{1,64})/(pay|cancel))",
         [this](const httplib::Request& req, httplib::Response& res) { CheckoutAction(req, res); });
  // No clash with the checkout page route: "return" and "cancel" are not among its brands.
  s.Get(R"(/checkout/(return|cancel)/([A-Za-z0-9_]{1,64}))",
        [this](const httplib::Request& req, httplib::Response& res) { EndPage(req, res); });
  s.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(CheckoutPages::Front(TestCards::All()), "text/html; charset=utf-8");
  });
  // Without this option the control addresses do not exist and end in the error handler like an
  // unknown one.
  if (options_.testControl) {
    auto control = [this](const httplib::Request& req, httplib::Response& res) { Control(req, res); };
    s.Get(R"(/sandbox/(.+))", control);
    s.Post(R"(/sandbox/(.+))", control);
  }
}

// ---- the payment centre ------------------------------------------------------------------

namespace {

// The `data` of a launch answer, made from the stored order so that a repeated launch gets the
// same order number and page address. Wallet channels stop after `monitor`; cards also carry form
// fields, a request id and helpers.
json LaunchData(const Order& o, const std::string& root, const std::string& appSecret, bool badHelpers,
                const std::string& declineReason) {
  json data;
  data["step"] = o.step;
  data["order_no"] = o.order_no;
  data["app_order_id"] = o.launched_for;
  // Only these two steps lead to a page. Other steps get an empty address and an empty list of end
  // addresses.
  const bool page = o.step == "webview" || o.step == "browser";
  std::string url;
  if (page) {
    // The token in `t` is what CheckoutPage compares with the order; without it the page answers
    // 404.
    url = root + "/checkout/" + BrandOf(o.channel) + "/" + o.order_no + "?t=" + o.page_token;
    // Carried along from page to page, so that the pages know they are shown in a browser and not
    // in the game's web view.
    if (o.step == "browser") url += "&b=1";
  }
  data["url"] = url;
  data["status"] = o.status;
  data["monitor"] = json{{"sub_string", page ? EndFragments(o.order_no) : std::vector<std::string>{}}};
  if (o.channel != "credit_card") return data;

  json fields = json::array();
  // A declined card asks for another one. The reason comes from the present request and not from
  // the order, so a relaunch with a good card on an order that failed earlier has none and falls
  // back to "Card declined".
  if (o.step == "wait_form") {
    fields.push_back(json{{"key", "card_number"},
                          {"type", "text"},
                          {"title", declineReason.empty() ? "Card declined" : declineReason},
                          {"placeholder", "Try another card"}});
  }
  data["fields"] = fields;
  data["request_id"] = WireCodec::RandomText(24);
  json helpers = json::array();
  // The helper belongs to the verification page in the web view, so the browser step gets an empty
  // list.
  if (o.step == "webview") {
    auto sealed = badHelpers ? WireCodec::SealHelperBadly(kVerifyHelper, appSecret)
                             : WireCodec::SealHelper(kVerifyHelper, appSecret);
    // When sealing fails the list stays empty and the launch still succeeds. `sub_string` names
    // the page the script is meant for.
    if (sealed) helpers.push_back(json{{"sub_string", "/checkout/verify/" + o.order_no}, {"content", *sealed}});
  }
  data["helpers"] = helpers;
  return data;
}

// The answer to an order query. Amounts are texts with two decimals, the net amount equals the
// amount because the fee is zero, and `pay_at` is empty until the order is paid.
json QueryData(const Order& o) {
  json data;
  data["request_id"] = WireCodec::RandomText(24);
  data["order_no"] = o.order_no;
  data["app_order_id"] = o.launched_for;
  data["currency"] = o.currency;
  data["amount"] = MoneyText(o.amount);
  data["fee"] = "0.00";
  data["net_amount"] = MoneyText(o.amount);
  data["status"] = o.status;
  data["created_at"] = TimeText(o.created_at);
  data["pay_at"] = TimeText(o.paid_at);
  return data;
}

// Card fields: checked as a card processor would before it looks at the number's meaning.
std::string CardProblem(const Incoming& in) {
  // This loop must come first: the lines below dereference Param for these keys without testing
  // again.
  for (const char* key : {"card_number", "cvc", "year", "month", "first_name", "last_name", "email", "country"})
    if (!Param(in, key) || Param(in, key)->empty()) return std::string("missing parameter: ") + key;
  const std::string number = *Param(in, "card_number");
  for (char c : number)
    if (c < '0' || c > '9') return "card_number must be digits only";
  // A mistyped number is refused as a bad request here, so the test card table sees only numbers
  // with a correct check digit.
  if (!TestCards::LuhnValid(number)) return "card_number is not a valid card number";
  const std::string cvc = *Param(in, "cvc");
  if (cvc.size() < 3 || cvc.size() > 4 || !IsInteger(cvc)) return "cvc must be 3 or 4 digits";
  long long month = 0, year = 0;
  if (!IsInteger(*Param(in, "month"), &month) || month < 1 || month > 12) return "month must be 01 to 12";
  if (Param(in, "year")->size() != 4 || !IsInteger(*Param(in, "year"), &year)) return "year must be 4 digits";
  for (const char* key : {"first_name", "last_name", "country"})
    if (!IsPlainText(*Param(in, key), 64)) return std::string(key) + " is not valid";
  const std::string email = *Param(in, "email");
  // Only the presence of an @ is tested; this is no full check of the address.
  if (!IsPlainText(email, 254) || email.find('@') == std::string::npos) return "email is not valid";
  return "";
}

// Expects fields that CardProblem has accepted, since it reads month and year without testing
// them.
bool CardExpired(const Incoming& in) {
  long long month = std::strtoll(Param(in, "month")->c_str(), nullptr, 10);
  long long year = std::strtoll(Param(in, "year")->c_str(), nullptr, 10);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  const long long current = (tm.tm_year + 1900) * 12LL + tm.tm_mon;  // months since year 0
  // A card is good through the whole of its month. For 12/2025 the left side is 2025 * 12 + 11 =
  // 24311: in December 2025 the current value is also 24311 and the card passes, in January 2026
  // it is 24312 and the card has expired.
  return year * 12 + (month - 1) < current;
}

}  // namespace

// Checks run from the outside in: readable request, required parameters, key and signature, then
// the values, and only then the store. Refusals carry their code in the body and go out with HTTP
// 200, except when the order cannot be stored.
void SandboxServer::PayCenter(const httplib::Request& req, httplib::Response& res) {
  const std::string api = req.matches[1];
  // This fault changes how the answer is built and not its bytes afterwards, so it is read here
  // and handed on to LaunchData.
  const bool badSignature = tlFault && tlFault->kind == FaultKind::BadSignature;
  Incoming in;
  ReadPlain(req, in);
  if (!in.problem.empty()) return SendJson(res, PayCenterError(kBadRequest, in.problem));

  // The four parameters that queries and launches share. Code below dereferences them without
  // testing again.
  for (const char* key : {"nonce", "app_key", "app_user_id", "timestamp"})
    if (!Param(in, key)) return SendJson(res, PayCenterError(kBadRequest, std::string("missing parameter: ") + key));
  if (!in.signature || in.signature->empty())
    return SendJson(res, PayCenterError(kUnauthorized, "missing parameter: signature"));
  const std::string nonce = *Param(in, "nonce");
  bool nonceOk = nonce.size() == 16;
  for (char c : nonce) nonceOk = nonceOk && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  if (!nonceOk) return SendJson(res, PayCenterError(kBadRequest, "nonce must be 16 characters of a-z and 0-9"));
  if (!SameText(*Param(in, "app_key"), secrets_.appKey))
    return SendJson(res, PayCenterError(kUnauthorized, "unknown app_key"));
  // The signature covers every parameter except itself, so an extra, missing or altered one makes
  // it fail. Nothing below this line acts on unsigned values.
  if (!SameText(*in.signature, WireCodec::PayCenterSignature(in.params, secrets_.appSecret)))
    return SendJson(res, PayCenterError(kUnauthorized, "signature does not match"));
  // Needed as a number, because it is compared with the owner stored in the order.
  long long userId = 0;
  if (!IsInteger(*Param(in, "app_user_id"), &userId) || userId <= 0)
    return SendJson(res, PayCenterError(kBadRequest, "app_user_id must be a positive integer"));
  if (!IsInteger(*Param(in, "timestamp")))
    return SendJson(res, PayCenterError(kBadRequest, "timestamp must be an integer"));

  if (api == "client/orders/query") {
    auto orderNo = Param(in, "order_no");
    // An order whose number the client never heard (its launch's answer was lost) is asked
    // after by the client's own order id instead.
    auto appOrderId = Param(in, "app_order_id");
    // Runs before the lookup, so that the answer shows an overdue order as expired and not as
    // still open.
    ExpireUnpaid();
    // The order number wins when both are sent. The lookup by the client's id works in the full
    // profile alone, as only there does a launch store that id under its unique key.
    if ((!orderNo || orderNo->empty()) && appOrderId && IsPlainText(*appOrderId, 128) &&
        options_.profile == SandboxProfile::Full) {
      auto byId = store_.FindByAppOrderId(*appOrderId);
      if (!byId || byId->kind != "paycenter" || byId->user_id != userId)
        return SendJson(res, PayCenterError(kNotFound, "unknown order: " + Clip(*appOrderId)));
      return SendJson(res, PayCenterOk(QueryData(*byId)));
    }
    if (!orderNo || orderNo->empty()) return SendJson(res, PayCenterError(kBadRequest, "missing parameter: order_no"));
    // A number of the wrong form is not looked up and reads as unknown, like one that does not
    // exist.
    auto order = IsOrderNo(*orderNo) ? store_.Find(*orderNo) : std::nullopt;
    // Someone else's order reads as unknown.
    if (!order || order->kind != "paycenter" || order->user_id != userId)
      return SendJson(res, PayCenterError(kNotFound, "unknown order: " + Clip(*orderNo)));
    if (auto payStatus = Param(in, "pay_status")) {
      if (!IsInteger(*payStatus)) return SendJson(res, PayCenterError(kBadRequest, "pay_status must be an integer"));
      // The client's own view of the payment is written to the order's history and has no effect
      // on the status returned.
      store_.Note(order->order_no, "queried with pay_status " + *payStatus);
    }
    return SendJson(res, PayCenterOk(QueryData(*order)));
  }

  // Stays empty for an address the sandbox does not play, and the test below then answers with
  // kNotSupported.
  std::string channel;
  if (api == "payments/paypal") channel = "paypal";
  if (api == "payments/citcon_cashapp") channel = "cash_app";
  if (api == "payments/credit_card") channel = "credit_card";
  if (channel.empty()) return SendJson(res, PayCenterError(kNotSupported, "not supported by the sandbox: " + Clip(api)));

  for (const char* key : {"app_order_id", "amount", "currency"})
    if (!Param(in, key)) return SendJson(res, PayCenterError(kBadRequest, std::string("missing parameter: ") + key));
  const std::string appOrderId = *Param(in, "app_order_id");
  if (!IsPlainText(appOrderId, 128)) return SendJson(res, PayCenterError(kBadRequest, "app_order_id is not valid"));
  double amount = 0;
  if (!IsAmount(*Param(in, "amount"), amount))
    return SendJson(res, PayCenterError(kBadRequest, "amount must be a number above 0"));
  const std::string currency = *Param(in, "currency");
  // Exactly three letters A to Z: "USD" passes, "usd" and "US" do not.
  bool currencyOk = currency.size() == 3;
  for (char c : currency) currencyOk = currencyOk && c >= 'A' && c <= 'Z';
  if (!currencyOk) return SendJson(res, PayCenterError(kBadRequest, "currency must be three capital letters"));

  std::string declineReason;
  // This value matters for cards only; the other channels do not read it.
  CardOutcome outcome = CardOutcome::Declined;
  if (channel == "credit_card") {
    std::string problem = CardProblem(in);
    if (!problem.empty()) return SendJson(res, PayCenterError(kBadRequest, problem));
    outcome = TestCards::OutcomeOf(*Param(in, "card_number"));
    // Expiry wins over what the card number stands for, so a test card that would pay is declined
    // once its date is in the past.
    if (CardExpired(in)) {
      outcome = CardOutcome::Declined;
      declineReason = "Card expired";
    } else if (outcome == CardOutcome::Declined) {
      declineReason = "Card declined";
    }
  }

  // New and repeated launches are answered through this one path, so a retry cannot get a
  // differently shaped answer.
  auto answerFor = [&](const Order& o) {
    SendJson(res, PayCenterOk(LaunchData(o, root(), secrets_.appSecret, badSignature, declineReason)));
  };
  // A reused id counts as the same launch only if channel, user, currency and amount agree, the
  // amount within half a cent. Card details are not compared, so another card with the same id
  // gets the existing order back.
  auto sameOrder = [&](const Order& o) {
    return o.kind == "paycenter" && o.channel == channel && o.user_id == userId && o.currency == currency &&
           std::fabs(o.amount - amount) < 0.005;
  };
  // In the parts profile every launch makes an order of its own, even when the id repeats.
  const bool merges = options_.profile == SandboxProfile::Full;
  // A launch sent again (a retry after a lost answer) gets the order it made the first time.
  if (merges)
    if (auto existing = store_.FindByAppOrderId(appOrderId)) {
      if (!sameOrder(*existing))
        return SendJson(res, PayCenterError(kConflict, "app_order_id is already used by another order"));
      // Returns the order as it is now: if it has been paid in the meantime, the answer carries
      // its current status.
      return answerFor(*existing);
    }

  Order o;
  o.order_no = OrderNoFor("sbx");
  if (merges) o.app_order_id = appOrderId;  // unique: a second launch finds it
  // Kept in both profiles and reported to the client as `app_order_id`, whereas the unique field
  // above is filled in one of them.
  o.launched_for = appOrderId;
  o.kind = "paycenter";
  o.channel = channel;
  o.user_id = userId;
  // An amount that matches no pack is still accepted; the order then simply has no pack id set
  // here.
  if (const Pack* p = PackByAmount(amount)) o.charge_id = p->id;
  o.amount = amount;
  o.currency = currency;
  o.page_token = WireCodec::RandomText(32, true);
  o.created_at = o.updated_at = OrderStore::NowMs();
  // The step for PayPal and Cash App. For cards the outcome of the test card replaces it just
  // below.
  o.step = "webview";
  if (channel == "credit_card") {
    o.step = TestCards::StepOf(outcome);
    if (outcome == CardOutcome::PaidAtOnce) {
      o.status = kPaySuccess;
      // A card that pays at once has no checkout page to mark it paid, so the time of payment is
      // set here, equal to the time of creation.
      o.paid_at = o.created_at;
    } else if (outcome == CardOutcome::Declined) {
      o.status = kPayFailed;
    }
  }
  // The lookup above and this insert are separate steps, so two equal launches can both find
  // nothing. The store's answer decides which of them made the order.
  switch (store_.Add(o)) {
    case OrderStore::Insert::Added:
      return answerFor(o);
    case OrderStore::Insert::DuplicateAppOrder:
      // Two copies of one launch arrived at once; the other one made the order.
      if (auto existing = store_.FindByAppOrderId(appOrderId); existing && sameOrder(*existing))
        return answerFor(*existing);
      // Reached when the order that took the id differs from this launch, or can no longer be
      // found.
      return SendJson(res, PayCenterError(kConflict, "app_order_id is already used by another order"));
    case OrderStore::Insert::Failed:
      break;
  }
  // One of the few failures that also shows in the HTTP status, since the fault lies with the
  // server and not with the request.
  SendJson(res, PayCenterError(500, "the order could not be stored"), 500);
}

// ---- the backend -------------------------------------------------------------------------

void SandboxServer::Backend(const httplib::Request& req, httplib::Response& res) {
  // Handles a plain request or one sealed in an envelope, and both end in the same `Incoming`. A
  // sealed request is checked twice: the envelope's signature before it is opened, then the inner
  // request's own signature with the plain ones.
  const std::string api = req.matches[1];
  Incoming in;
  std::string sealedTimestamp;
  if (IsJson(req)) {
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      in.problem = "the body is not a JSON object";
    } else if (j.contains("encrypted")) {
      // The sealed body: its own signature first, then the inner request with its signature.
      in.sealed = true;
      // Missing members become null and then fail the type tests below, so no separate check for
      // their presence is needed.
      auto e = j["encrypted"], t = j.contains("timestamp") ? j["timestamp"] : nlohmann::json();
      auto s = j.contains("signature") ? j["signature"] : nlohmann::json();
      if (!e.is_string() || !t.is_number_integer() || !s.is_string()) {
        in.problem = "the sealed body needs encrypted, timestamp and signature";
      } else if (!SameText(s.get<std::string>(),
                           WireCodec::EnvelopeSignature(e.get<std::string>(), t.dump(), secrets_.authKey))) {
        // Sent without compression, because the wish for it is a parameter inside the body that
        // has not been opened yet.
        return SendJson(res, BackendEnvelope(kSignError, "signature of the sealed body does not match"));
      } else {
        std::string why;
        // Reached only when the envelope's signature matched, so a body altered on the way is not
        // decrypted at all.
        auto inner = WireCodec::OpenSealedBody(e.get<std::string>(), secrets_.messageEncryptKey, why);
        auto ij = inner ? nlohmann::json::parse(*inner, nullptr, false) : nlohmann::json();
        if (!inner) {
          in.problem = why;
        } else if (ij.is_discarded() || !ij.is_object()) {
          in.problem = "the sealed body holds no JSON object";
        } else {
          // The same text the envelope's signature covered, kept for the comparison with the inner
          // timestamp.
          sealedTimestamp = t.dump();
          ReadJsonObject(ij, in);
        }
      }
    } else {
      ReadJsonObject(j, in);
    }
  } else {
    ReadPlain(req, in);
  }
  // Read before the problem is reported, so that errors too come back in the form the client asked
  // for.
  const bool zip = Param(in, "gz_compress").value_or("") == "1";
  auto reply = [&](const json& body) {
    if (zip) {
      // The compressed answer is text and no longer JSON, hence the different content type.
      res.set_content(WireCodec::ZipAnswer(body.dump()), "text/plain");
    } else {
      SendJson(res, body);
    }
  };
  if (!in.problem.empty()) return reply(BackendEnvelope(kCommonError, in.problem));

  if (!in.signature || in.signature->empty()) return reply(BackendEnvelope(kSignError, "missing parameter: signature"));
  // The method is passed in because the signature text for GET differs from the one for other
  // methods.
  if (!SameText(*in.signature, WireCodec::BackendSignature(in.params, req.method == "GET", secrets_.authKey)))
    return reply(BackendEnvelope(kSignError, "signature does not match"));
  auto timestamp = Param(in, "timestamp");
  if (!timestamp) return reply(BackendEnvelope(kCommonError, "missing parameter: timestamp"));
  if (!IsInteger(*timestamp)) return reply(BackendEnvelope(kCommonError, "timestamp must be an integer"));
  // Ties the two layers together: an inner request placed in an envelope of another time is
  // refused even if both signatures match. The comparison is between texts, so "0100" and 100
  // would differ.
  if (in.sealed && *timestamp != sealedTimestamp)
    return reply(BackendEnvelope(kSignError, "the sealed body's timestamp differs from the request's"));
  for (const char* header : {"UnityVer", "AppVer", "AppPlatform"})
    if (req.get_header_value(header).empty())
      return reply(BackendEnvelope(kCommonError, std::string("missing header: ") + header));
  // Counts sealed requests that passed every check above, not those that merely could be opened.
  if (in.sealed) ++sealedOpened_;

  if (api == "charge/create/") {
    auto name = Param(in, "name");
    auto chargeId = Param(in, "charge_id");
    if (!name) return reply(BackendEnvelope(kCommonError, "missing parameter: name"));
    if (!chargeId) return reply(BackendEnvelope(kCommonError, "missing parameter: charge_id"));
    if (*name != "paypal" && *name != "cash_app")
      return reply(BackendEnvelope(kCommonError, "channel not supported by the sandbox: " + Clip(*name)));
    long long id = 0;
    // Text that is no integer ends as "unknown pack", just like an id that is not on the list.
    const Pack* pack = IsInteger(*chargeId, &id) ? PackById(static_cast<int>(id)) : nullptr;
    if (!pack) return reply(BackendEnvelope(kCommonError, "unknown pack: " + Clip(*chargeId)));
    Order o;
    o.order_no = OrderNoFor(*name + "_");
    o.kind = "backend";
    o.channel = *name;
    o.charge_id = pack->id;
    // The price comes from the pack list; the client names the pack and has no say in the amount.
    o.amount = pack->amount;
    o.step = "webview";
    o.page_token = WireCodec::RandomText(32, true);
    o.created_at = o.updated_at = OrderStore::NowMs();
    // These orders carry no client order id, so there is no earlier order to fall back on and
    // every result but Added is a failure.
    if (store_.Add(o) != OrderStore::Insert::Added)
      return reply(BackendEnvelope(kCommonError, "the order could not be stored"));
    json body = BackendEnvelope(kSucc, "");
    body["data"] = json{{"step", o.step},
                        {"charge_id", o.charge_id},
                        {"order_id", o.order_no},
                        {"url", root() + "/checkout/" + BrandOf(o.channel) + "/" + o.order_no + "?t=" + o.page_token},
                        {"monitor", json{{"sub_string", EndFragments(o.order_no)}}}};
    return reply(body);
  }

  if (api == "charge/webview/commit") {
    auto orderId = Param(in, "order_id");
    if (!orderId || orderId->empty()) return reply(BackendEnvelope(kCommonError, "missing parameter: order_id"));
    // Must come before the lookup, or an overdue order would be reported as still open.
    ExpireUnpaid();
    auto order = IsOrderNo(*orderId) ? store_.Find(*orderId) : std::nullopt;
    // Payment centre orders share the store but read as unknown here.
    if (!order || order->kind != "backend")
      return reply(BackendEnvelope(kCommonError, "unknown order: " + Clip(*orderId)));
    // Notes the commit whether or not the order is paid. `order` was read earlier, so the values
    // below are those from before the note.
    store_.Note(order->order_no, "committed from the web checkout", /*setCommitted=*/true);
    const Pack* pack = PackById(order->charge_id);
    // Decides `step` and `error` together. An unpaid order still gets kSucc, so the client must
    // look at the step or the status to learn whether the purchase went through.
    const bool paid = order->status == kPaySuccess;
    json body = BackendEnvelope(kSucc, "");
    body["data"] = json{{"step", paid ? "complete" : "webview"},
                        {"charge_id", order->charge_id},
                        {"status", order->status},
                        {"order_id", order->order_no},
                        {"balance", json{{"money", 0.0}, {"chips", 0}, {"bonus", 0.0}}},
                        {"user_id", order->user_id},
                        {"id", order->charge_id},
                        {"error", paid ? "" : "the order is not paid"},
                        {"error_handle", 0},
                        {"charge_amount", json{{"money", order->amount}, {"chips", pack ? pack->coins : 0}, {"bonus", 0.0}}},
                        {"channel", order->channel},
                        {"net_amount", MoneyText(order->amount)},
                        {"adjust", json{{"amount", 0.0}, {"is_push", 0}}}};
    return reply(body);
  }

  reply(BackendEnvelope(kCommonError, "not supported by the sandbox: " + Clip(api)));
}

// ---- checkout pages ------------------------------------------------------------------------

namespace {
void SendPage(httplib::Response& res, const std::string& html, int status = 200) {
  res.status = status;
  // A checkout page is never served from a cache: its state changes with every press.
  res.set_header("Cache-Control", "no-store");
  // The game's web page (same origin) shows them in a frame; no other site may.
  res.set_header("X-Frame-Options", "SAMEORIGIN");
  // The modern counterpart of the header above; browsers that know it follow it and ignore the
  // older one.
  res.set_header("Content-Security-Policy", "frame-ancestors 'self'");
  // The page address carries the order's token in `t`; without this, a link followed from the page
  // could pass it on in the Referer header.
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_content(html, "text/html; charset=utf-8");
}
}  // namespace

void SandboxServer::CheckoutPage(const httplib::Request& req, httplib::Response& res) {
  const std::string brand = req.matches[1];
  const std::string orderNo = req.matches[2];
  ExpireUnpaid();
  auto order = store_.Find(orderNo);
  // An unknown order, a wrong brand and a wrong token give the same answer, so it does not reveal
  // which order numbers exist.
  if (!order || BrandOf(order->channel) != brand || !SameText(req.get_param_value("t"), order->page_token))
    return SendPage(res, CheckoutPages::Problem("This checkout link is not valid", "Start the purchase again in the game."),
                    404);
  // Opening the page moves a new order to paying. The mask lets this happen from kCreat only, so a
  // reload, or a payment made in another window meanwhile, is not set back. The local copy is then
  // brought in line for the view.
  if (order->status == kCreat && store_.Transition(orderNo, OrderStore::Mask({kCreat}), kPaying, "checkout page opened"))
    order->status = kPaying;
  CheckoutView v;
  v.brand = brand;
  v.orderNo = orderNo;
  // The page needs the token for its buttons, since CheckoutAction asks for it again.
  v.token = order->page_token;
  v.pack = PackLabel(order->amount);
  v.price = PriceText(order->amount, order->currency);
  v.status = order->status;
  v.inBrowser = req.get_param_value("b") == "1";
  SendPage(res, CheckoutPages::Checkout(v));
}

// Handles the Pay and Cancel buttons. The move itself is left to Transition, which names the
// statuses it may start from, so of two presses at once only one can change the order.
void SandboxServer::CheckoutAction(const httplib::Request& req, httplib::Response& res) {
  const std::string orderNo = req.matches[1];
  const std::string action = req.matches[2];
  ExpireUnpaid();
  auto order = store_.Find(orderNo);
  if (!order || !SameText(req.get_param_value("t"), order->page_token))
    return SendPage(res, CheckoutPages::Problem("This checkout link is not valid", "Start the purchase again in the game."),
                    403);
  // Orders that are paid, cancelled, failed or expired are not in this mask and cannot be moved
  // from here.
  const unsigned open = OrderStore::Mask({kCreat, kPaying});
  const std::string browser = req.get_param_value("b") == "1" ? "?b=1" : "";
  if (action == "pay") {
    // A second press on Pay finds the order already paid and gets the same redirect instead of an
    // error. Status 303 makes the browser fetch the end page with GET, so reloading it does not
    // send the payment again.
    if (store_.Transition(orderNo, open, kPaySuccess, "paid on the checkout page") || order->status == kPaySuccess)
      return res.set_redirect("/checkout/return/" + orderNo + browser, 303);
    return SendPage(res, CheckoutPages::Problem("This checkout has ended", "The order can no longer be paid."), 409);
  }
  // Cancelling twice ends on the cancel page both times, in the same way as paying twice above.
  if (store_.Transition(orderNo, open, kPayCancel, "cancelled on the checkout page") || order->status == kPayCancel)
    return res.set_redirect("/checkout/cancel/" + orderNo + browser, 303);
  // A paid order stays paid; its end page says so.
  res.set_redirect("/checkout/return/" + orderNo + browser, 303);
}

void SandboxServer::EndPage(const httplib::Request& req, httplib::Response& res) {
  const std::string which = req.matches[1];
  const std::string orderNo = req.matches[2];
  auto order = store_.Find(orderNo);
  if (!order) return SendPage(res, CheckoutPages::Problem("Unknown order", "There is no such order."), 404);
  const bool inBrowser = req.get_param_value("b") == "1";
  // The cancel address of a paid order falls through to the result page, so a paid purchase is not
  // shown as cancelled.
  if (which == "cancel" && order->status != kPaySuccess) return SendPage(res, CheckoutPages::Cancelled(orderNo, inBrowser));
  SendPage(res, CheckoutPages::Return(orderNo, PackLabel(order->amount), PriceText(order->amount, order->currency),
                                      order->status, inBrowser));
}

// ---- expiry ------------------------------------------------------------------------------

void SandboxServer::ExpireUnpaid() {
  // As a real provider does: a checkout nobody paid ends, so its order ends too.
  if (options_.profile != SandboxProfile::Full || options_.orderTtlSeconds <= 0) return;
  // The offset set by the test control moves only this comparison. New orders are still stamped
  // with the real time.
  const int64_t now = OrderStore::NowMs() + clockOffsetMs_;
  // Orders are measured against a cut-off: with 900 seconds to live and a clock at 10,000,000 ms
  // it is 9,100,000 ms. Advancing the clock by 900,000 ms brings an order made just now to that
  // line.
  int moved = store_.ExpireOpenOrders(now - options_.orderTtlSeconds * 1000, "expired unpaid");
  if (moved > 0) Log("sandbox: " + std::to_string(moved) + " unpaid order(s) expired");
}

// ---- test control ------------------------------------------------------------------------

void SandboxServer::Control(const httplib::Request& req, httplib::Response& res) {
  const std::string what = req.matches[1];
  if (what == "faults" && req.method == "POST") {
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("path") || !j["path"].is_string() || !j.contains("kind") ||
        !j["kind"].is_string())
      return SendJson(res, json{{"ok", false}, {"error", "send {\"path\", \"kind\", \"count\", \"delay_ms\"}"}}, 400);
    auto kind = FaultPlan::KindFromName(j["kind"].get<std::string>());
    if (!kind) return SendJson(res, json{{"ok", false}, {"error", "unknown fault kind"}}, 400);
    // A count that is missing or not an integer means one strike. A number out of range is not
    // corrected here but refused by ArmFault.
    int count = j.contains("count") && j["count"].is_number_integer() ? j["count"].get<int>() : 1;
    int delay = j.contains("delay_ms") && j["delay_ms"].is_number_integer() ? j["delay_ms"].get<int>() : 0;
    // The fault strikes before the work unless `after` is exactly true.
    bool after = j.contains("after") && j["after"].is_boolean() && j["after"].get<bool>();
    std::string error;
    if (!ArmFault(j["path"].get<std::string>(), *kind, count, delay, error, after))
      return SendJson(res, json{{"ok", false}, {"error", error}}, 400);
    return SendJson(res, json{{"ok", true}});
  }
  if (what == "clock" && req.method == "POST") {
    auto j = nlohmann::json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("advance_ms") || !j["advance_ms"].is_number_integer() ||
        j["advance_ms"].get<int64_t>() < 0)
      return SendJson(res, json{{"ok", false}, {"error", "send {\"advance_ms\": N} with N of 0 or more"}}, 400);
    // The clock moves forward only, as negative values were refused above, and calls are meant to
    // be sent as steps, not as a target time.
    AdvanceClock(j["advance_ms"].get<int64_t>());
    return SendJson(res, json{{"ok", true}});
  }
  if (what == "reset" && req.method == "POST") {
    // Clears the fault plan alone; the orders and the advanced clock stay as they are.
    faults_.Clear();
    return SendJson(res, json{{"ok", true}});
  }
  if (what == "requests" && req.method == "GET") {
    json counts = json::object();
    for (const auto& [path, n] : faults_.Counts()) counts[path] = n;
    return SendJson(res, json{{"counts", counts}});
  }
  if (what == "orders" && req.method == "GET") {
    json list = json::array();
    // Lists the orders as stored, without expiring overdue ones first, so a test sees a status
    // change only after a request that triggers it.
    for (const auto& o : store_.All()) {
      json history = json::array();
      for (const auto& e : store_.History(o.order_no))
        history.push_back(json{{"status", e.status}, {"what", e.what}, {"at", e.at}});
      list.push_back(json{{"order_no", o.order_no},
                          {"app_order_id", o.launched_for},
                          {"kind", o.kind},
                          {"channel", o.channel},
                          {"amount", o.amount},
                          {"status", o.status},
                          {"step", o.step},
                          {"history", history}});
    }
    return SendJson(res, json{{"orders", list}});
  }
  SendJson(res, json{{"ok", false}, {"error", "unknown control request"}}, 404);
}

}  // namespace Korvane::Sandbox
