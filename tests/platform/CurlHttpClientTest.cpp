/*
 * Drives the curl-backed HTTP client against servers on this machine and checks the state, status,
 * body and error each exchange ends in, then checks the state names and the fake client. A request
 * goes out through Send, and its answer reaches the callback only from inside Poll, so most tests
 * go through RunRequest, which keeps polling until the callback has run. The fixture serves
 * ordinary routes from one loopback server; the failure tests start servers that close, drop, hold
 * or stay silent. Clients are never shared between tests, so a test that needs a kept-alive
 * connection first makes one with a warm-up request.
 */
#include <gtest/gtest.h>

#include <optional>

#include "net/LoopbackServer.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/FakeHttpClient.h"

namespace {

using Platform::HttpRequestState;
using Platform::HttpResponseData;

// Polls the client until the answer arrives; bounded in rounds and wall time.
std::optional<HttpResponseData> RunRequest(Platform::HttpClient& client, Platform::HttpRequestData request) {
  std::optional<HttpResponseData> got;
  // The callback writes to a local by reference, so it has to run before this function returns.
  // Callers stop at an empty result with ASSERT_TRUE and do not poll that client again.
  client.Send(std::move(request), [&](const HttpResponseData& r) { got = r; });
  auto start = std::chrono::steady_clock::now();
  // 5000 rounds of 2 ms sleep at least 10 s in all, and the clock stops the loop at about 15 s.
  // Both leave ample room for the 1 s time-outs the tests wait for.
  for (int i = 0; i < 5000 && !got && std::chrono::steady_clock::now() - start < std::chrono::seconds(15); ++i) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return got;
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& h = server.http();
    // Echoes the query value after the server has decoded it, so an escaped character in the URL
    // comes back plain.
    h.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("q=" + req.get_param_value("q") + ";h=" + req.get_header_value("X-First") + "," +
                          req.get_header_value("X-Second"),
                      "text/plain");
    });
    // Names the encoding that arrived, then lists each part as name=content|filename; or, for a
    // URL-encoded form, repeats the body undecoded so that the escapes themselves can be compared.
    h.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      std::string out = std::string(req.is_multipart_form_data() ? "multipart" : "urlencoded") + ":";
      if (req.is_multipart_form_data()) {
        for (const auto& [name, part] : req.files) out += name + "=" + part.content + "|" + part.filename + ";";
      } else {
        out += req.body;
      }
      res.set_content(out, "text/plain");
    });
    h.Post("/raw", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + ":" + req.body, "text/plain");
    });
    h.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    h.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // One byte over the limit, the smallest body that has to be refused.
      res.set_content(std::string(Platform::HttpClient::kMaxBodyBytes + 1, 'x'), "text/plain");
    });
    h.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Longer than the 1 s time-out of SlowAnswerTimesOut, so that the answer cannot win the
      // race.
      std::this_thread::sleep_for(std::chrono::milliseconds(1600));
      res.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server.Start());
  }
  // Declared before the client and so destroyed after it: the client is gone before its server
  // goes away.
  KorvaneTest::LoopbackServer server;
  Platform::CurlHttpClient client;
};

TEST_F(CurlHttpClientTest, GetSendsHeadersInOrderAndReadsBody) {
  Platform::HttpRequestData r;
  // An unescaped & would end the parameter and leave q as "a". Sent as %26 it stays in the value,
  // and the echo starts with "q=a&b".
  r.url = server.root() + "/echo?q=a%26b";
  r.headers = {{"X-First", "1"}, {"X-Second", "two"}};
  auto got = RunRequest(client, r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->state, HttpRequestState::Finished);
  EXPECT_EQ(got->statusCode, 200);
  EXPECT_EQ(got->statusMessage, "OK");
  EXPECT_EQ(got->body, "q=a&b;h=1,two");
  EXPECT_TRUE(got->error.empty());
}

// Sends the same request twice, the second time with a binary field added. RunRequest takes its
// request by value, so r is still whole after the first send.
TEST_F(CurlHttpClientTest, FormsGoUrlEncodedOrMultipartWhenAFilePartIsPresent) {
  Platform::HttpRequestData r;
  r.method = Platform::HttpMethod::Post;
  r.url = server.root() + "/form";
  r.form = {Platform::HttpFormField::Text("a", "1 & 2"), Platform::HttpFormField::Text("b", "x")};
  auto got = RunRequest(client, r);
  ASSERT_TRUE(got);
  // A space becomes %20 and not +, and the & inside the value becomes %26, so the only bare & is
  // the one between the fields.
  EXPECT_EQ(got->body, "urlencoded:a=1%20%26%202&b=x");

  Platform::HttpFormField file;
  file.name = "file";
  // The length is given because the first byte is NUL; without it the string would be empty.
  file.value = std::string("\x00\x01\xff", 3);
  file.isBinary = true;
  file.fileName = "file";
  r.form.push_back(file);
  got = RunRequest(client, r);
  ASSERT_TRUE(got);
  EXPECT_NE(got->body.find("multipart:"), std::string::npos);
  // Multipart text is not escaped, and nothing between | and ; means the text part carried no file
  // name.
  EXPECT_NE(got->body.find("a=1 & 2|;"), std::string::npos) << got->body;
  EXPECT_NE(got->body.find("file=" + std::string("\x00\x01\xff", 3) + "|file;"), std::string::npos);
}

