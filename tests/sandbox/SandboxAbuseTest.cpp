// The sandbox against abusive local clients, over raw loopback sockets: slow senders, too many
// connections, heads beyond their bounds, bodies refused from their head, text that is not
// UTF-8, byte ranges and repeated keys. Time-outs are shortened for the tests; every wait is
// for an answer to arrive, with a generous bound, never for how fast it came.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "sandbox/SandboxFixture.h"

namespace {

using json = nlohmann::json;
using Korvane::Sandbox::WireCodec;
using KorvaneTest::Params;
using KorvaneTest::RunningSandbox;
using KorvaneTest::SandboxKeys;

// A client socket that sends exactly the bytes it is given.
class Raw {
 public:
  explicit Raw(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Raw() { Close(); }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  bool connected() const { return connected_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // False once the server has closed its end.
  bool Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t k = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (k <= 0) return false;
      done += static_cast<size_t>(k);
    }
    return true;
  }
  // Reads what has come, waiting up to `ms` for something; false at the end of the stream.
  bool Pump(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char buf[16384];
    ssize_t k = ::recv(fd_, buf, sizeof buf, 0);
    if (k <= 0) {
      ended_ = true;
      return false;
    }
    got_.append(buf, static_cast<size_t>(k));
    return true;
  }
  // Everything until the server closes the connection, or `ms` pass.
  const std::string& ReadToEnd(int ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ended_ && std::chrono::steady_clock::now() < until) Pump(50);
    return got_;
  }
  // One whole answer (head and Content-Length body), or what came within `ms`.
  std::string ReadAnswer(int ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ended_ && !WholeAnswer() && std::chrono::steady_clock::now() < until) Pump(50);
    return got_;
  }
  bool ended() const { return ended_; }
  const std::string& got() const { return got_; }

 private:
  bool WholeAnswer() const {
    const std::string continued = "HTTP/1.1 100 Continue\r\n\r\n";
    const size_t from = got_.rfind(continued, 0) == 0 ? continued.size() : 0;
    size_t head = got_.find("\r\n\r\n", from);
    if (head == std::string::npos) return false;
    size_t at = got_.find("Content-Length: ", from);
    if (at == std::string::npos || at > head) return true;
    return got_.size() >= head + 4 + std::stoul(got_.substr(at + 16));
  }

  int fd_ = -1;
  bool connected_ = false;
  bool ended_ = false;
  std::string got_;
};

int StatusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
  return std::atoi(answer.substr(9, 3).c_str());
}

std::string BodyOf(const std::string& answer) {
  size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "" : answer.substr(at + 4);
}

json JsonOf(const std::string& answer) {
  json j = json::parse(BodyOf(answer), nullptr, false);
  return j.is_object() ? j : json::object();
}

// The payment centre's error, or 0 and "".
int ErrorCode(const json& j) {
  return j.contains("error") && j["error"].is_object() ? j["error"].value("error_code", 0) : 0;
}
std::string ErrorText(const json& j) {
  return j.contains("error") && j["error"].is_object() ? j["error"].value("error_msg", "") : "";
}

std::string HeaderOf(const std::string& answer, const std::string& name) {
  std::istringstream in(answer.substr(0, answer.find("\r\n\r\n")));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  }
  return "";
}

Params LaunchParams(const std::string& appOrderId, const std::string& amount = "5") {
  Params p = KorvaneTest::PayCenterCommon();
  p.emplace_back("app_order_id", appOrderId);
  p.emplace_back("amount", amount);
  p.emplace_back("callback_url", "http://");
  p.emplace_back("currency", "USD");
  return p;
}

// A form body exactly as given, pairs in order, repeated keys and all.
std::string FormOf(const Params& p) {
  std::string body;
  for (const auto& [k, v] : p) {
    if (!body.empty()) body += '&';
    body += httplib::detail::encode_query_param(k) + "=" + httplib::detail::encode_query_param(v);
  }
  return body;
}

std::string PayCenterForm(Params p) {
  p.emplace_back("signature", WireCodec::PayCenterSignature(p, SandboxKeys::appSecret));
  return FormOf(p);
}

