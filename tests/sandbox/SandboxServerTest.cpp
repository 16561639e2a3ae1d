// The sandbox over real HTTP, talked to with a plain client (none of the game's code): what it
// answers, what it stores, its checkout pages, its faults and its stand-alone program.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "sandbox/SandboxFixture.h"
#include "tools/sandbox/TestCards.h"

// Runs a sandbox server on a temporary database, sends it signed HTTP requests and compares the
// answers with the orders in its store. Small builders make the parameter lists, a test edits
// them, and PostPayC, Query or PostBackend then sign, send and parse. The edit has to come before
// the signing, or the server would refuse the signature instead of what is being tested. Two
// protocols are spoken: the payment centre answers status 1, or 0 with an error object, and the
// backend answers code 0, or another code with a message. The last two tests also start a second
// server on the same database to see what outlives the first.
extern char** environ;

namespace {

using json = nlohmann::json;
using KorvaneTest::Params;
using KorvaneTest::RunningSandbox;
using KorvaneTest::SandboxKeys;
using Korvane::Sandbox::FaultKind;
using Korvane::Sandbox::WireCodec;

// Sets the database path and leaves the other options at their defaults. It serves the tests that
// start two servers on one database, which RunningSandbox cannot do because its folder is deleted
// along with it.
Korvane::Sandbox::SandboxOptions OnDb(const std::string& db) {
  Korvane::Sandbox::SandboxOptions o;
  o.dbPath = db;
  return o;
}

// A request without an answer gives a null value, and a body that is not JSON gives a discarded
// one, since the last argument turns parse exceptions off. Neither is an object, so calling
// value() on the result throws, and googletest reports that as a failure of the test.
json Parse(const httplib::Result& r) {
  if (!r) return json();
  return json::parse(r->body, nullptr, false);
}

// The order of the entries matters, because tests change them by index: 0 nonce, 1 app_key, 2
// app_user_id and 3 timestamp come from PayCenterCommon, then 4 app_order_id, 5 amount, 6
// callback_url and 7 currency. Put new entries at the end.
Params LaunchParams(const std::string& appOrderId, const std::string& amount = "5", const std::string& user = "12345") {
  Params p = KorvaneTest::PayCenterCommon(user);
  p.emplace_back("app_order_id", appOrderId);
  p.emplace_back("amount", amount);
  p.emplace_back("callback_url", "http://");
  p.emplace_back("currency", "USD");
  return p;
}

// A card launch is an ordinary launch for 50 with the card's fields behind it. The number and the
// year are parameters because the outcome hangs on them: 4242424242424242 is paid with 2099 and
// declined with 2001.
Params CardParams(const std::string& appOrderId, const std::string& number, const std::string& year = "2099") {
  Params p = LaunchParams(appOrderId, "50");
  for (auto kv : std::vector<std::pair<std::string, std::string>>{{"country", "US"},
                                                                  {"card_number", number},
                                                                  {"cvc", "737"},
                                                                  {"year", year},
                                                                  {"month", "03"},
                                                                  {"first_name", "Ada"},
                                                                  {"last_name", "Lovelace"},
                                                                  {"email", "ada@example.com"},
                                                                  {"white_list", ""}})
    p.push_back(kv);
  return p;
}

// Takes the path after "/api/v1/" and signs with the seeded app secret, so it fits a server whose
// database was seeded. Each call makes a client of its own, so no connection is carried from one
// request to the next.
json PostPayC(RunningSandbox& s, const std::string& api, const Params& p) {
  return Parse(s.Client()->Post(("/api/v1/" + api).c_str(), KorvaneTest::SignedPayCenterForm(p)));
}

// Sends the signed fields in the address of a GET, while other tests post the same query as a
// form; the server takes both. The user has to be the one who launched the order, or the answer is
// a 404 error.
json Query(RunningSandbox& s, const std::string& orderNo, const std::string& user = "12345") {
  Params p = KorvaneTest::PayCenterCommon(user);
  p.emplace_back("order_no", orderNo);
  auto form = KorvaneTest::SignedPayCenterForm(p);
  return Parse(s.Client()->Get("/api/v1/client/orders/query", form, httplib::Headers{}));
}

// Takes the path after "/api/" with its trailing slash, if it has one, as in "charge/create/".
// Backend requests are signed with the auth key, not the app secret, and carry three headers whose
// absence is an error of its own.
json PostBackend(RunningSandbox& s, const std::string& api, const Params& p) {
  return Parse(s.Client()->Post(("/api/" + api).c_str(), KorvaneTest::BackendHeaders(), KorvaneTest::SignedBackendForm(p)));
}

// The name becomes the start of the order's number: "paypal" gives "paypal_..." and "cash_app"
// gives "cash_app_...". The charge_id picks a pack, and the pack sets the price, so no amount is
// sent.
Params BackendCreate(const std::string& name = "paypal", const std::string& chargeId = "1") {
  return {{"name", name}, {"charge_id", chargeId}, {"timestamp", std::to_string(::time(nullptr))}};
}

// Everything the store knows, to show that a request changed nothing.
std::string Snapshot(RunningSandbox& s) {
  // Gives one line for each order with its status, times and number of history entries. The update
  // time and the entry count are there so that a change which leaves the status as it was can
  // still show. An order not committed yet counts as 0.
  std::ostringstream out;
  for (const auto& o : s.server->store().All()) {
    out << o.order_no << ' ' << o.status << ' ' << o.updated_at << ' ' << o.committed_at.value_or(0) << ' '
        << s.server->store().History(o.order_no).size() << '\n';
  }
  return out.str();
}

// Cuts off scheme, host and port, because the client is already bound to the server and wants a
// path. The query stays, so the page's token goes along. An address without "/checkout/" comes
// back whole.
std::string PathOf(const std::string& url) {
  auto at = url.find("/checkout/");
  return at == std::string::npos ? url : url.substr(at);
}

// Takes the text between the first "t=" and the next "&", or the end: "...?t=abc&b=1" gives "abc".
// The token has to be the first parameter, since an earlier name ending in "t" would match too.
// Without a token the result is empty.
std::string TokenOf(const std::string& url) {
  auto at = url.find("t=");
  if (at == std::string::npos) return "";
  auto end = url.find('&', at);
  return url.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
}

// The signature here was computed outside the program. The helpers sign with the sandbox's own
// WireCodec, so a mistake shared by signer and server would go unnoticed in the tests that use
// them; this fixed vector shows it.
TEST(SandboxServer, HandSignedLaunchIsAcceptedAndRepeatedLaunchesKeepOneOrder) {
  RunningSandbox s;
  // Seeding counts as much as starting: on an unseeded database the server makes secrets of its
  // own, and the fixed signature below would not fit them.
  ASSERT_TRUE(s.started && s.seeded) << s.error;
  // The launch vector, signed with printf | base64 | md5sum.
  httplib::Params form{{"nonce", "abcdefghij012345"},
                       {"app_key", "sbx_testkey"},
                       {"app_user_id", "12345"},
                       {"app_order_id", "2024-3-7-1709800000000-123456-12345"},
                       {"amount", "5"},
                       {"callback_url", "http://"},
                       {"currency", "USD"},
                       {"timestamp", "1709800000"},
                       {"signature", "3bd94022d7726f22bd2e7459638856cb"}};
  // The timestamp in the form is a constant, so this launch is accepted only as long as the server
  // does not turn old timestamps away.
  json a = Parse(s.Client()->Post("/api/v1/payments/paypal", form));
  ASSERT_EQ(a.value("status", -1), 1) << a.dump();
  const json& d = a["data"];
  EXPECT_EQ(d["step"], "webview");
  EXPECT_EQ(d["app_order_id"], "2024-3-7-1709800000000-123456-12345");
  const std::string orderNo = d["order_no"];
  // Searching backwards from position 0 can match at the very start and nowhere else, so a result
  // of 0 means "begins with". The tests use this form throughout. What follows "?t=" is left open,
  // as the token is not known beforehand.
  EXPECT_EQ(d["url"].get<std::string>().rfind(s.root() + "/checkout/paypal/" + orderNo + "?t=", 0), 0u) << d.dump();
  // These are the pieces of address by which a client knows that the checkout is over, the paid
  // one first and the cancelled one second. The comparison covers their order as well.
  EXPECT_EQ(d["monitor"]["sub_string"],
            json::array({"/checkout/return/" + orderNo, "/checkout/cancel/" + orderNo}));

  auto order = s.server->store().Find(orderNo);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->app_order_id.value_or(""), "2024-3-7-1709800000000-123456-12345");
  EXPECT_EQ(order->channel, "paypal");
  EXPECT_EQ(order->user_id, 12345);
  EXPECT_DOUBLE_EQ(order->amount, 5.0);
  EXPECT_EQ(order->status, Korvane::Sandbox::kCreat);
  EXPECT_GT(order->created_at, 0);