TEST_F(CurlHttpClientTest, RawBodyIsSentAsGiven) {
  Platform::HttpRequestData r;
  r.method = Platform::HttpMethod::Post;
  r.url = server.root() + "/raw";
  r.hasRawBody = true;
  r.rawBody = R"({"k":"v"})";
  r.headers = {{"Content-Type", "application/json"}};
  auto got = RunRequest(client, r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->body, R"(application/json:{"k":"v"})");
}

// An HTTP error is still a completed exchange: the state is Finished and the body is delivered, so
// a caller has to look at the status as well as the state.
TEST_F(CurlHttpClientTest, ErrorStatusFinishesWithItsCodeAndReason) {
  Platform::HttpRequestData r;
  r.url = server.root() + "/missing";
  auto got = RunRequest(client, r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->state, HttpRequestState::Finished);
  EXPECT_EQ(got->statusCode, 404);
  EXPECT_EQ(got->statusMessage, "Not Found");
  EXPECT_FALSE(got->IsSuccessStatus());
  EXPECT_EQ(got->body, "nope");
}

// Going over the limit ends in Error with an empty body; the part already received is not handed
// over as if it were the answer.
TEST_F(CurlHttpClientTest, OversizedBodyIsRefused) {
  Platform::HttpRequestData r;
  r.url = server.root() + "/huge";
  auto got = RunRequest(client, r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->state, HttpRequestState::Error);
  EXPECT_TRUE(got->body.empty());
  EXPECT_NE(got->error.find("refused"), std::string::npos) << got->error;
}

TEST_F(CurlHttpClientTest, SlowAnswerTimesOut) {
  Platform::HttpRequestData r;
  r.url = server.root() + "/slow";
  r.timeoutSeconds = 1;
  auto got = RunRequest(client, r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->state, HttpRequestState::TimedOut);
  EXPECT_FALSE(got->error.empty());
  // A time-out in milliseconds wins over the seconds.
  r.timeoutSeconds = 30;
  // The 30 s still set would let /slow answer after 1.6 s and finish, so a TimedOut here can only
  // come from the 200 ms.
  r.timeoutMilliseconds = 200;
  auto start = std::chrono::steady_clock::now();
  got = RunRequest(client, r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->state, HttpRequestState::TimedOut);
  // 1200 ms lies between the 200 ms time-out and the 1600 ms answer, which leaves a slow machine a
  // second of slack.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
}

TEST(CurlHttpClientFailures, ClosedConnectionAndAbortAreErrors) {
  Platform::CurlHttpClient client;
  KorvaneTest::ClosingServer closing;
  ASSERT_GT(closing.port(), 0);
  Platform::HttpRequestData r;
  r.url = closing.root() + "/x";
  auto got = RunRequest(client, r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->state, HttpRequestState::Error);
  EXPECT_FALSE(got->error.empty());

  std::optional<HttpResponseData> aborted;
  uint64_t id = client.Send(r, [&](const HttpResponseData& d) { aborted = d; });
  // Abort does not call back by itself. The next Poll delivers the Aborted state, and that single
  // Poll must also bring the in-flight count to zero.
  client.Abort(id);
  EXPECT_FALSE(aborted) << "callbacks only come from Poll";
  client.Poll();
  ASSERT_TRUE(aborted);
  EXPECT_EQ(aborted->state, HttpRequestState::Aborted);
  EXPECT_EQ(client.InFlight(), 0u);
}

// Builds the same charge in three encodings: kind 0 is a raw JSON body, 1 a URL-encoded form, and
// 2 that form plus a binary field, which makes it multipart. The order matches the kinds array in
// the next test.
Platform::HttpRequestData PostTo(const std::string& url, int kind) {
  Platform::HttpRequestData r;
  r.method = Platform::HttpMethod::Post;
  r.url = url;
  if (kind == 0) {
    r.hasRawBody = true;
    r.rawBody = R"({"charge_id":"7"})";
    r.headers = {{"Content-Type", "application/json"}};
  } else {
    r.form = {Platform::HttpFormField::Text("charge_id", "7")};
    if (kind == 2) {
      Platform::HttpFormField f;
      f.name = "file";
      f.value = "bytes";
      f.isBinary = true;
      r.form.push_back(f);
    }
  }
  return r;
}