std::string BackendForm(Params p) {
  p.emplace_back("signature", WireCodec::BackendSignature(p, false, SandboxKeys::authKey));
  return FormOf(p);
}

std::string Post(const std::string& path, const std::string& body,
                 const std::string& type = "application/x-www-form-urlencoded", const std::string& extra = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUnityVer: 1\r\nAppVer: 1\r\nAppPlatform: Linux\r\n" +
         "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" +
         body;
}

// The answer to one request on a connection of its own.
std::string Ask(RunningSandbox& s, const std::string& request) {
  Raw c(s.server->port());
  if (!c.connected() || !c.Send(request)) return "";
  return c.ReadAnswer();
}

// Slow senders wait without a worker: with two workers and sixteen connections that send a
// header line every few milliseconds, another client is still answered, and each slow one is
// answered 408 and closed once its time is up, though it never stops sending.
TEST(SandboxAbuse, SlowSendersHoldNoWorkerAndAreCutOffAtTheirTime) {
  RunningSandbox s({.workerThreads = 2, .headTimeoutMs = 300, .bodyTimeoutMs = 300});
  ASSERT_TRUE(s.started) << s.error;
  std::vector<std::unique_ptr<Raw>> slow;
  for (int i = 0; i < 16; ++i) {
    slow.push_back(std::make_unique<Raw>(s.server->port()));
    ASSERT_TRUE(slow.back()->connected());
    // Half dribble their head, half their body.
    ASSERT_TRUE(slow.back()->Send(i % 2 ? "POST /api/charge/create/ HTTP/1.1\r\nContent-Length: 20\r\n"
                                        : "POST /api/charge/create/ HTTP/1.1\r\nContent-Length: 2000\r\n\r\n"));
  }
  // They go on sending until they are answered (or for 5 s), never pausing long enough for a
  // time-out on a single read.
  std::thread dribble([&] {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (bool hanging = true; hanging && std::chrono::steady_clock::now() < until;) {
      hanging = false;
      for (size_t i = 0; i < slow.size(); ++i) {
        Raw& c = *slow[i];
        if (c.ended() || StatusOf(c.got()) != 0) continue;
        hanging = true;
        c.Send(i % 2 ? "X-Slow: 1\r\n" : "a");
        c.Pump(0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  auto answered = s.Client()->Get("/");
  dribble.join();
  ASSERT_TRUE(answered) << "no answer while slow senders hang on";
  EXPECT_EQ(answered->status, 200);
  for (auto& c : slow) {
    const std::string& got = c->ReadToEnd();
    EXPECT_EQ(StatusOf(got), 408) << got.substr(0, 200);
    EXPECT_TRUE(c->ended()) << "the slow connection is closed";
  }
}

// Beyond its bound a client's next connection is refused at once; the ones it has are served.
TEST(SandboxAbuse, ConnectionsBeyondAClientsBoundAreRefused) {
  RunningSandbox s({.maxConnectionsPerClient = 3});
  ASSERT_TRUE(s.started) << s.error;
  std::vector<std::unique_ptr<Raw>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<Raw>(s.server->port()));
  // The first is answered, so all three are in.
  ASSERT_TRUE(held[0]->Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_EQ(StatusOf(held[0]->ReadAnswer()), 200);
  Raw extra(s.server->port());
  const std::string& refused = extra.ReadToEnd();
  EXPECT_EQ(StatusOf(refused), 503) << refused;
  EXPECT_TRUE(extra.ended());
  held.clear();
  // Once they are gone, a new client is served again.
  int status = 0;
  for (int i = 0; i < 100 && status != 200; ++i) {
    status = StatusOf(Ask(s, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(status, 200);
}

// Heads beyond their bounds are refused with 431 from what has come, in the route's envelope,
// and the server answers the next client.
TEST(SandboxAbuse, HeadsBeyondTheirBoundsAreRefused) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  auto lines = [](int n) {
    std::string h;
    for (int i = 0; i < n; ++i) h += "X-Pad-" + std::to_string(i) + ": y\r\n";
    return h;
  };
  struct Case {
    const char* name;
    std::string request;
  };
  const std::vector<Case> cases{
      {"101 header lines", "GET /api/v1/client/orders/query HTTP/1.1\r\n" + lines(101) + "\r\n"},
      {"5,000 header lines", "GET /api/v1/client/orders/query HTTP/1.1\r\n" + lines(5000) + "\r\n"},
      {"one line of 40 KB",
       "GET /api/v1/client/orders/query HTTP/1.1\r\nX-Big: " + std::string(40000, 'b') + "\r\n\r\n"},
      {"many lines, 40 KB in all", "GET /api/v1/client/orders/query HTTP/1.1\r\n" +
                                       [] {
                                         std::string h;
                                         for (int i = 0; i < 50; ++i)
                                           h += "X-Wide-" + std::to_string(i) + ": " + std::string(800, 'w') + "\r\n";
                                         return h;
                                       }() +
                                       "\r\n"},
  };
  for (const auto& c : cases) {
    const std::string answer = Ask(s, c.request);
    EXPECT_EQ(StatusOf(answer), 431) << c.name << ": " << answer.substr(0, 200);
    EXPECT_EQ(ErrorCode(JsonOf(answer)), 431) << c.name << ": " << BodyOf(answer);
    auto next = s.Client()->Get("/");
    ASSERT_TRUE(next) << c.name;
    EXPECT_EQ(next->status, 200) << c.name;
  }
  // Within the bounds, the same kind of head is served.
  EXPECT_EQ(StatusOf(Ask(s, "GET / HTTP/1.1\r\n" + lines(99) + "\r\n")), 200);
}

// A request line the library cannot read (an unknown method, a broken version) is refused with
// 400 in the envelope of the route group its path names, as the front door's own refusals are.
TEST(SandboxAbuse, AnUnreadableRequestLineIsRefusedInItsRoutesEnvelope) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  for (const char* line : {"POZT /api/v1/client/orders/query HTTP/1.1", "GET /api/v1/client/orders/query HTTP/9",
                           "GET /api/charge/create/ HTTP/1.1E"}) {
    const std::string answer = Ask(s, std::string(line) + "\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(StatusOf(answer), 400) << line << ": " << answer.substr(0, 200);
    EXPECT_EQ(HeaderOf(answer, "Content-Type"), "application/json") << line;
    EXPECT_TRUE(json::parse(BodyOf(answer), nullptr, false).is_object()) << line << ": " << BodyOf(answer);
  }
  // Outside the APIs it stays the page that says so.
  const std::string page = Ask(s, "POZT /checkout/x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(StatusOf(page), 400);
  EXPECT_EQ(HeaderOf(page, "Content-Type").rfind("text/html", 0), 0u);
}

// Request counts exist for the control endpoints; without them no path is counted (or kept).
TEST(SandboxAbuse, PathsAreCountedOnlyUnderTestControl) {
  for (bool control : {false, true}) {
    RunningSandbox s({.testControl = control});
    ASSERT_TRUE(s.started) << s.error;
    for (const char* path : {"/a", "/b/c", "/api/v1/nothing"}) ASSERT_TRUE(s.Client()->Get(path)) << path;
    EXPECT_EQ(s.server->faults().Counts().size(), control ? 3u : 0u) << (control ? "with" : "without");
  }
}

// A body is refused from its head: declared beyond the limit (413, before a byte of it is read),
// without a length (411), compressed (415) or with two lengths (400). The answer comes in the
// route's envelope, and the connection is closed after it.
TEST(SandboxAbuse, BodiesAreRefusedFromTheirHead) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  struct Case {
    const char* name;
    std::string head;  // the request line is added; the body's first bytes follow
    int status;
  };
  const std::vector<Case> cases{
      {"a gigabyte declared", "Content-Length: 1073741824\r\n", 413},
      {"a length beyond every number", "Content-Length: 99999999999999999999999999\r\n", 413},
      {"chunked", "Transfer-Encoding: chunked\r\n", 411},
      {"gzip", "Content-Encoding: gzip\r\nContent-Length: 100\r\n", 415},
      {"two lengths", "Content-Length: 10\r\nContent-Length: 100\r\n", 400},
  };
  struct Route {
    const char* path;
    std::function<void(const std::string& body, const std::string& what)> check;
  };
  const std::vector<Route> routes{
      {"/api/v1/payments/paypal",
       [](const std::string& body, const std::string& what) {
         json j = JsonOf("\r\n\r\n" + body);
         EXPECT_EQ(j.value("status", -1), 0) << what << ": " << body;
         EXPECT_NE(ErrorCode(j), 0) << what << ": " << body;
       }},
      {"/api/charge/create/",
       [](const std::string& body, const std::string& what) {
         EXPECT_EQ(JsonOf("\r\n\r\n" + body).value("code", 0), 20001) << what << ": " << body;
       }},
      {"/checkout/sbxnone/pay",
       [](const std::string& body, const std::string& what) {
         EXPECT_NE(body.find("<html"), std::string::npos) << what << ": " << body;
       }},
  };
  for (const auto& r : routes) {
    for (const auto& c : cases) {
      const std::string what = std::string(r.path) + ", " + c.name;
      Raw conn(s.server->port());
      ASSERT_TRUE(conn.Send("POST " + std::string(r.path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.head + "\r\n" +
                            std::string(100, 'x')));
      const std::string& answer = conn.ReadToEnd();
      EXPECT_EQ(StatusOf(answer), c.status) << what << ": " << answer.substr(0, 300);
      EXPECT_EQ(HeaderOf(answer, "Connection"), "close") << what;
      EXPECT_TRUE(conn.ended()) << what;
      r.check(BodyOf(answer), what);
    }
  }
  EXPECT_TRUE(s.server->store().All().empty());
}

// A client that waits for "100 Continue" before its body gets it, then its answer.
TEST(SandboxAbuse, AClientThatWaitsForContinueIsAnswered) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  const std::string body = PayCenterForm(LaunchParams("continued"));
  Raw c(s.server->port());
  ASSERT_TRUE(
      c.Send("POST /api/v1/payments/paypal HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
             "application/x-www-form-urlencoded\r\nExpect: 100-continue\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\n\r\n"));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (c.got().find("\r\n\r\n") == std::string::npos && !c.ended() && std::chrono::steady_clock::now() < until)
    c.Pump(50);
  ASSERT_EQ(c.got().rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << c.got();
  ASSERT_TRUE(c.Send(body));
  const std::string answer = c.ReadAnswer();
  const std::string rest = answer.substr(std::string("HTTP/1.1 100 Continue\r\n\r\n").size());
  EXPECT_EQ(StatusOf(rest), 200) << answer;
  EXPECT_EQ(JsonOf(rest).value("status", -1), 1) << answer;
}

// Text that is not UTF-8 is refused wherever it comes, and never stored, so every later answer
// (and the order list) stays whole; an answer that quotes what it was sent cuts it between
// characters.
TEST(SandboxAbuse, TextThatIsNotUtf8IsRefusedAndNeverStored) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  const std::string bad = "order-\xff\xfe";
  const std::string split = std::string(63, 'a') + "\xc3\xa9" + "-and-more";  // the 64th byte halves the e
  auto query = [](const std::string& appOrderId) {
    Params p = KorvaneTest::PayCenterCommon();
    p.emplace_back("app_order_id", appOrderId);
    return Post("/api/v1/client/orders/query", PayCenterForm(p));
  };
  struct Case {
    const char* name;
    std::string request;
    bool backend;
    int code;          // error_code (payment centre) or code (backend)
    const char* text;  // in the message
  };
  const std::vector<Case> cases{
      {"a launch's app_order_id", Post("/api/v1/payments/paypal", PayCenterForm(LaunchParams(bad))), false, 400,
       "UTF-8"},
      {"a card holder's name", Post("/api/v1/payments/paypal", PayCenterForm([&] {
                                      Params p = LaunchParams("card-holder");
                                      p.emplace_back("first_name", "Ad\xe9");
                                      return p;
                                    }())),
       false, 400, "UTF-8"},
      {"a query's app_order_id", query(bad), false, 400, "UTF-8"},
      {"an answer quoting a long id", query(split), false, 404, "unknown order"},
      {"a backend channel name",
       Post("/api/charge/create/", BackendForm({{"name", "paypal\xff"}, {"charge_id", "1"}, {"timestamp", "1"}})), true,
       20001, "UTF-8"},
      {"a backend key",
       Post("/api/charge/create/", BackendForm({{"na\xffme", "paypal"}, {"charge_id", "1"}, {"timestamp", "1"}})), true,
       20001, "UTF-8"},
  };
  for (const auto& c : cases) {
    const std::string answer = Ask(s, c.request);
    EXPECT_EQ(StatusOf(answer), 200) << c.name << ": " << answer.substr(0, 300);
    json j = JsonOf(answer);
    const std::string message = c.backend ? j.value("message", "") : ErrorText(j);
    EXPECT_EQ(c.backend ? j.value("code", 0) : ErrorCode(j), c.code) << c.name << ": " << answer.substr(0, 300);
    EXPECT_NE(message.find(c.text), std::string::npos) << c.name << ": " << message;
  }
  EXPECT_TRUE(s.server->store().All().empty()) << "nothing was stored";
  auto orders = s.Client()->Get("/sandbox/orders");
  ASSERT_TRUE(orders);
  EXPECT_EQ(orders->status, 200);
}

// An order an older sandbox stored with bytes that are not UTF-8 is still answered, its bad
// bytes shown as U+FFFD, and so is the order list.
TEST(SandboxAbuse, AnOrderKeptWithBadBytesIsStillAnswered) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  Korvane::Sandbox::Order o;
  o.order_no = "sbxkeptbadly";
  o.app_order_id = o.launched_for = "old-\xff";
  o.kind = "paycenter";
  o.channel = "paypal";
  o.user_id = 12345;
  o.amount = 5;
  o.page_token = "t";
  ASSERT_EQ(s.server->store().Add(o), Korvane::Sandbox::OrderStore::Insert::Added);
  Params p = KorvaneTest::PayCenterCommon();
  p.emplace_back("order_no", "sbxkeptbadly");
  json q = JsonOf(Ask(s, Post("/api/v1/client/orders/query", PayCenterForm(p))));
  EXPECT_EQ(q.value("status", -1), 1) << q.dump();
  EXPECT_EQ(q["data"].value("app_order_id", ""), "old-\xef\xbf\xbd") << q.dump();
  const std::string list = Ask(s, "GET /sandbox/orders HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(StatusOf(list), 200) << list.substr(0, 300);
  EXPECT_EQ(JsonOf(list)["orders"].size(), 1u) << list.substr(0, 300);
}

// Byte ranges are not served: a Range header, of one range, of 1,500 or malformed, gets the whole
// answer, as if it were not there.
TEST(SandboxAbuse, RangesAreIgnored) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  const std::string launch = Ask(s, Post("/api/v1/payments/paypal", PayCenterForm(LaunchParams("ranged"))));
  const json launched = JsonOf(launch);
  const std::string url = launched.contains("data") ? launched["data"].value("url", "") : "";
  ASSERT_FALSE(url.empty()) << launch;
  const std::string page = url.substr(url.find("/checkout/"));
  // 1,500 ranges of the whole body each: a few KB asked, once a few MB answered.
  std::string many = "bytes=0-";
  for (int i = 1; i < 1500; ++i) many += ",0-";
  Params query = KorvaneTest::PayCenterCommon();
  query.emplace_back("app_order_id", "ranged");
  const std::string queryText = PayCenterForm(query);
  for (const std::string& range : {std::string("bytes=0-9"), many, std::string("bytes=oops")}) {
    struct Case {
      const char* name;
      std::string request;
    };
    const std::vector<Case> cases{
        {"the front page", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + range + "\r\n\r\n"},
        {"a checkout page", "GET " + page + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + range + "\r\n\r\n"},
        {"an order query", "GET /api/v1/client/orders/query?" + queryText +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + range + "\r\n\r\n"},
    };
    for (const auto& c : cases) {
      const std::string answer = Ask(s, c.request);
      const std::string what = std::string(c.name) + " with " + range.substr(0, 20);
      EXPECT_EQ(StatusOf(answer), 200) << what << ": " << answer.substr(0, 300);
      EXPECT_EQ(HeaderOf(answer, "Content-Range"), "") << what;
      EXPECT_EQ(HeaderOf(answer, "Content-Type").find("multipart"), std::string::npos) << what;
      EXPECT_LT(answer.size(), 64u * 1024) << what;
      if (std::string(c.name) == "an order query") {
        EXPECT_EQ(JsonOf(answer).value("status", -1), 1) << what << ": " << answer.substr(0, 300);
      } else {
        EXPECT_NE(BodyOf(answer).find("</html>"), std::string::npos) << what;
      }
    }
  }
}

// A key sent twice is refused, signed or not, in every wire form, on both APIs; before, the
// last value counted, so "amount=5&amount=500" signed as sent made a $500 order.
TEST(SandboxAbuse, ARepeatedKeyIsRefused) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  Params twice = LaunchParams("twice-1");
  twice.emplace_back("amount", "500");
  Params once = LaunchParams("twice-2");
  auto signedJson = [](Params p, bool backend) {
    p.emplace_back("signature", backend ? WireCodec::BackendSignature(p, false, SandboxKeys::authKey)
                                        : WireCodec::PayCenterSignature(p, SandboxKeys::appSecret));
    std::string body = "{";
    for (const auto& [k, v] : p) body += (body.size() > 1 ? "," : "") + json(k).dump() + ":" + json(v).dump();
    return body + "}";
  };
  auto multipart = [](Params p) {
    p.emplace_back("signature", WireCodec::PayCenterSignature(p, SandboxKeys::appSecret));
    std::string body;
    for (const auto& [k, v] : p)
      body += "--b0undary\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
    return body + "--b0undary--\r\n";
  };
  Params backendTwice{{"name", "paypal"}, {"charge_id", "1"}, {"charge_id", "7"}, {"timestamp", "1"}};
  struct Case {
    const char* name;
    std::string request;
    bool backend;
  };
  // The query string and the form are one parameter list: a key in both is a key twice.
  Params inForm = LaunchParams("twice-3");
  Params signedOver = inForm;
  signedOver.emplace_back("amount", "500");
  inForm.emplace_back("signature", WireCodec::PayCenterSignature(signedOver, SandboxKeys::appSecret));
  const std::vector<Case> cases{
      {"payment centre, form", Post("/api/v1/payments/paypal", PayCenterForm(twice)), false},
      {"payment centre, query and form", Post("/api/v1/payments/paypal?amount=500", FormOf(inForm)), false},
      {"payment centre, JSON", Post("/api/v1/payments/paypal", signedJson(twice, false), "application/json"), false},
      {"payment centre, multipart",
       Post("/api/v1/payments/paypal", multipart(twice), "multipart/form-data; boundary=b0undary"), false},
      {"backend, form", Post("/api/charge/create/", BackendForm(backendTwice)), true},
      {"backend, JSON", Post("/api/charge/create/", signedJson(backendTwice, true), "application/json"), true},
  };
  for (const auto& c : cases) {
    const std::string answer = Ask(s, c.request);
    json j = JsonOf(answer);
    if (c.backend) {
      EXPECT_EQ(j.value("code", 0), 20001) << c.name << ": " << answer;
      EXPECT_NE(j.value("message", "").find("more than once"), std::string::npos) << c.name << ": " << answer;
    } else {
      EXPECT_EQ(j.value("status", -1), 0) << c.name << ": " << answer;
      EXPECT_EQ(ErrorCode(j), 400) << c.name << ": " << answer;
      EXPECT_NE(ErrorText(j).find("amount"), std::string::npos) << c.name << ": " << answer;
    }
  }
  EXPECT_TRUE(s.server->store().All().empty()) << "no order was made";
  // The same launch with the key once is served.
  json ok = JsonOf(Ask(s, Post("/api/v1/payments/paypal", PayCenterForm(once))));
  EXPECT_EQ(ok.value("status", -1), 1) << ok.dump();
}

}  // namespace