  // The very same form goes out again, nonce and signature included, so a nonce may be used twice.
  // A client that lost the first answer can repeat its request and gets the order it already has.
  json again = Parse(s.Client()->Post("/api/v1/payments/paypal", form));
  EXPECT_EQ(again["data"]["order_no"], orderNo) << "the same app_order_id is the same order";
  // The same id with an amount of 10 instead of 5 is a contradiction, not a repeat. It is refused
  // with 409, and the store still holds the single order made for 5.
  json other = PostPayC(s, "payments/paypal", LaunchParams("2024-3-7-1709800000000-123456-12345", "10"));
  EXPECT_EQ(other["status"], 0);
  EXPECT_EQ(other["error"]["error_code"], 409) << other.dump();
  EXPECT_EQ(s.server->store().All().size(), 1u);

  // The same numbers with the last digit of the signature changed.
  form.erase("signature");
  // httplib::Params is a multimap, so without the erase before it this would add a second
  // signature beside the old one instead of replacing it.
  form.emplace("signature", "3bd94022d7726f22bd2e7459638856cc");
  EXPECT_EQ(Parse(s.Client()->Post("/api/v1/payments/paypal", form))["error"]["error_code"], 401);
}

// A client that never heard its order's number (the launch's answer was lost) asks after it by
// its own order id; only the player who launched it gets an answer.
TEST(SandboxServer, AnOrderIsFoundByTheClientsOrderIdForItsOwnPlayerOnly) {
  RunningSandbox s;
  ASSERT_TRUE(s.started && s.seeded) << s.error;
  json launch = PostPayC(s, "payments/paypal", LaunchParams("order-lost-answer"));
  ASSERT_EQ(launch.value("status", -1), 1) << launch.dump();
  const std::string orderNo = launch["data"]["order_no"];
  // Queries with app_order_id where the other helpers send order_no, and as a POST rather than a
  // GET. The user is a parameter because the same id has to give different answers to different
  // players.
  auto byId = [&](const std::string& appOrderId, const std::string& user) {
    Params p = KorvaneTest::PayCenterCommon(user);
    p.emplace_back("app_order_id", appOrderId);
    return PostPayC(s, "client/orders/query", p);
  };
  json mine = byId("order-lost-answer", "12345");
  ASSERT_EQ(mine.value("status", -1), 1) << mine.dump();
  EXPECT_EQ(mine["data"]["order_no"], orderNo);
  EXPECT_EQ(mine["data"]["status"], Korvane::Sandbox::kCreat);
  // Another player's order and an id that was never launched give the same 404, so the answer does
  // not tell a player whether someone else's order exists.
  for (const auto& [appOrderId, user] : {std::pair<std::string, std::string>{"order-lost-answer", "23456"},
                                         {"no-such-order", "12345"}}) {
    json q = byId(appOrderId, user);
    EXPECT_EQ(q["error"]["error_code"], 404) << appOrderId << " for " << user << ": " << q.dump();
  }
  // With neither the number nor the id the query is a bad request.
  json neither = PostPayC(s, "client/orders/query", KorvaneTest::PayCenterCommon("12345"));
  EXPECT_EQ(neither["error"]["error_code"], 400) << neither.dump();
}

// Sends two requests signed outside the program to one endpoint: a plain form, then a sealed JSON
// envelope. Both depend on the seeded auth key, and the envelope on the seeded message key too, so
// changing SandboxKeys means computing these vectors anew.
TEST(SandboxServer, HandSignedBackendRequestsPlainAndSealed) {
  RunningSandbox s;
  ASSERT_TRUE(s.started && s.seeded) << s.error;
  httplib::Params form{{"name", "paypal"},
                       {"charge_id", "7"},
                       {"timestamp", "1709800000"},
                       {"signature", "dcc2ecf026c9e7ab32307f3c3021a4ff0a42e952"}};
  json plain = Parse(s.Client()->Post("/api/charge/create/", KorvaneTest::BackendHeaders(), form));
  ASSERT_EQ(plain.value("code", -1), 0) << plain.dump();
  const std::string orderId = plain["data"]["order_id"];
  EXPECT_EQ(orderId.rfind("paypal_", 0), 0u);
  // The pack's number goes out as text and comes back as a JSON number; the string "7" would not
  // compare equal to 7.
  EXPECT_EQ(plain["data"]["charge_id"], 7);
  EXPECT_EQ(plain["data"]["monitor"]["sub_string"][0], "/checkout/return/" + orderId);
  ASSERT_TRUE(s.server->store().Find(orderId));
  EXPECT_DOUBLE_EQ(s.server->store().Find(orderId)->amount, 500.0) << "pack 7 costs 500";

  // Sealed with openssl enc and python's zlib; the envelope signed with sha1sum.
  json envelope{{"encrypted",
                 "eJwNyc0WQkAYANAHspCZHLWUiQzhnEZhZww15SfEF09fd3srjly6KMuNibf3nA7mURxEQiJZC9MmokZjVscq81CYqDnpHmhD1aosv8"
                 "Mdod0F8olk9korW5qvhgYzjF4whHguJBPWjEif+sqHT3EEncP8GDgEixc1xxcm5xvYRvFcLb4ao9WxtFQlBlLLsWD3Xa+/"
                 "gbb7oXT+n07tJlGuV37yt8Cwv9ew5oZ63puPH6bAQR0="},
                {"timestamp", 1709800000},
                {"signature", "44061595c684388c8458a33a372f888bad7ac84f"}};
  // The request is sealed, but its answer is read as plain JSON: Parse neither opens an envelope
  // nor inflates anything.
  json sealed =
      Parse(s.Client()->Post("/api/charge/create/", KorvaneTest::BackendHeaders(), envelope.dump(), "application/json"));
  ASSERT_EQ(sealed.value("code", -1), 0) << sealed.dump();
  // The sealed request has to make an order of its own. With the row count of 2 below, this rules
  // out an answer that merely repeats the first order.
  EXPECT_NE(sealed["data"]["order_id"], orderId);
  EXPECT_EQ(s.server->store().All().size(), 2u);
}