// A POST that the server read but never answered is not sent again behind the caller's back,
// even when it went out on a connection kept alive from an earlier answer.
TEST(CurlHttpClientFailures, PostIsSentOnceWhenTheServerDropsAKeptAliveConnection) {
  const char* kinds[] = {"raw body", "form", "multipart form"};
  for (int kind = 0; kind < 3; ++kind) {
    Platform::CurlHttpClient client;
    KorvaneTest::ScriptedServer server(1, KorvaneTest::ScriptedServer::Then::Drop);
    ASSERT_GT(server.port(), 0);
    Platform::HttpRequestData warm;
    warm.url = server.root() + "/warm";
    // Uses up the server's one answer and leaves a kept-alive connection, so the POST that follows
    // is the request that gets dropped.
    auto first = RunRequest(client, warm);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->state, HttpRequestState::Finished) << kinds[kind];
    auto got = RunRequest(client, PostTo(server.root() + "/charge", kind));
    ASSERT_TRUE(got) << kinds[kind];
    EXPECT_EQ(got->state, HttpRequestState::Error) << kinds[kind];
    // One warm-up and one POST make two. libcurl can resend by itself when a reused connection
    // closes before any answer, and that would make a third arrival.
    EXPECT_EQ(server.arrivals.load(), 2) << kinds[kind] << ": the POST arrived more than once";
  }
}

// A request that went out and then met silence timed out (-7); one that never got a connection
// timed out connecting (-6), whether or not a kept-alive connection was there to be reused.
TEST(CurlHttpClientFailures, TimeOutsTellASentRequestFromAConnectThatNeverCompleted) {
  using Then = KorvaneTest::ScriptedServer::Then;
  struct Case {
    const char* what;
    int answeredFirst;  // requests answered before the one that times out (0: a fresh connection)
    bool post;
    HttpRequestState expected;
  };
  const Case cases[] = {
      {"GET on a fresh connection", 0, false, HttpRequestState::TimedOut},
      {"GET on a reused connection", 1, false, HttpRequestState::TimedOut},
      {"POST after a kept-alive answer", 1, true, HttpRequestState::TimedOut},
  };
  for (const auto& c : cases) {
    // A new client for each case, so no connection from the case before disturbs the count below.
    Platform::CurlHttpClient client;
    KorvaneTest::ScriptedServer server(c.answeredFirst, Then::Hold);
    ASSERT_GT(server.port(), 0);
    for (int i = 0; i < c.answeredFirst; ++i) {
      Platform::HttpRequestData warm;
      warm.url = server.root() + "/warm";
      auto w = RunRequest(client, warm);
      ASSERT_TRUE(w && w->Finished()) << c.what;
    }
    Platform::HttpRequestData r = c.post ? PostTo(server.root() + "/charge", 0) : Platform::HttpRequestData{};
    if (!c.post) r.url = server.root() + "/query";
    r.timeoutSeconds = 1;
    auto got = RunRequest(client, r);
    ASSERT_TRUE(got) << c.what;
    EXPECT_STREQ(Platform::HttpRequestStateName(got->state), Platform::HttpRequestStateName(c.expected))
        << c.what << ": " << got->error;
    // The warm-ups plus the one request that timed out; a hidden resend would raise the number.
    EXPECT_EQ(server.arrivals.load(), c.answeredFirst + 1) << c.what;
    // A GET goes out on the warm-up's connection, or on the first one if there was none, so one in
    // all. A POST opens its own beside the warm-up's, which makes two.
    EXPECT_EQ(server.connections.load(), c.post ? 2 : 1) << c.what;
  }

  KorvaneTest::SilentListener silent;
  ASSERT_GT(silent.port(), 0);
  for (bool post : {false, true}) {
    Platform::CurlHttpClient client;
    Platform::HttpRequestData r = post ? PostTo(silent.root() + "/charge", 0) : Platform::HttpRequestData{};
    if (!post) r.url = silent.root() + "/query";
    r.timeoutSeconds = 1;
    auto got = RunRequest(client, r);
    ASSERT_TRUE(got);
    EXPECT_STREQ(Platform::HttpRequestStateName(got->state), "ConnectionTimedOut")
        << (post ? "POST" : "GET") << ": " << got->error;
  }
}

