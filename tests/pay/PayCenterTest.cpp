/*
 * Exercises the payment client from the text it signs to the answer its caller hears. The early
 * tests build requests and read responses directly, with no connection; the later ones post
 * through a PayCenterManager living in a test world, against loopback servers or a fake client
 * whose outcomes the test picks. ExpectedSignature recomputes signatures apart from the tested
 * code, and the loopback handler uses it to judge what really arrived. Sender tests share the
 * static APIURL and uniqueAPIs of the manager, and follow one order: Build, a frame, post, then
 * frames until the request is settled.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "net/Base64.h"
#include "net/HashUtils.h"
#include "net/LoopbackServer.h"
#include "net/ServerTimeTool.h"
#include "pay/FunctionDefine.h"
#include "pay/GetMerchantRequest.h"
#include "pay/LaunchCreditCardResponse.h"
#include "pay/LaunchPaypalRequest.h"
#include "pay/LaunchPaypalResponse.h"
#include "pay/LaunchCreditCardRequest.h"
#include "pay/PayCenterManager.h"
#include "pay/QueryOrderRequest.h"
#include "pay/QueryOrderResponse.h"
#include "pay/QueryOrderState.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/FakeHttpClient.h"

namespace {

using NetWork::Base64;
using NetWorkPayC::PayCenterManager;
using NetWorkPayC::PayCenterRequest;
using NetWorkPayC::PayCenterResponse;

const std::string kAppSecret = "0123456789abcdefappsecretkey0123";  // 32 bytes: also the script key
constexpr int32_t kNow = 1700000000;

// Signs the way a receiver would: pairs sorted by key, each written as Base64(key) + Base64(value)
// + "&", then the secret straight after the last "&", and the MD5 of it all as hex. For b=x and
// a=1 the hashed text is "YQ==MQ==&Yg==eA==&" plus the secret. The list is taken by value, so
// sorting leaves the caller's order alone, and the stable sort keeps equal keys in their given
// order.
std::string ExpectedSignature(std::vector<std::pair<std::string, std::string>> params) {
  std::stable_sort(params.begin(), params.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& [k, v] : params) text += Base64::Encode(k) + Base64::Encode(v) + "&";
  return NetWork::HashUtils::Md5Hex(text + kAppSecret);
}

// Lists the keys in their current order, duplicates included. The order matters to the tests
// because signing rearranges Params in place.
std::vector<std::string> Keys(const PayCenterRequest& r) {
  std::vector<std::string> out;
  for (const auto& p : r.Params) out.push_back(p.key);
  return out;
}

class PayCenterWire : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pins the server time: the tests expect a request built now to carry exactly kNow as its
    // timestamp, and one of them later raises the span by 30 to get kNow + 30.
    NetWork::ServerTimeTool::serverTimeSpanSeconds = kNow;
    NetWork::ServerTimeTool::realtimeSinceStartup = NetWork::ServerTimeTool::Now();
  }
};

TEST_F(PayCenterWire, WorkedSignatureExample) {
  PayCenterRequest r("key", 1, nullptr);
  // Drops what the constructor added. Its nonce is random, and with it no fixed digest could be
  // written down as the expected result.
  r.Params.clear();
  r.AddParam("b", "x");
  // Added after "b" on purpose: the digest matches only if signing puts "a" first.
  r.AddParam("a", 1);
  r.GenSignature(kAppSecret);
  EXPECT_EQ(r.signature, NetWork::HashUtils::Md5Hex("YQ==MQ==&Yg==eA==&" + kAppSecret));
  EXPECT_EQ(Keys(r), (std::vector<std::string>{"a", "b"}));
}

TEST_F(PayCenterWire, CommonParametersSignInKeyOrder) {
  Engine::TestWorld world;
  PayCenterRequest r("app-key-1", 12345, nullptr);
  EXPECT_EQ(Keys(r), (std::vector<std::string>{"nonce", "app_key", "app_user_id"}));
  // Taken before signing, because index 0 holds the nonce only until the sort moves app_key there.
  std::string nonce = r.Params[0].Text();
  // Signing adds the timestamp and sorts Params, yet the returned fields keep the order of
  // insertion. Three constructor parameters, the timestamp and the signature make the five fields
  // checked below.
  auto fields = r.SetFormFields(kAppSecret);
  EXPECT_EQ(Keys(r), (std::vector<std::string>{"app_key", "app_user_id", "nonce", "timestamp"}));
  EXPECT_EQ(
      r.signature,
      ExpectedSignature(
          {{"app_key", "app-key-1"}, {"app_user_id", "12345"}, {"nonce", nonce}, {"timestamp", std::to_string(kNow)}}));
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].name, "nonce");  // insertion order on the wire
  EXPECT_EQ(fields[4].name, "signature");
  EXPECT_EQ(fields[4].value, r.signature);
}

TEST_F(PayCenterWire, NoncesAreSixteenFreshCharacters) {
  Engine::TestWorld world;
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string n = PayCenterRequest::CreateNoncestr();
    EXPECT_EQ(n.size(), 16u);
    EXPECT_EQ(n.find_first_not_of(PayCenterRequest::nonceChars), std::string::npos) << n;
    seen.insert(n);
  }
  // The set drops repeats, so any nonce drawn twice would leave fewer than 50.
  EXPECT_EQ(seen.size(), 50u);
  PayCenterRequest a("k", 1, nullptr), b("k", 1, nullptr);
  EXPECT_NE(a.Params[0].Text(), b.Params[0].Text());
}

// Every start's engine generator begins from the same seed; the first query of a start must
// still carry a nonce no earlier start sent.
TEST_F(PayCenterWire, TheFirstNonceOfEveryStartIsNew) {
  std::set<std::string> firsts;
  for (int start = 0; start < 5; ++start) {
    // A new world in each pass stands for one start of the program; it is gone before the next
    // pass begins.
    Engine::TestWorld world;
    firsts.insert(NetWorkPayC::QueryOrderRequest("sbx1").Params[0].Text());
  }
  EXPECT_EQ(firsts.size(), 5u);
}

TEST_F(PayCenterWire, FormSendsDefaultTextsAndJsonSendsTypedValues) {
  PayCenterRequest form("k", 7, nullptr);
  form.Params.erase(form.Params.begin());  // a fixed nonce-free list keeps the texts exact
  form.AddParam("amount", 4.99);
  form.AddParam("sandbox", false);
  auto fields = form.SetFormFields(kAppSecret);
  // With the nonce erased, app_key and app_user_id take indexes 0 and 1, so the added parameters
  // start at 2.
  EXPECT_EQ(fields[2].name, "amount");
  EXPECT_EQ(fields[2].value, "4.99");
  // Form texts write a boolean with a capital letter, while the JSON body below carries a bare
  // false.
  EXPECT_EQ(fields[3].value, "False");

  PayCenterRequest json("k", 7, nullptr);
  json.Params.erase(json.Params.begin());
  json.AddParam("amount", 4.99);
  json.AddParam("pay_status", 3);
  json.AddParam("sandbox", false);
  // Larger than the signed 64-bit maximum of 9223372036854775807, so the value survives only if it
  // stays unsigned all the way into the body.
  json.AddParam("big", uint64_t{18000000000000000000ull});
  json.useRawData = true;
  auto built = json.BuildHttpRequest("http://127.0.0.1:9/api/v1", kAppSecret);
  // The body must match to the character: members in insertion order, numbers and booleans without
  // quotes, then the timestamp, and the signature last because it is made over everything before
  // it.
  EXPECT_EQ(built.rawBody, R"({"app_key":"k","app_user_id":7,"amount":4.99,"pay_status":3,"sandbox":false,)"
                           R"("big":18000000000000000000,"timestamp":)" +
                               std::to_string(kNow) + R"(,"signature":")" + json.signature + "\"}");
  EXPECT_EQ(built.headers.at(0).second, "application/json");
}

TEST_F(PayCenterWire, GetQueryAndFreshTimestampOnEveryAttempt) {
  PayCenterRequest r("k", 7, nullptr);
  r.api = "client/orders/query";
  r.isGet = true;
  r.AddParam("order_no", "A&B");
  auto first = r.BuildHttpRequest("http://127.0.0.1:9/api/v1", kAppSecret);
  // In a GET the signature leads the query string, unlike the form and JSON layouts, where it
  // comes last.
  EXPECT_NE(first.url.find("/api/v1/client/orders/query?signature=" + r.signature + "&"), std::string::npos);
  // The "&" inside the value has to be escaped as %26; sent raw it would end order_no at "A" and
  // start another parameter.
  EXPECT_NE(first.url.find("&order_no=A%26B&"), std::string::npos) << first.url;
  std::string sig = r.signature;
  // Builds the same request again 30 seconds later. The old timestamp must be replaced, not joined
  // by a second one, and the signature must follow the new value.
  NetWork::ServerTimeTool::serverTimeSpanSeconds = kNow + 30;
  auto second = r.BuildHttpRequest("http://127.0.0.1:9/api/v1", kAppSecret);
  EXPECT_NE(second.url.find("timestamp=" + std::to_string(kNow + 30)), std::string::npos);
  EXPECT_NE(r.signature, sig);
  int stamps = 0;
  for (const auto& p : r.Params) stamps += p.key == "timestamp";
  EXPECT_EQ(stamps, 1);
}

TEST_F(PayCenterWire, SignedTextIsNeverLogged) {
  PayCenterRequest r("k", 7, nullptr);
  r.api = "payments/paypal";
  Engine::LogCapture log;
  r.SetFormFields(kAppSecret);
  EXPECT_TRUE(log.Contains("payments/paypal"));
  EXPECT_TRUE(log.Contains(r.signature));
  // The signed text ends with the secret, so logging that text would reveal it. The path and the
  // finished digest may appear.
  EXPECT_FALSE(log.Contains(kAppSecret));
}

TEST(PayCenterResponse, EnvelopeReadings) {
  auto ok = PayCenterResponse::ToObject<NetWorkPayC::LaunchPaypalResponse>(
      R"({"info":"","status":1,"data":{"step":"open_url","order_no":"N1","url":"https://p","monitor":{"sub_string":["ok"]}}})");
  EXPECT_FALSE(ok->IsFailed());
  EXPECT_EQ(ok->data.order_no, "N1");
  EXPECT_EQ(ok->ErrorString(), "");
  // With no error in the answer the user text still falls back to a general phrase, although
  // ErrorString is empty.
  EXPECT_EQ(ok->ErrorStringToUser(), "Charge Failed");

  auto bad =
      PayCenterResponse::ToObject<PayCenterResponse>(R"({"status":0,"error":{"error_code":7,"error_msg":"no"}})");
  EXPECT_TRUE(bad->IsFailed());
  EXPECT_EQ(bad->ErrorString(), "error_code=7,error_msg=no");
  EXPECT_EQ(bad->ErrorStringToUser(), "no");

  // A missing status reads as -1, which counts as failed; only the answers with status 1 in this
  // test are successes.
  auto none = PayCenterResponse::ToObject<PayCenterResponse>("{}");
  EXPECT_EQ(none->Status(), -1);
  EXPECT_TRUE(none->IsFailed());

  // A member of the wrong type does not throw out of ToObject. It yields an object with error
  // filled in, which is failed even though the envelope itself says status 1.
  auto broken = PayCenterResponse::ToObject<NetWorkPayC::QueryOrderResponse>(R"({"status":1,"data":{"status":"x"}})");
  EXPECT_TRUE(broken->IsFailed());
  EXPECT_TRUE(broken->error.has_value());

  auto q = PayCenterResponse::ToObject<NetWorkPayC::QueryOrderResponse>(R"({"status":1,"data":{"status":3}})");
  EXPECT_EQ(static_cast<NetWorkPayC::QueryOrderState>(q->data.status), NetWorkPayC::QueryOrderState::PaySuccess);
}

// Encrypts a script with AES-256-CBC and returns it as Base64. OpenSSL takes the key and iv as
// bare pointers and reads 32 and 16 bytes from them, so callers must pass at least that much.
std::string SealScript(const std::string& key, const std::string& iv, const std::string& text) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // CBC padding adds between 1 and 16 bytes, so 32 spare bytes are enough. A script of 27 bytes,
  // for instance, becomes 32.
  std::string out(text.size() + 32, '\0');
  int len = 0, total = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                     reinterpret_cast<const unsigned char*>(iv.data()));
  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  total = len;
  // Writes the last padded block behind what the update produced, then leaves its own length in
  // len; the two lengths together give the real size for the resize below.
  EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(total + len));
  return Base64::Encode(out);
}

TEST(LaunchCreditCardResponse, HelperScriptsOpenWithTheAppSecret) {
  const std::string iv = "abcdefghijklmnop";
  NetWorkPayC::LaunchCreditCardResponse::Data d;
  // A helper pairs an address with "iv#sealed script". Five of the seven entries are unusable: an
  // empty address, a second "#", no "#", an iv of 5 bytes instead of 16, and text that is not
  // Base64. The good entry at the end shows that a bad one is skipped without stopping the rest.
  d.helpers = {{"checkout", iv + "#" + SealScript(kAppSecret, iv, "document.forms[0].submit();")},
               {"", iv + "#" + SealScript(kAppSecret, iv, "skipped: no address")},
               {"three", iv + "#x#y"},
               {"nohash", "plain"},
               {"badiv", "short#" + SealScript(kAppSecret, iv, "x")},
               {"notb64", iv + "#!!!"},
               {"second", iv + "#" + SealScript(kAppSecret, iv, "go();")}};
  Engine::LogCapture log;
  auto scripts = d.HelperToJavaScript(kAppSecret);
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].sub_string, "checkout");
  EXPECT_EQ(scripts[0].script, "document.forms[0].submit();");
  EXPECT_EQ(scripts[1].sub_string, "second");
  EXPECT_EQ(scripts[1].script, "go();");
  EXPECT_FALSE(log.Contains(kAppSecret));
}

// The top-level members of a JSON body as a server that checks the signature reads them: each
// number by the text it was written with, texts as they are, booleans as True/False.
std::vector<std::pair<std::string, std::string>> JsonMembersAsSent(const std::string& body) {
  // Reads events instead of a parsed tree because a tree would keep a fraction only as a double
  // and lose the text it was sent as, and the signature covers that text. A repeated key is
  // recorded twice, where a tree would keep one value.
  struct Reader : nlohmann::json_sax<nlohmann::json> {
    std::vector<std::pair<std::string, std::string>> out;
    std::string member;
    int depth = 0;
    void Put(std::string v) {
      // Only values directly inside the outer object count. Keys met deeper down overwrite member,
      // which does no harm: values there are dropped here, and the next outer value is preceded by
      // its own key.
      if (depth == 1) out.emplace_back(member, std::move(v));
    }
    bool null() override { return true; }
    bool boolean(bool v) override {
      Put(v ? "True" : "False");
      return true;
    }
    bool number_integer(number_integer_t v) override {
      Put(std::to_string(v));
      return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
      Put(std::to_string(v));
      return true;
    }
    // The second argument is the number exactly as it stood in the body, such as "1e-07"; the
    // converted value is ignored.
    bool number_float(number_float_t, const string_t& text) override {
      Put(text);
      return true;
    }
    bool string(string_t& v) override {
      Put(v);
      return true;
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
      ++depth;
      return true;
    }
    bool key(string_t& k) override {
      member = k;
      return true;
    }
    bool end_object() override {
      --depth;
      return true;
    }
    bool start_array(std::size_t) override {
      ++depth;
      return true;
    }
    bool end_array() override {
      --depth;
      return true;
    }
    // Returning false ends the parse, and the members read up to that point stay in out.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
  } reader;
  nlohmann::json::sax_parse(body, &reader);
  return reader.out;
}

// ---- the sender against a loopback payment centre ---------------------------------------

class PayCenterManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plays the payment centre: collects the parameters from a JSON or form body, checks the
    // signature, records what came and answers with the status and body the test has set.
    server.http().Post(R"(/api/v1/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::vector<std::pair<std::string, std::string>> params;
      if (req.get_header_value("Content-Type") == "application/json") {
        params = JsonMembersAsSent(req.body);
      } else {
        for (const auto& [k, v] : req.params) params.emplace_back(k, v);
      }
      std::string sig;
      // The signature does not cover itself, so it is taken out before the rest is hashed again.
      // erase already returns the next element, hence the advance only in the other branch.
      for (auto it = params.begin(); it != params.end();) {
        if (it->first == "signature") {
          sig = it->second;
          it = params.erase(it);
        } else {
          ++it;
        }
      }
      // The handler runs on a server thread while the test reads these fields from its own, so
      // both sides take mu.
      std::lock_guard<std::mutex> l(mu);
      ++hits;
      // Later values win for a repeated key. The map is not cleared between requests, so a key
      // from an earlier request stays until it is overwritten.
      for (const auto& [k, v] : params) lastParams[k] = v;
      timestamps.push_back(lastParams["timestamp"]);
      // Once false it stays false, so one bad signature among several requests is not hidden by a
      // good one after it.
      signatureOk = signatureOk && sig == ExpectedSignature(params);
      appKey = lastParams["app_key"];
      if (status == 200) {
        res.set_content(body, "application/json");
      } else {
        res.status = status;
        res.set_content("busy", "text/plain");
      }
    });
    ASSERT_TRUE(server.Start());
  }

  // Sets up the configuration object and the sender inside one build scope. The root is given
  // bare; the manager's APIURL comes out as root + "/api/v1". Tests that want to choose the
  // outcomes themselves replace client afterwards.
  void Build(const std::string& root) {
    Engine::World::BuildScope scope(*w);
    auto& fd = w->CreateGameObject("PayFramework").AddComponent<NetWorkPayC::FunctionDefine>();
    fd.payCenterUrl = root;
    fd.payCenterAppKey = "app-key-1";
    fd.payCenterAppSecret = kAppSecret;
    manager = &w->CreateGameObject("PayCenterManager").AddComponent<PayCenterManager>();
    manager->client = std::make_shared<Platform::CurlHttpClient>();
  }

  // Posts a request and runs the world until it is settled, collecting results in answers. It
  // overwrites OnResult, so a test that needs its own handler there must post by itself;
  // OnNoAnswer is left as the test set it.
  void Run(std::shared_ptr<PayCenterRequest> r, int frames = 3000) {
    r->OnResult = [this](const std::string& text) { answers.push_back(text); };
    w->Frames(1);
    r->Post();
    // Both conditions are needed: during the wait between two attempts nothing is in flight, but
    // the request still holds its entry in uniqueAPIs.
    KorvaneTest::Pump(
        *w, [&] { return PayCenterManager::uniqueAPIs.empty() && manager->client->InFlight() == 0; }, frames);
    w->Frames(2);
  }

  KorvaneTest::LoopbackServer server;
  // Held by pointer so that a test can swap in a fresh world. The world owns the manager, so after
  // a swap the manager pointer is stale until Build sets it again.
  std::unique_ptr<Engine::TestWorld> w = std::make_unique<Engine::TestWorld>();
  PayCenterManager* manager = nullptr;
  std::vector<std::string> answers;
  std::mutex mu;
  int hits = 0;
  int status = 200;
  // Starts true and would remain so if nothing arrived, which is why the tests reading it first
  // check how many requests came in.
  bool signatureOk = true;
  std::string appKey;
  std::vector<std::string> timestamps;
  std::map<std::string, std::string> lastParams;
  std::string body = R"({"info":"","status":1,"data":{"status":3,"order_no":"N7"}})";
};

TEST_F(PayCenterManagerTest, SignedQueryGetsTheRawAnswer) {
  Build(server.root());
  auto q = std::make_shared<NetWorkPayC::QueryOrderRequest>("N7");
  q->AddParam("pay_status", 1);
  Run(q);
  ASSERT_EQ(answers.size(), 1u);
  auto r = PayCenterResponse::ToObject<NetWorkPayC::QueryOrderResponse>(answers[0]);
  EXPECT_FALSE(r->IsFailed());
  EXPECT_EQ(r->data.status, static_cast<int>(NetWorkPayC::QueryOrderState::PaySuccess));
  std::lock_guard<std::mutex> l(mu);
  EXPECT_EQ(hits, 1);
  EXPECT_TRUE(signatureOk);
  EXPECT_EQ(appKey, "app-key-1");
  EXPECT_EQ(PayCenterManager::APIURL, server.root() + "/api/v1");
}

// A launch answer holds the checkout address with its page token: the log gets the path, the
// status and the order number, nothing more.
TEST_F(PayCenterManagerTest, TheLogNamesTheAnswerButNeverItsPageToken) {
  body = R"({"info":"Request Successfully","status":1,"data":{"step":"webview","order_no":"sbx77",)"
         R"("url":"http://pay.example/checkout/paypal/sbx77?t=PageTokenSecret42","monitor":{"sub_string":[]}}})";
  Build(server.root());
  Engine::LogCapture log;
  Run(std::make_shared<NetWorkPayC::LaunchPaypalRequest>());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NE(answers[0].find("PageTokenSecret42"), std::string::npos) << "the caller gets the whole answer";
  EXPECT_TRUE(log.Contains("[payments/paypal] status=1 order_no=sbx77"));
  EXPECT_FALSE(log.Contains("PageTokenSecret42"));
  EXPECT_FALSE(log.Contains("checkout/paypal"));
}

TEST_F(PayCenterManagerTest, HttpErrorBecomesAFailedEnvelopeWithoutRetry) {
  status = 500;
  Build(server.root());
  Run(std::make_shared<NetWorkPayC::LaunchPaypalRequest>());
  // An HTTP error is still an answer: it goes to OnResult as an envelope with status 0, and the
  // single hit shows that no attempt followed.
  ASSERT_EQ(answers.size(), 1u);
  auto r = PayCenterResponse::ToObject<PayCenterResponse>(answers[0]);
  EXPECT_EQ(r->Status(), 0);
  EXPECT_TRUE(r->IsFailed());
  ASSERT_TRUE(r->error);
  EXPECT_EQ(r->error->error_msg,
            "Request Successfully, but server error. Status Code: 500-Internal Server Error, Text: busy");
  // The user sees the general phrase; the status code and the server's text stay in error_msg.
  EXPECT_EQ(r->ErrorStringToUser(), "Charge Failed");
  std::lock_guard<std::mutex> l(mu);
  EXPECT_EQ(hits, 1);
}

TEST_F(PayCenterManagerTest, NetworkFailuresAreRetriedSilently) {
  KorvaneTest::ClosingServer closing;
  Build(closing.root());
  auto query = std::make_shared<NetWorkPayC::QueryOrderRequest>("N7");
  // Shorter than a query's default of 2 seconds, to keep the five attempts quick.
  query->repeatSpace = 0.1f;
  int lost = 0;
  query->OnNoAnswer = [&] { ++lost; };
  Run(query);
  EXPECT_EQ(closing.accepted.load(), 5);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(lost, 1) << "after the last attempt the caller hears that no answer came";
}

TEST_F(PayCenterManagerTest, ALaunchTheServerDroppedIsNotSentAgain) {
  // An answered query leaves a kept-alive connection; the server then drops every launch.
  KorvaneTest::ScriptedServer dropping(1, KorvaneTest::ScriptedServer::Then::Drop,
                                       R"({"info":"","status":1,"data":{"status":3}})");
  ASSERT_GT(dropping.port(), 0);
  Build(dropping.root());
  Run(std::make_shared<NetWorkPayC::QueryOrderRequest>("N7"));
  ASSERT_EQ(answers.size(), 1u);
  auto launch = std::make_shared<NetWorkPayC::LaunchPaypalRequest>();
  launch->repeatSpace = 0.1f;
  int lost = 0;
  launch->OnNoAnswer = [&] { ++lost; };
  Engine::LogCapture log;
  Run(launch);
  // One arrival for the query and one for the launch. After a dropped connection the server may
  // already have acted on the launch, so a repeat could start a second order.
  EXPECT_EQ(dropping.arrivals.load(), 1 + 1) << "the launch reached the server once";
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(lost, 1);
  EXPECT_TRUE(log.Contains("[payments/paypal] went out and its answer was lost; it is not sent again"));
}

// A launch is sent again only while it provably never left; a query whatever became of it.
TEST_F(PayCenterManagerTest, OnlyALaunchThatNeverLeftIsSentAgain) {
  // One kind of failure with the attempts it should lead to. The sent flag tells whether the
  // request had left before failing, and it decides for launches: Error gives 5 attempts with
  // false but 1 with true. Queries make 5 in each case.
  struct Case {
    const char* what;
    Platform::HttpRequestState state;
    bool sent;
    int launchAttempts, queryAttempts;
  };
  const Case cases[] = {
      {"timed out connecting", Platform::HttpRequestState::ConnectionTimedOut, false, 5, 5},
      {"connection refused", Platform::HttpRequestState::Error, false, 5, 5},
      {"timed out after sending", Platform::HttpRequestState::TimedOut, true, 1, 5},
      {"reset after sending", Platform::HttpRequestState::Error, true, 1, 5},
  };
  for (const auto& c : cases)
    for (bool isLaunch : {true, false}) {
      auto fake = std::make_shared<Platform::FakeHttpClient>();
      // Each combination gets its own world and manager. The address given to Build is not
      // contacted, since the fake client takes over before the first frame.
      w = std::make_unique<Engine::TestWorld>();
      Build("http://127.0.0.1:1");
      manager->client = fake;
      w->Frames(1);
      std::shared_ptr<PayCenterRequest> r;
      if (isLaunch)
        r = std::make_shared<NetWorkPayC::LaunchCreditCardRequest>();
      else
        r = std::make_shared<NetWorkPayC::QueryOrderRequest>("N7");
      int lost = 0;
      r->OnNoAnswer = [&] { ++lost; };
      r->Post();
      // Fails each attempt as soon as it is pending; between attempts there is none and the world
      // just moves on. The limit of 2000 steps of 1/30 s, about 66 simulated seconds, ends the
      // loop if the caller is never told.
      for (int i = 0; i < 2000 && lost == 0; ++i) {
        if (auto p = fake->Pending()) fake->Fail(p->id, c.state, "broken", c.sent);
        w->Step(1.0f / 30);
      }
      EXPECT_EQ(static_cast<int>(fake->sent().size()), isLaunch ? c.launchAttempts : c.queryAttempts)
          << c.what << (isLaunch ? " (launch)" : " (query)");
      EXPECT_EQ(lost, 1) << c.what;
    }
}

// A JSON body carries numbers by the same text the signature was made over, and one member per
// key (the value added last), which is also the one signed.
TEST_F(PayCenterManagerTest, JsonBodyCarriesWhatWasSigned) {
  Build(server.root());
  auto launch = std::make_shared<NetWorkPayC::LaunchPaypalRequest>();
  launch->useRawData = true;
  launch->AddParam("app_order_id", "A-1");
  // A float has to be written from its own precision. Widened to double first, it would come out
  // as 0.10000000149011612 instead of 0.1.
  launch->AddParam("amount", 0.1f);
  // Whole and very large or small values are where two number writers tend to differ: the texts
  // expected below are "5", "1e-07" and "1e+21", in the body and in the signed text alike.
  launch->AddParam("fee", 5.0);
  launch->AddParam("rate", 1e-7);
  launch->AddParam("big", 1e21);
  launch->AddParam("currency", "EUR");
  launch->AddParam("currency", "USD");
  launch->AddParam("pay_status", 3);
  launch->AddParam("sandbox", false);
  launch->AddParam("ratio", std::numeric_limits<double>::quiet_NaN());  // no JSON number: left out
  Engine::LogCapture log;
  Run(launch);
  EXPECT_TRUE(log.Contains("PayCenterRequest Wrong WWWForm Field key=ratio"));
  std::lock_guard<std::mutex> l(mu);
  EXPECT_EQ(hits, 1);
  EXPECT_TRUE(signatureOk) << "the server could not verify the body it got";
  EXPECT_EQ(lastParams["amount"], "0.1");
  EXPECT_EQ(lastParams["fee"], "5");
  EXPECT_EQ(lastParams["rate"], "1e-07");
  EXPECT_EQ(lastParams["big"], "1e+21");
  EXPECT_EQ(lastParams["currency"], "USD");
  EXPECT_EQ(lastParams["pay_status"], "3");
  EXPECT_EQ(lastParams["sandbox"], "False");
  EXPECT_FALSE(lastParams.count("ratio"));
}

// What the callers make of the payment centre's answers: a null member is an absent one; an
// order state that does not fit an int, or an answer nested absurdly deep, is unreadable and
// so a failed call (never an order that reads as paid).
TEST_F(PayCenterManagerTest, AnswersAreReadSafely) {
  // 60000 nested arrays. They follow a readable status of 3 in the body, so an answer kept in part
  // would look like a paid order.
  std::string deep;
  for (int i = 0; i < 60000; ++i) deep += "[";
  for (int i = 0; i < 60000; ++i) deep += "]";
  struct Case {
    const char* what;
    std::string body;
    bool failed;
    int orderStatus;
  };
  // The numbers are chosen so that a careless conversion would look right. 4294967299 is 2^32 + 3
  // and cut to 32 bits gives 3, the paid state; 3.5 cut to an integer gives 3 as well; 4294967297
  // is 2^32 + 1 and would pass for the envelope status 1. Null data, by contrast, is a successful
  // call whose order state keeps its default of 0.
  const Case cases[] = {
      {"null members", R"({"info":null,"status":1,"error":null,"data":{"status":3,"order_no":null,"fee":null}})", false,
       3},
      {"null data", R"({"info":"","status":1,"data":null})", false, 0},
      {"state beyond int", R"({"info":"","status":1,"data":{"status":4294967299}})", true, 0},
      {"fractional state", R"({"info":"","status":1,"data":{"status":3.5}})", true, 0},
      {"envelope status beyond int", R"({"info":"","status":4294967297,"data":{"status":3}})", true, 0},
      {"nested too deep", R"({"info":"","status":1,"data":{"status":3,"x":)" + deep + "}}", true, 0},
  };
  Build(server.root());
  for (const auto& c : cases) {
    // The cases share one world and server, so the previous answer has to go before the count is
    // checked.
    answers.clear();
    body = c.body;
    Run(std::make_shared<NetWorkPayC::QueryOrderRequest>("N7"));
    ASSERT_EQ(answers.size(), 1u) << c.what;
    auto r = PayCenterResponse::ToObject<NetWorkPayC::QueryOrderResponse>(answers[0]);
    EXPECT_EQ(r->IsFailed(), c.failed) << c.what << ": " << r->ErrorString().substr(0, 200);
    EXPECT_EQ(r->data.status, c.orderStatus) << c.what;
    if (c.failed) {
      EXPECT_TRUE(r->error.has_value()) << c.what;
    }
  }
}

TEST_F(PayCenterManagerTest, RetryIsSignedWithAFreshTime) {
  KorvaneTest::ClosingServer closing;
  Build(server.root());
  auto q = std::make_shared<NetWorkPayC::QueryOrderRequest>("N7");
  // Longer than one second, because timestamps count whole seconds and the retry must show a
  // different one.
  q->repeatSpace = 1.5f;
  // Set by hand instead of through Run, which would carry the request to its end before the
  // address could be changed.
  q->OnResult = [this](const std::string& text) { answers.push_back(text); };
  w->Frames(1);
  // The first attempt goes to a server that drops the connection, the retry to the real one.
  PayCenterManager::APIURL = closing.root() + "/api/v1";
  q->Post();
  auto stampOf = [&] {
    for (const auto& p : q->Params)
      if (p.key == "timestamp") return p.Text();
    return std::string();
  };
  std::string first = stampOf();
  // Waits until the first attempt has been accepted and is over, so the address changes during the
  // pause before the retry.
  KorvaneTest::Pump(*w, [&] { return closing.accepted.load() >= 1 && manager->client->InFlight() == 0; });
  // The address is read for each attempt, not fixed when the request is posted, so the retry goes
  // to the server set here.
  PayCenterManager::APIURL = server.root() + "/api/v1";
  KorvaneTest::Pump(
      *w, [&] { return !answers.empty(); }, 3000);
  ASSERT_EQ(answers.size(), 1u);
  std::lock_guard<std::mutex> l(mu);
  ASSERT_EQ(timestamps.size(), 1u);
  EXPECT_TRUE(signatureOk);
  EXPECT_EQ(timestamps[0], stampOf());
  EXPECT_NE(timestamps[0], first);
  // Counts down with each attempt: 5 at the start, less the dropped one and the answered one.
  EXPECT_EQ(q->repeat, 3);
}

TEST_F(PayCenterManagerTest, OnePathInFlightAtATimeAndEndpointDefaults) {
  Build(server.root());
  w->Frames(1);
  auto a = std::make_shared<NetWorkPayC::LaunchPaypalRequest>();
  auto b = std::make_shared<NetWorkPayC::LaunchPaypalRequest>();
  EXPECT_EQ(a->repeat, 5);
  EXPECT_EQ(a->repeatSpace, 1.0f);
  EXPECT_EQ(a->timeout, 30);
  int calls = 0;
  a->OnResult = b->OnResult = [&](const std::string&) { ++calls; };
  a->Post();
  // The second launch for a path already in flight is turned away and its OnResult is not called,
  // unlike a second query for the same order, which shares the answer. The extra frames after the
  // pump would expose a late second call.
  b->Post();
  KorvaneTest::Pump(*w, [&] { return calls > 0 && PayCenterManager::uniqueAPIs.empty(); });
  w->Frames(5);
  EXPECT_EQ(calls, 1);
  auto m = std::make_shared<NetWorkPayC::GetMerchantRequest>("g1");
  EXPECT_EQ(m->api, "pay/merchant");
  EXPECT_EQ(m->Params.back().key, "version");
  auto q = NetWorkPayC::QueryOrderRequest("N1");
  EXPECT_EQ(q.repeatSpace, 2.0f);
  EXPECT_EQ(q.timeout, 60);
  NetWorkPayC::PayCenterRequest named("k", 1, nullptr);
  named.SetWaitName("Deposit");
  EXPECT_EQ(named.waitName(), "PayC_Deposit");
}

// Order queries are in flight per order: queries for three orders all go out at once, and a
// query for an order already being asked after goes nowhere but gets that query's answer.
TEST_F(PayCenterManagerTest, QueriesAreInFlightPerOrder) {
  auto fake = std::make_shared<Platform::FakeHttpClient>();
  Build(server.root());
  manager->client = fake;
  w->Frames(1);
  std::map<std::string, std::vector<std::string>> heard;
  // Sends one query and files its answers under who, which is copied because the callback runs
  // after this lambda has returned. The local pointer is gone by then too, so the sender has to
  // keep the request alive.
  auto ask = [&](const std::string& order, const std::string& who) {
    auto q = std::make_shared<NetWorkPayC::QueryOrderRequest>(order);
    q->OnResult = [&heard, who](const std::string& text) { heard[who].push_back(text); };
    q->Get();
  };
  Engine::LogCapture log;
  ask("N1", "reconciler N1");
  ask("N2", "reconciler N2");
  ask("N3", "reconciler N3");
  ask("N1", "checkout N1");
  w->Frames(1);
  ASSERT_EQ(fake->sent().size(), 3u) << "one query per order";
  EXPECT_TRUE(log.Contains("[client/orders/query order_no=N1] is being asked already; this one gets that answer"));
  for (const auto& s : fake->sent()) {
    // Skips the 9 characters of "order_no=" and takes the next 2, so the order numbers here must
    // be two characters long. Reading the order from the address avoids relying on the sequence in
    // which the queries went out.
    std::string order = s.request.url.substr(s.request.url.find("order_no=") + 9, 2);
    fake->RespondStatus(s.id, 200, R"({"info":"","status":1,"data":{"order_no":")" + order + R"(","status":3}})");
  }
  w->Frames(2);
  for (const char* who : {"reconciler N1", "reconciler N2", "reconciler N3", "checkout N1"})
    EXPECT_EQ(heard[who].size(), 1u) << who;
  EXPECT_NE(heard["checkout N1"].at(0).find("\"N1\""), std::string::npos);
  EXPECT_TRUE(PayCenterManager::uniqueAPIs.empty());

  // A joined query whose leader gets no answer hears that too.
  int lost = 0;
  auto leader = std::make_shared<NetWorkPayC::QueryOrderRequest>("N4");
  // One attempt only, so the single failure below is final and the joined query hears of it
  // without a retry in between.
  leader->repeat = 1;
  auto joiner = std::make_shared<NetWorkPayC::QueryOrderRequest>("N4");
  joiner->OnNoAnswer = [&] { ++lost; };
  leader->Get();
  joiner->Get();
  w->Frames(1);
  ASSERT_TRUE(fake->Pending());
  fake->Fail(fake->Pending()->id, Platform::HttpRequestState::TimedOut, "silence");
  w->Frames(2);
  EXPECT_EQ(lost, 1);
}

}  // namespace