// One refused request and the answer it should get. The HTTP status and the code in the body are
// kept apart because refusals arrive as HTTP 200, except for an oversized body, which gives 413.
// The text is a part of the message, not the whole. Each sender is handed both order numbers and
// uses the one it needs, if any.
struct BadCase {
  const char* name;
  std::function<httplib::Result(RunningSandbox&, const std::string& paycOrder, const std::string& backendOrder)> send;
  int httpStatus;
  const char* field;  // "status" answers carry error.error_code, backend answers carry code
  int code;
  const char* text;
};

// One order is made through each API first, so that the bad requests have something they could
// damage. The table then runs against that one server, and the snapshots from before and after
// have to be equal.
TEST(SandboxServer, BadRequestsGetAClearAnswerAndChangeNoOrder) {
  // The limit of 4096 bytes is well above an ordinary form and below the 8000 bytes of padding
  // that the two oversized cases add.
  RunningSandbox s({.testControl = true, .seed = true, .maxBodyBytes = 4096});
  ASSERT_TRUE(s.started) << s.error;
  const std::string payc = PostPayC(s, "payments/paypal", LaunchParams("order-1"))["data"]["order_no"];
  const std::string backend = PostBackend(s, "charge/create/", BackendCreate())["data"]["order_id"];
  ASSERT_FALSE(payc.empty());
  ASSERT_FALSE(backend.empty());
  // Taken after both orders exist and before the first bad request. Taken any earlier, it would
  // differ from the last snapshot even if every case behaved.
  const std::string before = Snapshot(s);

  // Signs whatever list it is given, edits included, so in a case that keeps the default secret
  // the signature fits and the refusal has to come from the edit. Passing another secret makes the
  // signature itself the fault.
  auto paycForm = [](Params p, const std::string& secret = SandboxKeys::appSecret) {
    return KorvaneTest::SignedPayCenterForm(std::move(p), secret);
  };
  auto queryOf = [](const std::string& order, const std::string& user = "12345") {
    Params p = KorvaneTest::PayCenterCommon(user);
    p.emplace_back("order_no", order);
    return p;
  };
  const std::string big(8000, 'x');
  const std::vector<BadCase> cases{
      {"payment centre: bad signature",
       [&](RunningSandbox& sb, const std::string& o, const std::string&) {
         return sb.Client()->Post("/api/v1/client/orders/query", paycForm(queryOf(o), "not-the-secret"));
       },
       200, "status", 401, "signature does not match"},
      {"payment centre: wrong app key",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         Params p = LaunchParams("order-2");
         // Entry 1 is the app_key. It is changed before the signing, so the signature fits the
         // changed list and the expected text is about the key.
         p[1].second = "sbx_other";
         return sb.Client()->Post("/api/v1/payments/paypal", paycForm(p));
       },
       200, "status", 401, "unknown app_key"},
      {"payment centre: missing parameter",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         Params p = LaunchParams("order-3");
         // Entries 0 to 3 are the common ones and 4 is app_order_id, which puts the amount at 5.
         // An entry added before it in LaunchParams would make this case remove the wrong one.
         p.erase(p.begin() + 5);  // amount
         return sb.Client()->Post("/api/v1/payments/paypal", paycForm(p));
       },
       200, "status", 400, "missing parameter: amount"},
      {"payment centre: nonce of the wrong form",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         Params p = LaunchParams("order-4");
         // Entry 0 is the nonce. The helper makes one of 16 characters; these five are refused
         // with 400, although the signature covers them correctly.
         p[0].second = "short";
         return sb.Client()->Post("/api/v1/payments/paypal", paycForm(p));
       },
       200, "status", 400, "nonce"},
      {"payment centre: unknown order",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         return sb.Client()->Post("/api/v1/client/orders/query", paycForm(queryOf("sbxnosuchorder")));
       },
       200, "status", 404, "unknown order"},
      {"payment centre: another player's order",
       [&](RunningSandbox& sb, const std::string& o, const std::string&) {
         return sb.Client()->Post("/api/v1/client/orders/query", paycForm(queryOf(o, "23456")));
       },
       200, "status", 404, "unknown order"},
      {"payment centre: malformed JSON",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         // The text breaks off inside a string and carries no signature at all, so the expected
         // message shows that the body is parsed before anything in it is checked.
         return sb.Client()->Post("/api/v1/payments/paypal", "{\"nonce\": \"abc", "application/json");
       },
       200, "status", 400, "not a JSON object"},
      {"payment centre: oversized body",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         Params p = LaunchParams("order-5");
         // The padding is signed along with the rest, which leaves the size as the reason for the
         // refusal. This case expects 413 twice, as HTTP status and as error code.
         p.emplace_back("padding", big);
         return sb.Client()->Post("/api/v1/payments/paypal", paycForm(p));
       },
       413, "status", 413, "too large"},
      {"payment centre: amount that is not a price",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         return sb.Client()->Post("/api/v1/payments/paypal", paycForm(LaunchParams("order-6", "-5")));
       },
       200, "status", 400, "amount"},
      {"backend: bad signature",
       [&](RunningSandbox& sb, const std::string&, const std::string& o) {
         return sb.Client()->Post("/api/charge/webview/commit", KorvaneTest::BackendHeaders(),
                                  KorvaneTest::SignedBackendForm({{"order_id", o}, {"timestamp", "1"}}, "wrong"));
       },
       200, "code", 1099, "signature does not match"},
      {"backend: missing parameter",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         return sb.Client()->Post("/api/charge/create/", KorvaneTest::BackendHeaders(),
                                  KorvaneTest::SignedBackendForm({{"name", "paypal"}, {"timestamp", "1"}}));
       },
       200, "code", 20001, "missing parameter: charge_id"},
      {"backend: missing header",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         // Two of the three headers are sent and the form is signed correctly, so the message has
         // to name the third.
         return sb.Client()->Post("/api/charge/create/", httplib::Headers{{"UnityVer", "1"}, {"AppVer", "1"}},
                                  KorvaneTest::SignedBackendForm(BackendCreate()));
       },
       200, "code", 20001, "missing header: AppPlatform"},
      {"backend: unknown order",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         return sb.Client()->Post("/api/charge/webview/commit", KorvaneTest::BackendHeaders(),
                                  KorvaneTest::SignedBackendForm({{"order_id", "paypal_nosuch"}, {"timestamp", "1"}}));
       },
       200, "code", 20001, "unknown order"},
      {"backend: unknown pack",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         return sb.Client()->Post("/api/charge/create/", KorvaneTest::BackendHeaders(),
                                  KorvaneTest::SignedBackendForm(BackendCreate("paypal", "8")));
       },
       200, "code", 20001, "unknown pack"},
      {"backend: malformed JSON",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         return sb.Client()->Post("/api/charge/create/", KorvaneTest::BackendHeaders(), "[1, 2", "application/json");
       },
       200, "code", 20001, "not a JSON object"},
      {"backend: sealed body with a bad envelope signature",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         // The body is sealed with the right key, so the envelope's signature is what is wrong.
         // The sealed "{}" also lacks every parameter, but the expected code is 1099 and not
         // 20001: the signature is judged before the contents.
         json env{{"encrypted", WireCodec::SealBody("{}", SandboxKeys::messageKey).value_or("")},
                  {"timestamp", 1},
                  {"signature", "0000"}};
         return sb.Client()->Post("/api/charge/create/", KorvaneTest::BackendHeaders(), env.dump(), "application/json");
       },
       200, "code", 1099, "sealed body"},
      {"backend: oversized body",
       [&](RunningSandbox& sb, const std::string&, const std::string&) {
         Params p = BackendCreate();
         p.emplace_back("padding", big);
         // The backend has no code of its own for size: the HTTP status is 413, but the body
         // carries 20001, the code it also gives for missing parameters.
         return sb.Client()->Post("/api/charge/create/", KorvaneTest::BackendHeaders(), KorvaneTest::SignedBackendForm(p));
       },
       413, "code", 20001, "too large"},
  };
  for (const auto& c : cases) {
    auto r = c.send(s, payc, backend);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status, c.httpStatus) << c.name;
    json j = json::parse(r->body, nullptr, false);
    // This has to stop the test, because value() throws on anything but an object and the name of
    // the failing case would be lost.
    ASSERT_TRUE(j.is_object()) << c.name << ": " << r->body;
    if (std::string(c.field) == "status") {
      // The default is -1 so that an answer without a status fails here instead of passing for the
      // expected 0.
      EXPECT_EQ(j.value("status", -1), 0) << c.name;
      EXPECT_EQ(j["error"].value("error_code", 0), c.code) << c.name << ": " << r->body;
      EXPECT_NE(j["error"].value("error_msg", "").find(c.text), std::string::npos) << c.name << ": " << r->body;
    } else {
      // The default 0 matches none of the expected codes, 1099 and 20001, so an answer without a
      // code fails as well.
      EXPECT_EQ(j.value("code", 0), c.code) << c.name << ": " << r->body;
      EXPECT_NE(j.value("message", "").find(c.text), std::string::npos) << c.name << ": " << r->body;
    }
  }
  EXPECT_EQ(Snapshot(s), before) << "no bad request made or changed an order";
}