// Whether a failed request reached the wire: only one that provably never left may be sent
// again when it changes something at the server (a charge).
TEST(CurlHttpClientFailures, AFailureSaysWhetherTheRequestWentOut) {
  using Then = KorvaneTest::ScriptedServer::Then;
  // Holds the port of a server that is destroyed at the end of the block, so that connecting to it
  // is refused.
  int closedPort = 0;
  {
    KorvaneTest::ScriptedServer gone(0, Then::Drop);
    closedPort = gone.port();
  }
  KorvaneTest::SilentListener silent;
  // The first number is how many requests get an answer: with 0 the very first is dropped or held.
  // Each server takes part in one case only, so no other case uses up its answer.
  KorvaneTest::ScriptedServer drops(0, Then::Drop), holds(0, Then::Hold), answers(1, Then::Drop);
  struct Case {
    const char* what;
    std::string url;
    bool sent;
  };
  const Case cases[] = {
      {"connection refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/charge", false},
      {"connect never completes", silent.root() + "/charge", false},
      {"dropped after the server read it", drops.root() + "/charge", true},
      {"no answer in time", holds.root() + "/charge", true},
      {"answered", answers.root() + "/charge", true},
  };
  for (const auto& c : cases) {
    Platform::CurlHttpClient client;
    Platform::HttpRequestData r = PostTo(c.url, 1);  // a charge is a POST
    r.timeoutSeconds = 1;
    auto got = RunRequest(client, r);
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(got->requestSent, c.sent) << c.what << ": " << got->error;
  }
}

// A server that writes an answer twice leaves the copy on a kept-alive connection, where the
// next request reads it as its own answer. A request that shares no connection never does.
TEST(CurlHttpClientFailures, ARequestOnAConnectionOfItsOwnNeverReadsAnotherAnswer) {
  for (bool reuse : {true, false}) {
    KorvaneTest::ScriptedServer server(10, KorvaneTest::ScriptedServer::Then::Drop, "", 150);
    ASSERT_GT(server.port(), 0);
    Platform::CurlHttpClient client;
    Platform::HttpRequestData r;
    r.url = server.root() + "/query";
    // The only difference between the two rounds. The n in the answer counts requests, which shows
    // whose answer was read: n=1 twice on the shared connection, n=1 and then n=2 on separate
    // ones.
    r.reuseConnection = reuse;
    auto first = RunRequest(client, r);
    ASSERT_TRUE(first && first->Finished());
    EXPECT_EQ(first->body, R"({"code":0,"n":1})");
    auto second = RunRequest(client, r);
    ASSERT_TRUE(second);
    if (reuse) {
      // What an outside check found: the first request's copy taken for the second's answer.
      EXPECT_EQ(second->body, R"({"code":0,"n":1})");
      EXPECT_EQ(server.connections.load(), 1);
    } else {
      EXPECT_EQ(second->body, R"({"code":0,"n":2})");
      EXPECT_EQ(server.connections.load(), 2);
    }
  }
}

// libcurl can read file URLs itself, so without a limit on protocols this could finish with a
// local file as its body.
TEST(CurlHttpClientFailures, OnlyHttpAndHttpsAreSpoken) {
  Platform::CurlHttpClient client;
  Platform::HttpRequestData r;
  r.url = "file:///etc/hostname";
  auto got = RunRequest(client, r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->state, HttpRequestState::Error);
  EXPECT_TRUE(got->body.empty());
}

TEST(HttpRequestStateNames, MatchTheirValues) {
  const std::pair<HttpRequestState, const char*> cases[] = {
      {HttpRequestState::Initial, "Initial"},
      {HttpRequestState::Queued, "Queued"},
      {HttpRequestState::Processing, "Processing"},
      {HttpRequestState::Finished, "Finished"},
      {HttpRequestState::Error, "Error"},
      {HttpRequestState::Aborted, "Aborted"},
      {HttpRequestState::ConnectionTimedOut, "ConnectionTimedOut"},
      {HttpRequestState::TimedOut, "TimedOut"}};
  // Counts up along the list, which pins Initial to 0 and TimedOut to 7. Moving or inserting a
  // state in the enum breaks this even if its name is right.
  int value = 0;
  for (auto [state, name] : cases) {
    EXPECT_EQ(static_cast<int>(state), value++);
    EXPECT_STREQ(Platform::HttpRequestStateName(state), name);
  }
}

TEST(FakeHttpClient, AnswersOnlyWhenToldAndOnlyFromPoll) {
  Platform::FakeHttpClient fake;
  int calls = 0;
  std::string body;
  Platform::HttpRequestData r;
  r.url = "http://127.0.0.1:1/a";
  uint64_t id = fake.Send(r, [&](const HttpResponseData& d) {
    ++calls;
    body = d.body;
  });
  fake.Poll();
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(fake.Pending());
  EXPECT_EQ(fake.Pending()->request.url, r.url);
  EXPECT_TRUE(fake.RespondStatus(id, 200, "hi"));
  // The first answer settles the request. A second is turned down, and the callback later sees
  // "hi", once.
  EXPECT_FALSE(fake.RespondStatus(id, 200, "again"));
  EXPECT_EQ(calls, 0);
  fake.Poll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(body, "hi");
  EXPECT_FALSE(fake.Pending());
  EXPECT_EQ(fake.InFlight(), 0u);
}

}  // namespace