TEST(SandboxServer, CardLaunchesFollowTheTestCards) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  // What a number and year lead to: the step the client is sent to and the order's status. Status
  // 3 is paid, 2 is declined, and 0 is still open, waiting for the verification page.
  struct Case {
    const char* number;
    const char* year;
    const char* step;
    int status;
  };
  // The last row repeats the number of the first with a year long past, so the two together show
  // that the expiry alone turns a paid card into a declined one.
  const std::vector<Case> cases{{"4242424242424242", "2099", "complete", 3},
                                {"5555555555554444", "2099", "complete", 3},
                                {"4000000000000002", "2099", "wait_form", 2},
                                {"4000000000003220", "2099", "webview", 0},
                                {"4000000000003063", "2099", "browser", 0},
                                {"4111111111111111", "2099", "wait_form", 2},
                                {"4242424242424242", "2001", "wait_form", 2}};
  int n = 0;
  for (const auto& c : cases) {
    // Each row needs an id of its own; launches with the same app_order_id are taken as one order
    // in this profile.
    const std::string id = "card-" + std::to_string(n++);
    json a = PostPayC(s, "payments/credit_card", CardParams(id, c.number, c.year));
    ASSERT_EQ(a.value("status", -1), 1) << a.dump();
    const json& d = a["data"];
    EXPECT_EQ(d["step"], c.step) << c.number << " " << c.year;
    EXPECT_EQ(d["status"], c.status) << c.number;
    const std::string orderNo = d["order_no"];
    json q = Query(s, orderNo);
    EXPECT_EQ(q["data"]["status"], c.status) << c.number;
    // Compares two truths, so it checks both ways: with status 3 both sides are false and pay_at
    // has to be filled, and with any other status both are true and it has to be empty.
    EXPECT_EQ(q["data"]["pay_at"].get<std::string>().empty(), c.status != 3) << q.dump();
    // The launch sent "50"; the query gives the amount back as text with two decimals.
    EXPECT_EQ(q["data"]["amount"], "50.00");
    const std::string step = c.step;
    if (step == "wait_form") {
      EXPECT_FALSE(d["fields"].empty());
    }
    if (step == "webview" || step == "browser") {
      EXPECT_EQ(d["url"].get<std::string>().find(s.root() + "/checkout/verify/" + orderNo), 0u);
      // The verification address is the same for both steps apart from "b=1", which has to be
      // there for "browser" and absent for "webview".
      EXPECT_EQ(d["url"].get<std::string>().find("b=1") != std::string::npos, step == "browser");
      EXPECT_EQ(d["monitor"]["sub_string"].size(), 2u);
    } else {
      EXPECT_EQ(d["url"], "");
    }
    if (step == "webview") {
      ASSERT_EQ(d["helpers"].size(), 1u);
      EXPECT_EQ(d["helpers"][0]["sub_string"], "/checkout/verify/" + orderNo);
      // The content is 16 characters of initialisation vector, a '#', and the encrypted script in
      // Base64. That is why the '#' is expected at 16 and the ciphertext is read from 17.
      const std::string content = d["helpers"][0]["content"];
      auto hash = content.find('#');
      ASSERT_EQ(hash, 16u);
      auto plain = WireCodec::AesCbcDecrypt(SandboxKeys::appSecret, content.substr(0, 16),
                                            WireCodec::Base64Decode(content.substr(17)).value_or(""));
      ASSERT_TRUE(plain);
      // The decrypted text is itself Base64, so it takes a second decoding to reach the script.
      EXPECT_NE(WireCodec::Base64Decode(*plain).value_or("").find("function all()"), std::string::npos);
    } else {
      EXPECT_TRUE(d["helpers"].empty());
    }
  }

  const std::string before = Snapshot(s);
  // The last digit is 1 instead of 2. The Luhn sum of 4242424242424242 is 8 x 8 + 8 x 2 = 80, a
  // multiple of 10; here it is 79, so the number cannot belong to a card.
  json bad = PostPayC(s, "payments/credit_card", CardParams("card-bad", "4242424242424241"));
  EXPECT_EQ(bad["error"]["error_code"], 400);
  EXPECT_NE(bad["error"]["error_msg"].get<std::string>().find("not a valid card number"), std::string::npos);
  Params noCvc = CardParams("card-nocvc", "4242424242424242");
  // Removed by name and before the signing, so the refusal names the missing field rather than the
  // signature.
  std::erase_if(noCvc, [](const auto& kv) { return kv.first == "cvc"; });
  EXPECT_EQ(PostPayC(s, "payments/credit_card", noCvc)["error"]["error_msg"], "missing parameter: cvc");
  EXPECT_EQ(Snapshot(s), before);

  // Card data is not kept: neither the number nor the CVC is in the database or the log.
  std::ifstream in(s.db, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An unreadable file would give an empty string, and the searches below would then pass without
  // having looked at anything.
  EXPECT_FALSE(bytes.empty());
  for (const char* secret : {"4242424242424242", "4000000000003220", "Lovelace"})
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
  // Four digits are enough to look for: they are both the start and the end of the test card, so a
  // shortened or masked form of its number would be found too.
  for (const auto& line : s.Log()) EXPECT_EQ(line.find("4242"), std::string::npos) << line;
}

// Takes each order through one life: launch, open the page, press with a wrong token, press with
// the right one, press the other button, open the page again. The steps build on each other, since
// opening moves the order to status 1 and the first valid press settles it.
TEST(SandboxServer, CheckoutPagesPayAndCancelTheirOrder) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  auto c = s.Client();
  // The button is the one pressed first, and end is the status it leaves behind: 3 for paid, 9 for
  // cancelled. The fragment start plus the order's number is the address the press has to lead to.
  struct Case {
    const char* api;
    const char* brand;
    const char* look;
    const char* button;
    int end;
    const char* fragmentStart;
  };
  const std::vector<Case> cases{{"payments/paypal", "paypal", "PayPal", "pay", 3, "/checkout/return/"},
                                {"payments/citcon_cashapp", "cashapp", "Cash App Pay", "cancel", 9, "/checkout/cancel/"}};
  int n = 0;
  for (const auto& k : cases) {
    json a = PostPayC(s, k.api, LaunchParams("page-" + std::to_string(n++), "20"));
    const std::string orderNo = a["data"]["order_no"];
    const std::string url = a["data"]["url"];
    const std::string token = TokenOf(url);
    auto page = c->Get(PathOf(url).c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    // The launch for 20 has to show as "$20.00" and as "2,000 Coins". The open state matters too,
    // because a settled order is expected to lose its Pay button.
    const std::vector<std::string> parts{"id=\"pay\"",     "id=\"cancel\"", "SANDBOX",
                                         "$20.00",         "2,000 Coins",     k.look,
                                         std::string("data-page=\"") + k.brand + "\"", "data-state=\"open\""};
    for (const auto& part : parts)
      EXPECT_NE(page->body.find(part), std::string::npos) << k.brand << " page lacks " << part;
    for (const char* outside : {"src=\"http", "href=\"http", "url(http", "@import"})
      EXPECT_EQ(page->body.find(outside), std::string::npos) << "no outside assets: " << outside;
    EXPECT_EQ(s.server->store().Find(orderNo)->status, 1) << "an opened page marks the order as being paid";

    // A press without the page's token changes nothing.
    auto forged = c->Post(("/checkout/" + orderNo + "/pay").c_str(), httplib::Params{{"t", "guess"}});
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    EXPECT_EQ(s.server->store().Find(orderNo)->status, 1);

    const std::string action = k.button;
    // The action is the last piece of the path, and the token travels in the form's body, not in
    // the address as it does when the page is opened.
    auto press = c->Post(("/checkout/" + orderNo + "/" + action).c_str(), httplib::Params{{"t", token}});
    ASSERT_TRUE(press);
    // A 303 sends a browser on with a GET, so reloading the end page does not press the button
    // again. The httplib client does not follow redirects unless told to, which lets the test read
    // Location itself.
    EXPECT_EQ(press->status, 303);
    const std::string location = press->get_header_value("Location");
    EXPECT_EQ(location, k.fragmentStart + orderNo);
    bool ends = false;
    // Does what a client does: the checkout is over once the address contains one of the pieces
    // from the launch's answer.
    for (const auto& frag : a["data"]["monitor"]["sub_string"]) ends = ends || location.find(frag.get<std::string>()) != std::string::npos;
    EXPECT_TRUE(ends) << "the address after the press ends the checkout";
    EXPECT_EQ(s.server->store().Find(orderNo)->status, k.end);
    EXPECT_EQ(Query(s, orderNo)["data"]["status"], k.end);
    auto end = c->Get(location.c_str());
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 200);
    EXPECT_NE(end->body.find(k.end == 3 ? "Payment complete" : "Payment cancelled"), std::string::npos);

    // The other button after the first one changes nothing.
    c->Post(("/checkout/" + orderNo + "/" + (action == "pay" ? "cancel" : "pay")).c_str(), httplib::Params{{"t", token}});
    // The token was right this time, so it is the settled status that protects the order: a paid
    // one cannot be cancelled, nor a cancelled one paid.
    EXPECT_EQ(s.server->store().Find(orderNo)->status, k.end);
    auto reopened = c->Get(PathOf(url).c_str());
    EXPECT_EQ(reopened->body.find("id=\"pay\""), std::string::npos) << "a settled order shows no Pay button";
  }
  std::vector<std::string> history;
  // Relies on the first order in the list being the PayPal one from the first row. Its history has
  // exactly three entries, so the forged press, the second button and the reopened page left no
  // trace in it.
  for (const auto& e : s.server->store().History(s.server->store().All()[0].order_no)) history.push_back(e.what);
  EXPECT_EQ(history, (std::vector<std::string>{"created", "checkout page opened", "paid on the checkout page"}));
}

TEST(SandboxServer, BackendOrderIsPaidOnItsPageAndCommitted) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  json created = PostBackend(s, "charge/create/", BackendCreate("cash_app", "3"));
  ASSERT_EQ(created["code"], 0) << created.dump();
  const std::string orderId = created["data"]["order_id"];
  EXPECT_EQ(orderId.rfind("cash_app_", 0), 0u);
  const std::string url = created["data"]["url"];
  EXPECT_NE(url.find("/checkout/cashapp/"), std::string::npos);

  Params commit{{"order_id", orderId}, {"timestamp", std::to_string(::time(nullptr))}};
  // Committing an unpaid order is not an error: the code is 0 and the status in the data tells the
  // client that there is nothing to hand out yet.
  json early = PostBackend(s, "charge/webview/commit", commit);
  EXPECT_EQ(early["code"], 0);
  EXPECT_EQ(early["data"]["status"], 0) << "not paid yet";

  auto c = s.Client();
  ASSERT_TRUE(c->Get(PathOf(url).c_str()));
  auto press = c->Post(("/checkout/" + orderId + "/pay").c_str(), httplib::Params{{"t", TokenOf(url)}});
  ASSERT_TRUE(press);
  EXPECT_EQ(press->status, 303);

  // Zipped, because the request asks for it.
  commit.emplace_back("gz_compress", "1");
  // The form is signed afresh with gz_compress already among its parameters. The answer is kept
  // raw instead of going through PostBackend, because its body is not JSON.
  auto r = c->Post("/api/charge/webview/commit", KorvaneTest::BackendHeaders(), KorvaneTest::SignedBackendForm(commit));
  ASSERT_TRUE(r);
  // Base64 has no brace, so finding none shows that the answer is not plain JSON. It is then
  // undone in reverse order: Base64 first, inflating second, JSON last.
  EXPECT_EQ(r->body.find('{'), std::string::npos);
  auto stream = WireCodec::Base64Decode(r->body);
  ASSERT_TRUE(stream);
  json paid = json::parse(WireCodec::Inflate(*stream).value_or(""), nullptr, false);
  EXPECT_EQ(paid["code"], 0) << r->body;
  EXPECT_EQ(paid["data"]["status"], 3);
  EXPECT_EQ(paid["data"]["order_id"], orderId);
  EXPECT_EQ(paid["data"]["charge_amount"]["chips"], 2000);
  EXPECT_TRUE(s.server->store().Find(orderId)->committed_at);
}

// The requests are signed correctly, so the refusal is about the endpoint. Each API says it in its
// own way: the backend with 20001 and a message, the payment centre with 501.
TEST(SandboxServer, EndpointsNobodyCallsAnswerNotSupported) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  for (const char* api : {"charge/mall", "charge/create/credit_card", "kyc/token"}) {
    json j = PostBackend(s, api, {{"timestamp", "1"}});
    EXPECT_EQ(j["code"], 20001) << api;
    EXPECT_NE(j["message"].get<std::string>().find("not supported"), std::string::npos) << api;
  }
  for (const char* api : {"payments/apple_pay", "pay/merchant"}) {
    json j = PostPayC(s, api, KorvaneTest::PayCenterCommon());
    EXPECT_EQ(j["status"], 0) << api;
    EXPECT_EQ(j["error"]["error_code"], 501) << api;
  }
  EXPECT_TRUE(s.server->store().All().empty());
}

TEST(SandboxServer, FaultsHitTheNextRequestsOfTheirPathOnly) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  const std::string path = "/api/charge/create/";
  // Each call sends an equivalent valid request on a connection of its own, so one that a fault
  // has cut off cannot spoil the next.
  auto send = [&] {
    return s.Client()->Post(path.c_str(), KorvaneTest::BackendHeaders(), KorvaneTest::SignedBackendForm(BackendCreate()));
  };
  auto plain = send();
  ASSERT_TRUE(plain);
  const std::string normal = plain->body;

  // A fault and what the client should see of it. An ASSERT inside a check leaves that check only;
  // the loop goes on to the next request.
  struct Case {
    FaultKind kind;
    std::function<void(const httplib::Result&)> check;
  };
  const std::vector<Case> cases{
      {FaultKind::Refuse, [](const httplib::Result& r) { EXPECT_FALSE(r) << "no answer at all"; }},
      {FaultKind::Reset, [](const httplib::Result& r) { EXPECT_FALSE(r) << "cut off mid-answer"; }},
      {FaultKind::Http500, [](const httplib::Result& r) {
         ASSERT_TRUE(r);
         EXPECT_EQ(r->status, 500);
       }},
      {FaultKind::Malformed, [](const httplib::Result& r) {
         ASSERT_TRUE(r);
         EXPECT_EQ(r->status, 200);
         EXPECT_TRUE(json::parse(r->body, nullptr, false).is_discarded()) << r->body;
       }},
      {FaultKind::Truncated, [&](const httplib::Result& r) {
         ASSERT_TRUE(r);
         EXPECT_EQ(r->status, 200);
         EXPECT_TRUE(json::parse(r->body, nullptr, false).is_discarded()) << r->body;
         // The answers differ in their order numbers and perhaps slightly in length, hence the
         // comparison with half of the normal answer give or take 4 bytes.
         EXPECT_NEAR(static_cast<double>(r->body.size()), normal.size() / 2.0, 4) << "half of a real answer";
         // The body has to begin like a real answer, which sets a truncated reply apart from one
         // that is made-up nonsense.
         EXPECT_EQ(r->body.rfind("{\"code\":0,", 0), 0u) << r->body;
       }},
  };
  for (const auto& c : cases) {
    std::string error;
    // Armed for two requests with no delay. The two checks below use it up, and the third request
    // has to be served normally.
    ASSERT_TRUE(s.server->ArmFault(path, c.kind, 2, 0, error)) << error;
    int before = s.Count(path);
    c.check(send());
    c.check(send());
    auto after = send();
    ASSERT_TRUE(after) << Korvane::Sandbox::FaultPlan::NameOf(c.kind);
    EXPECT_EQ(json::parse(after->body, nullptr, false).value("code", -1), 0) << "the third request is served";
    // Two faulted requests and one served make three. A refused request counts as well, so the
    // count tells how often a client really tried.
    EXPECT_EQ(s.Count(path), before + 3) << "every request is counted at the server";
  }

  // A delay holds the answer back, then serves it.
  std::string error;
  ASSERT_TRUE(s.server->ArmFault(path, FaultKind::Delay, 1, 400, error));
  auto start = std::chrono::steady_clock::now();
  auto delayed = send();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  ASSERT_TRUE(delayed);
  EXPECT_EQ(json::parse(delayed->body, nullptr, false).value("code", -1), 0);

  // Other paths are untouched by a fault on this one.
  ASSERT_TRUE(s.server->ArmFault(path, FaultKind::Http500, 1, 0, error));
  EXPECT_EQ(PostPayC(s, "payments/paypal", LaunchParams("elsewhere"))["status"], 1);
  // The fault is still waiting, so the request to the other path did not use it up.
  EXPECT_EQ(s.server->faults().Armed(path), 1);

  // A bad signature exists only where the client checks one: the card helpers.
  EXPECT_FALSE(s.server->ArmFault(path, FaultKind::BadSignature, 1, 0, error));
  EXPECT_NE(error.find("checks no signature"), std::string::npos);
  // The card number that follows is one whose launch brings a helper script, so there is something
  // for the fault to spoil. The decryption at the end is the same call that succeeds in the card
  // test; here it has to give nothing.
  ASSERT_TRUE(s.server->ArmFault("/api/v1/payments/credit_card", FaultKind::BadSignature, 1, 0, error)) << error;
  json card = PostPayC(s, "payments/credit_card", CardParams("bad-helper", "4000000000003220"));
  ASSERT_EQ(card["data"]["helpers"].size(), 1u);
  const std::string content = card["data"]["helpers"][0]["content"];
  EXPECT_FALSE(WireCodec::AesCbcDecrypt(SandboxKeys::appSecret, content.substr(0, 16),
                                        WireCodec::Base64Decode(content.substr(17)).value_or("")));
}

// Faults armed "after" let the server do the request's work (the order is made, a card paid)
// and only then lose, delay, fail or double the answer; the same faults armed plainly strike
// before the work.
TEST(SandboxServer, FaultsAfterTheWorkLeaveTheWorkDone) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  const std::string path = "/api/v1/payments/credit_card";
  struct Case {
    FaultKind kind;
    bool after;
    bool answered;  // a 200 with the order
    int status;     // HTTP status when answered otherwise (0: no answer)
  };
  // Refuse and Http500 appear in both positions: the client sees the same either way, and the
  // store alone tells them apart. Twice is armed plainly and still expects the work done, because
  // there has to be an answer before it can be doubled.
  const Case cases[] = {
      {FaultKind::Refuse, false, false, 0}, {FaultKind::Refuse, true, false, 0},
      {FaultKind::Http500, false, false, 500}, {FaultKind::Http500, true, false, 500},
      {FaultKind::Delay, true, true, 200},  {FaultKind::Twice, false, true, 200},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = std::string(Korvane::Sandbox::FaultPlan::NameOf(c.kind)) + (c.after ? " after" : "");
    // An id for each row lets the count below pick out this row's order among those of earlier
    // rows.
    const std::string appOrderId = "after-" + std::to_string(n++);
    std::string error;
    ASSERT_TRUE(s.server->ArmFault(path, c.kind, 1, c.kind == FaultKind::Delay ? 300 : 0, error, c.after)) << error;
    auto start = std::chrono::steady_clock::now();
    auto r = s.Client()->Post(path.c_str(), KorvaneTest::SignedPayCenterForm(CardParams(appOrderId, "4242424242424242")));
    if (c.kind == FaultKind::Delay) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    }
    if (c.status == 0) {
      EXPECT_FALSE(r) << name;
    } else {
      ASSERT_TRUE(r) << name;
      EXPECT_EQ(r->status, c.status) << name;
      if (c.answered) {
        json body = json::parse(r->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << name << ": " << r->body;
        EXPECT_EQ(body["data"]["app_order_id"], appOrderId) << name;
      }
    }
    int orders = 0, paid = 0;
    for (const auto& o : s.server->store().All())
      if (o.launched_for == appOrderId) {
        ++orders;
        paid += o.status == Korvane::Sandbox::kPaySuccess;
      }
    // For Http500 armed plainly this is false and no order may exist. Armed "after", the client
    // gets the same 500, yet one paid order has to be there. That is the case in which a client
    // that simply tries again with a new id would pay twice.
    const bool worked = c.after || Korvane::Sandbox::FaultPlan::AlwaysAfter(c.kind);
    EXPECT_EQ(orders, worked ? 1 : 0) << name;
    EXPECT_EQ(paid, worked ? 1 : 0) << name << ": the card was charged";
  }
}

// "twice" writes the whole answer a second time on the same connection, a little later.
TEST(SandboxServer, AnAnswerGivenTwiceArrivesTwiceOnItsConnection) {
  RunningSandbox s;
  ASSERT_TRUE(s.started) << s.error;
  std::string error;
  ASSERT_TRUE(s.server->ArmFault("/", FaultKind::Twice, 1, 50, error)) << error;
  // A bare socket is used because an HTTP client stops reading after one complete answer and would
  // not show the second.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(s.server->port()));
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  std::string got;
  // Reads for a fixed time rather than until the first answer is complete, since the second is
  // armed to follow 50 ms later. The 600 ms leave room for a slow machine.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    // Nothing within 50 ms means looking at the clock again, so a silent connection cannot hold
    // the loop beyond its end.
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[8192];
    ssize_t k = read(fd, buf, sizeof buf);
    if (k <= 0) break;
    got.append(buf, static_cast<size_t>(k));
  }
  close(fd);
  size_t answers = 0;
  // Counts the status lines after all reading is done. Both answers may arrive in one read, or a
  // line may be split between two, so counting per read would go wrong.
  for (size_t at = got.find("HTTP/1.1 200"); at != std::string::npos; at = got.find("HTTP/1.1 200", at + 1)) ++answers;
  EXPECT_EQ(answers, 2u) << got.substr(0, 300);
}

// The parts profile does only what the protocol promises: no launches merged by app_order_id,
// no query by that id, no expiry. What a client relies on beyond it shows up against it.
TEST(SandboxServer, ThePartsProfileDoesOnlyWhatTheProtocolPromises) {
  RunningSandbox s({.profile = Korvane::Sandbox::SandboxProfile::Parts});
  ASSERT_TRUE(s.started) << s.error;
  json first = PostPayC(s, "payments/credit_card", CardParams("twice-sent", "4242424242424242"));
  json second = PostPayC(s, "payments/credit_card", CardParams("twice-sent", "4242424242424242"));
  ASSERT_EQ(first.value("status", -1), 1) << first.dump();
  ASSERT_EQ(second.value("status", -1), 1) << second.dump();
  // The same request sent twice gives one order in the full profile. Here it gives two, so a
  // client that repeats a launch blindly is found out.
  EXPECT_NE(first["data"]["order_no"], second["data"]["order_no"]) << "a second launch is a second order";
  EXPECT_EQ(second["data"]["app_order_id"], "twice-sent");
  int paid = 0;
  for (const auto& o : s.server->store().All()) paid += o.launched_for == "twice-sent" && o.status == 3;
  EXPECT_EQ(paid, 2) << "and a second charge";

  Params byId = KorvaneTest::PayCenterCommon();
  byId.emplace_back("app_order_id", "twice-sent");
  json asked = Parse(s.Client()->Get("/api/v1/client/orders/query", KorvaneTest::SignedPayCenterForm(byId),
                                     httplib::Headers{}));
  EXPECT_EQ(asked["status"], 0);
  // The id is not looked up at all: the answer is 400, as for a query with no order named, rather
  // than the 404 of an unknown order.
  EXPECT_EQ(asked["error"]["error_code"], 400) << asked.dump();

  json open = PostPayC(s, "payments/paypal", LaunchParams("never-paid"));
  // Two days are far beyond the 30 minutes that the fixture sets as the order's time, so an expiry
  // that was still active would show.
  s.server->AdvanceClock(48LL * 3600 * 1000);
  EXPECT_EQ(Query(s, open["data"]["order_no"])["data"]["status"], Korvane::Sandbox::kCreat) << "nothing expires";
}

// An unpaid order ends as a real provider's checkout does: after its time it is failed, asked
// after as failed, and its page can no longer pay it. A paid order stays paid.
TEST(SandboxServer, UnpaidOrdersExpireAfterTheirTime) {
  RunningSandbox s({.orderTtlSeconds = 600});
  ASSERT_TRUE(s.started) << s.error;
  json unpaid = PostPayC(s, "payments/paypal", LaunchParams("left-open"));
  json paid = PostPayC(s, "payments/credit_card", CardParams("paid-at-once", "4242424242424242"));
  const std::string unpaidNo = unpaid["data"]["order_no"], paidNo = paid["data"]["order_no"];
  EXPECT_EQ(Query(s, unpaidNo)["data"]["status"], Korvane::Sandbox::kCreat);
  // 599 seconds are one short of the 600 allowed, so the order is still open. The 2 seconds added
  // below make 601. The clock is moved once over HTTP and once directly, and both add to the same
  // time.
  auto control = s.Client()->Post("/sandbox/clock", R"({"advance_ms": 599000})", "application/json");
  ASSERT_TRUE(control && control->status == 200);
  EXPECT_EQ(Query(s, unpaidNo)["data"]["status"], Korvane::Sandbox::kCreat) << "not yet";
  s.server->AdvanceClock(2000);
  EXPECT_EQ(Query(s, unpaidNo)["data"]["status"], Korvane::Sandbox::kPayFailed);
  EXPECT_EQ(Query(s, paidNo)["data"]["status"], Korvane::Sandbox::kPaySuccess);
  const std::string url = unpaid["data"]["url"];
  auto press = s.Client()->Post(("/checkout/" + unpaidNo + "/pay").c_str(), httplib::Params{{"t", TokenOf(url)}});
  ASSERT_TRUE(press);
  // The token is the right one, so this is 409 and not the 403 of a forged press.
  EXPECT_EQ(press->status, 409) << "an ended checkout cannot be paid";
  EXPECT_EQ(s.server->store().Find(unpaidNo)->status, Korvane::Sandbox::kPayFailed);
}

TEST(SandboxServer, ControlEndpointsExistOnlyWithTheTestFlag) {
  for (bool flag : {true, false}) {
    RunningSandbox s({.testControl = flag});
    ASSERT_TRUE(s.started) << s.error;
    auto c = s.Client();
    auto arm = c->Post("/sandbox/faults", R"({"path":"/api/v1/payments/paypal","kind":"http500","count":1})",
                       "application/json");
    ASSERT_TRUE(arm);
    if (!flag) {
      EXPECT_EQ(arm->status, 404);
      // The 404 alone would not prove much; this shows that the request did not arm anything
      // behind it.
      EXPECT_EQ(s.server->faults().Armed("/api/v1/payments/paypal"), 0);
      continue;
    }
    EXPECT_EQ(arm->status, 200) << arm->body;
    auto hit = c->Post("/api/v1/payments/paypal", KorvaneTest::SignedPayCenterForm(LaunchParams("x")));
    EXPECT_EQ(hit->status, 500);
    EXPECT_EQ(PostPayC(s, "payments/paypal", LaunchParams("x"))["status"], 1);
    json counts = Parse(c->Get("/sandbox/requests"));
    // The request that met the fault and the one that was served both count.
    EXPECT_EQ(counts["counts"]["/api/v1/payments/paypal"], 2) << counts.dump();
    json orders = Parse(c->Get("/sandbox/orders"));
    ASSERT_EQ(orders["orders"].size(), 1u);
    EXPECT_EQ(orders["orders"][0]["app_order_id"], "x");
    // The kind exists but does not fit this path, which is refused like the unknown kind below it.
    auto wrong = c->Post("/sandbox/faults", R"({"path":"/api/charge/create/","kind":"bad_signature"})", "application/json");
    EXPECT_EQ(wrong->status, 400);
    EXPECT_EQ(c->Post("/sandbox/faults", R"({"path":"/x","kind":"gremlins"})", "application/json")->status, 400);
    EXPECT_EQ(c->Post("/sandbox/reset", "", "application/json")->status, 200);
    // Empty right after the reset, so the control requests, this one among them, are not counted
    // themselves.
    EXPECT_TRUE(Parse(c->Get("/sandbox/requests"))["counts"].empty());
  }
}

TEST(SandboxServer, SecretsAreMadeOnceAndKeptWithTheDatabase) {
  KorvaneTest::SandboxDir dir;
  const std::string db = (dir.path / "orders.db").string();
  Korvane::Sandbox::Secrets first;
  std::string orderNo;
  {
    // The block ends this server's life, so the database is closed before its file is checked and
    // a second server opens it.
    Korvane::Sandbox::SandboxServer s(OnDb(db));
    std::string error;
    ASSERT_TRUE(s.Start(error)) << error;
    first = s.secrets();
    EXPECT_EQ(first.appSecret.size(), 32u) << "an AES-256 key for the card helpers";
    EXPECT_EQ(first.messageEncryptKey.size(), 32u);
    EXPECT_FALSE(first.authKey.empty());
    EXPECT_EQ(first.appKey.rfind("sbx_", 0), 0u);
    nlohmann::ordered_json settings = s.DeploymentSettings(true, false);
    std::vector<std::string> keys;
    // An ordered_json keeps its keys in the order they were put in, while a plain json sorts them,
    // so the comparison below also fixes the order in which the settings are written.
    for (auto& [k, v] : settings.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"payCenterUrl", "payCenterAppKey", "payCenterAppSecret",
                                              "isOpenMessageEncrypt", "messageEncryptKey", "authKey", "buildCode",
                                              "isPayCenter", "serverEmail"}));
    EXPECT_EQ(settings["payCenterUrl"], s.root());
    const std::string file = (dir.path / "settings.json").string();
    // The file exists already and others may read it. Creating files with a narrow mode is not
    // enough here, as that mode does not apply to a file that is already there.
    std::ofstream(file) << "old";
    chmod(file.c_str(), 0644);
    ASSERT_TRUE(Korvane::Sandbox::SandboxServer::WriteSettingsFile(file, settings, error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(file);
    EXPECT_EQ(json::parse(in, nullptr, false)["authKey"], first.authKey);
    Korvane::Sandbox::Order o;
    // Goes straight into the store with a handful of fields, as the test is about keeping an order
    // and not about making one. The number is also copied to a variable that outlives the block.
    o.order_no = orderNo = "sbxkept";
    o.kind = "paycenter";
    o.channel = "paypal";
    o.page_token = "t";
    ASSERT_EQ(s.store().Add(o), Korvane::Sandbox::OrderStore::Insert::Added);
  }
  struct stat st {};
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the database holds the secrets";
  Korvane::Sandbox::SandboxServer again(OnDb(db));
  std::string error;
  ASSERT_TRUE(again.Start(error)) << error;
  EXPECT_EQ(again.secrets().appSecret, first.appSecret);
  EXPECT_EQ(again.secrets().authKey, first.authKey);
  EXPECT_EQ(again.secrets().appKey, first.appKey);
  EXPECT_TRUE(again.store().Find(orderNo)) << "orders outlive a restart";
}

TEST(SandboxServer, StandAloneProgramWritesSettingsAndServesUntilStopped) {
  KorvaneTest::SandboxDir dir;
  const std::string db = (dir.path / "db.sqlite").string();
  const std::string settingsFile = (dir.path / "settings.json").string();
  const std::string exe = std::string(KORVANE_BINARY_DIR) + "/korvane-sandbox";
  // Port 0 lets the system choose a free one, so the program's address is known only from the
  // settings file it writes.
  std::vector<std::string> args{exe, "--port", "0", "--db", db, "--settings-out", settingsFile, "--backend",
                                "--profile", "parts", "--order-ttl", "60"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so that vector must not change until the program
  // has been started. The null after the last one marks the end of the list.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The program gets the environment of the test. It runs beside the test, not instead of it, so
  // its process id is kept for stopping it later.
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  json settings;
  // Waits up to 500 times 10 ms, about 5 seconds. A file that is missing or only half written does
  // not parse to an object, so the loop simply tries again.
  for (int i = 0; i < 500 && !settings.is_object(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(settingsFile);
    if (in) settings = json::parse(in, nullptr, false);
  }
  ASSERT_TRUE(settings.is_object());
  EXPECT_EQ(settings["isPayCenter"], false) << "--backend";
  const std::string root = settings["payCenterUrl"];
  ASSERT_EQ(root.rfind("http://127.0.0.1:", 0), 0u);
  httplib::Client c(root);
  Params p = BackendCreate("paypal", "2");
  // This database was not seeded, so the program made its own secrets. Signing with the key from
  // the file shows that the written settings really fit the running server.
  auto form = KorvaneTest::SignedBackendForm(p, settings["authKey"].get<std::string>());
  json created = Parse(c.Post("/api/charge/create/", KorvaneTest::BackendHeaders(), form));
  EXPECT_EQ(created["code"], 0) << created.dump();
  auto front = c.Get("/");
  ASSERT_TRUE(front);
  EXPECT_NE(front->body.find("4242 4242 4242 4242"), std::string::npos) << "the front page lists the test cards";
  // --profile parts: a launch sent again is a second order.
  for (int i = 0; i < 2; ++i) {
    Params launch = LaunchParams("standalone-twice");
    // Entry 1 is the app_key; it is replaced before the signing for the same reason, as the helper
    // fills in the seeded one.
    launch[1].second = settings["payCenterAppKey"];
    auto sent = c.Post("/api/v1/payments/paypal",
                       KorvaneTest::SignedPayCenterForm(launch, settings["payCenterAppSecret"].get<std::string>()));
    ASSERT_TRUE(sent);
    EXPECT_EQ(json::parse(sent->body, nullptr, false).value("status", -1), 1) << sent->body;
  }

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  // Waits until the program is gone, so that the request below cannot still be answered and the
  // database is free for the next server. An exit status of 0 means that it ended by itself on the
  // signal instead of being killed by it.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(c.Get("/")) << "stopped";

  // Started again on the same database it keeps its secrets, so the settings still fit.
  Korvane::Sandbox::SandboxServer again(OnDb(db));
  std::string error;
  ASSERT_TRUE(again.Start(error)) << error;
  EXPECT_EQ(again.secrets().authKey, settings["authKey"]);
  // One backend order and two launches with the same id make three; had the parts profile not
  // reached the program, the launches would have been merged and there would be two.
  EXPECT_EQ(again.store().All().size(), 3u);
  again.Stop();

  // An unknown profile and a negative time are refused with exit status 2. The command is waited
  // for, so the program has to refuse before it begins to serve, or the test would hang here.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--profile", "merging"}, {"--order-ttl", "-1"}}) {
    std::string cmd = exe + " --db " + db;
    for (const auto& a : bad) cmd += " " + a;
    int rc = std::system((cmd + " > /dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << cmd;
  }
}

}  // namespace
