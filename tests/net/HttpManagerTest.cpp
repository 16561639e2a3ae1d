/*
 * Runs HttpManager over real HTTP against a scripted server on loopback and checks both ends: what
 * the server received and what the caller's callback got. Backend takes each request apart,
 * recomputes its signature, records it as a Seen and then plays the answer the test set for that
 * path. HttpManagerTest holds that server and an engine scene, and its Send posts a request and
 * pumps frames until no retry is left. Server threads and the test thread meet in Backend, whose
 * lock guards the scripts and the records. Scripts have to be set before the request goes out.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "net/Base64.h"
#include "net/ChargeCreateRequest.h"
#include "net/ChargeCreateResponse.h"
#include "net/ChargeMallRequest.h"
#include "net/ChargeWebviewCommitRequest.h"
#include "net/ChargeWebviewCommitResponse.h"
#include "net/CraeteOrderPayCResponse.h"
#include "net/HashUtils.h"
#include "net/HttpManager.h"
#include "net/LoopbackServer.h"
#include "net/ResponseParser.h"
#include "pay/FunctionDefine.h"
#include "pay/WaittingUI.h"
#include "platform/http/CurlHttpClient.h"

namespace {

using KorvaneTest::Pump;
using NetWork::HttpManager;
using NetWork::HttpRequest;
using NetWork::Response;

const std::string kSecret = "s3cr3t";
// Sixteen characters, which makes the cipher AES-128, the one size AesCbcDecrypt handles.
const std::string kAesKey = "0123456789abcdef";

// ---- what the backend does with a request, written independently of the client ----------

std::string Sha1(const std::string& s) { return NetWork::HashUtils::Sha1Hex(s); }

// Builds the text whose SHA-1 is the signature: pairs sorted by key, joined as a query without any
// escaping, then the secret. The pairs name=a and id=1 give "id=1&name=a" followed by the secret.
// The list is taken by value because it is sorted in place.
std::string SignedText(std::vector<std::pair<std::string, std::string>> params) {
  // A stable sort keeps pairs with equal keys in the order they arrived. A key sent twice would
  // otherwise have no defined signing text.
  std::stable_sort(params.begin(), params.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::string text;
  for (size_t i = 0; i < params.size(); ++i) text += (i ? "&" : "") + params[i].first + "=" + params[i].second;
  return text + kSecret;
}

// Opens a zlib stream of up to 1 MiB of plain text. A larger or damaged stream gives an empty
// string, which the caller then fails to decode or parse.
std::string Inflate(const std::string& stream) {
  std::string out(1 << 20, '\0');
  uLongf len = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(stream.data()),
                 stream.size()) != Z_OK)
    return {};
  out.resize(len);
  return out;
}

// Packs an answer for the zipped cases. compressBound gives the worst-case size, so the buffer
// suffices, and it is cut to the real length afterwards.
std::string Deflate(const std::string& text) {
  std::string out(compressBound(text.size()), '\0');
  uLongf len = out.size();
  compress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(len);
  return out;
}

// Opens AES-128-CBC with PKCS#7 padding through OpenSSL. Failure gives an empty string: parsed as
// JSON, that is no object, so the request ends up without a signature and is refused.
std::string AesCbcDecrypt(const std::string& key, const std::string& iv, const std::string& cipher) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string out(cipher.size() + 16, '\0');
  int len = 0, total = 0;
  bool ok =
      EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
      EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                        reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size())) == 1;
  total = len;
  // Final writes behind the bytes of Update and verifies the padding. len is reused, so the first
  // count was saved in total.
  ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return {};
  out.resize(static_cast<size_t>(total + len));
  return out;
}

// One request as the server understood it, kept for the test to inspect afterwards.
struct Seen {
  std::string path;
  // One value for each key: where a form sends a key twice, the later pair overwrites the earlier.
  // The signature is checked on the full list of pairs, not on this map.
  std::map<std::string, std::string> params;
  std::vector<std::pair<std::string, std::string>> headers;  // the three fixed ones, in order
  // For a sealed body this covers both signatures, because a wrong outer one empties the content
  // before the inner one is checked.
  bool signatureOk = false;
  bool encrypted = false;
  // Content of the multipart part named "file". It is kept apart because it does not belong to the
  // signed parameters.
  std::string file;
};

// A backend on loopback: checks every signature (and opens sealed bodies), then answers with
// what the test scripted for the path.
class Backend {
 public:
  using Answer = std::function<void(const Seen&, httplib::Response&)>;

  // Both verbs lead to one handler. The captured part after /api/ is the key for scripts and
  // counts, so /api/charge/create/ becomes "charge/create/" with its closing slash.
  Backend() {
    server.http().Post(R"(/api/(.*))",
                       [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    server.http().Get(R"(/api/(.*))",
                      [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
  }
  bool Start() { return server.Start(); }
  std::string root() const { return server.root(); }

  // Sets or replaces the answer for a path, under the lock since a server thread may be looking
  // one up at the same time.
  void On(const std::string& path, Answer a) {
    std::lock_guard<std::mutex> l(mu_);
    answers_[path] = std::move(a);
  }
  void Json(const std::string& path, const std::string& body) {
    // The body is captured by value because the answer runs later on a server thread, when the
    // caller's string may be gone.
    On(path, [body](const Seen&, httplib::Response& res) { res.set_content(body, "application/json"); });
  }
  // Returns a copy made under the lock, so a test can walk through it while requests still arrive.
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> l(mu_);
    return seen_;
  }
  // Counts what reached the server, including requests refused for their signature or left without
  // a script.
  int Hits(const std::string& path) {
    auto s = seen();
    return static_cast<int>(std::count_if(s.begin(), s.end(), [&](const Seen& x) { return x.path == path; }));
  }

  KorvaneTest::LoopbackServer server;

 private:
  // Runs on a server thread. It brings the sealed JSON, plain JSON, multipart and form or query
  // shapes down to one list of pairs plus a signature, checks them in one place, records the
  // request and then answers.
  void Handle(const httplib::Request& req, httplib::Response& res) {
    Seen s;
    s.path = req.matches[1];
    // The loop fixes the order of the recorded headers, whatever order they arrived in. A missing
    // header shortens the list, which a test sees by its size.
    for (const char* h : {"UnityVer", "AppVer", "AppPlatform"})
      if (req.has_header(h)) s.headers.emplace_back(h, req.get_header_value(h));
    std::vector<std::pair<std::string, std::string>> params;
    std::string signature;
    if (req.get_header_value("Content-Type") == "application/json") {
      // Without exceptions, a malformed body becomes a discarded value. That is no object, so no
      // signature is found and the request is refused.
      auto j = nlohmann::json::parse(req.body, nullptr, false);
      if (j.contains("encrypted")) {
        s.encrypted = true;
        std::string e = j["encrypted"].get<std::string>();
        // The timestamp travels as a JSON number, but it is signed as decimal text.
        std::string t = std::to_string(j["timestamp"].get<int64_t>());
        // The outer signature covers the sealed text as it was sent, with the two fields already
        // in sorted order.
        bool outerOk = j["signature"] == Sha1("encrypted=" + e + "&timestamp=" + t + kSecret);
        // The layers come off from outside in: Base64, zlib, Base64 again, then AES with the first
        // 16 bytes as the IV.
        std::string sealed = Inflate(NetWork::Base64::Decode(e).value_or(""));
        std::string bytes = NetWork::Base64::Decode(sealed).value_or("");
        // Fewer than 32 bytes cannot hold an IV and one cipher block, so nothing is decrypted
        // then.
        std::string inner = bytes.size() >= 32 ? AesCbcDecrypt(kAesKey, bytes.substr(0, 16), bytes.substr(16)) : "";
        // The inner object takes the place of the envelope, so its parameters and its own
        // signature pass through the same code as a plain JSON body.
        j = nlohmann::json::parse(inner, nullptr, false);
        // A wrong outer signature discards the content even if it opened, and the request ends as
        // one with a bad signature.
        if (!outerOk) j = nlohmann::json();
      }
      if (j.is_object())
        for (auto& [k, v] : j.items()) {
          if (k == "signature") {
            signature = v.get<std::string>();
          } else {
            // Each parameter has to be a JSON text, even a number such as the charge id: get
            // throws on another type.
            params.emplace_back(k, v.get<std::string>());
          }
        }
    } else if (req.is_multipart_form_data()) {
      for (const auto& [k, part] : req.files) {
        if (k == "signature") {
          signature = part.content;
        } else if (k == "file") {
          // The file stays out of the pairs, and therefore out of the signing text.
          s.file = part.content;
        } else {
          params.emplace_back(k, part.content);
        }
      }
    } else {
      // httplib has already split and decoded the form body or the query, so "paypal & co" arrives
      // here in its plain form, which is also the form that is signed.
      for (const auto& [k, v] : req.params) {
        if (k == "signature") {
          signature = v;
        } else {
          params.emplace_back(k, v);
        }
      }
    }
    for (const auto& [k, v] : params) s.params[k] = v;
    // The test for an empty signature makes an unsigned request count as a bad one.
    s.signatureOk = !signature.empty() && signature == Sha1(SignedText(params));
    // The answer is copied under the lock but runs after it is released. Some answers sleep for
    // more than a second, and a held lock would stall the test thread in seen or Hits.
    Answer a;
    {
      std::lock_guard<std::mutex> l(mu_);
      // Recorded before the verdict, so refused requests count as hits too.
      seen_.push_back(s);
      auto it = answers_.find(s.path);
      if (it != answers_.end()) a = it->second;
    }
    if (!s.signatureOk) {
      res.set_content(R"({"code":1099,"message":"bad signature"})", "application/json");
    } else if (a) {
      a(s, res);
    } else {
      // A signed request to a path without a script gets a 404, which the client sees as an HTTP
      // error.
      res.status = 404;
    }
  }

  // Guards the two containers below, which the test thread and the server threads share.
  std::mutex mu_;
  std::map<std::string, Answer> answers_;
  std::vector<Seen> seen_;
};

// ---- the scene: settings holder, waiting indicator and the sender -----------------------

class HttpManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(backend.Start());
    NetWork::ResponseParser::Register<Response>("test/plain");
    NetWork::ResponseParser::Register<NetWork::ChargeMallResponse>("charge/mall");
    NetWork::ResponseParser::Register<Response>("game/start");
    // A parser that is registered but yields no record, which the client has to tell apart from a
    // path without a parser.
    NetWork::ResponseParser::Register(
        "test/none", [](const std::string&, const std::string&) { return std::shared_ptr<Response>(); });
    Build(backend.root());
  }

  // Fills the current world with the settings, the indicator, the sender and a parent for the
  // indicator. SetUp has already done this once, so a test that needs another address or
  // encryption calls Rebuild first.
  void Build(const std::string& root, bool encrypt = false) {
    Engine::TestWorld& world = *w;
    // Open until the end of the method, so each field is set before the first frame starts the
    // components.
    Engine::World::BuildScope scope(world);
    auto& go = world.CreateGameObject("PayFramework");
    auto& fd = go.AddComponent<NetWorkPayC::FunctionDefine>();
    fd.payCenterUrl = root;
    fd.authKey = kSecret;
    fd.isOpenMessageEncrypt = encrypt;
    fd.messageEncryptKey = kAesKey;
    waitting = &world.CreateGameObject("Waitting").AddComponent<NetWorkPayC::WaittingUI>();
    manager = &world.CreateGameObject("HttpManager").AddComponent<HttpManager>();
    manager->client = std::make_shared<Platform::CurlHttpClient>();
    screen = &world.CreateGameObject("ShopView").transform();
  }

  // A fresh scene (the old one goes first, so its singletons are gone).
  void Rebuild() {
    // The reset must come first. Assigning the new world directly would create it while the old
    // one and its singletons are still alive.
    w.reset();
    w = std::make_unique<Engine::TestWorld>();
  }

  // Sends and pumps until `answers` callbacks arrived and nothing is in flight any more.
  std::shared_ptr<HttpRequest> Send(std::shared_ptr<HttpRequest> r, int maxFrames = 2000) {
    r->OnResult = [this](std::shared_ptr<Response> resp) { results.push_back(resp); };
    w->Frames(1);  // Start has run: the API root is set
    r->Post();
    // Waits for an empty queue and an idle transport, not for a callback, so it also ends for
    // requests that are dropped or whose answers are ignored.
    Pump(
        *w, [&] { return HttpManager::uniqueAPIs.empty() && manager->client->InFlight() == 0; }, maxFrames);
    // Two extra frames let a surplus callback reach the results before the test counts them.
    w->Frames(2);
    return r;
  }

  // A request to a path with a harmless parser. The value contains spaces and an ampersand, so a
  // missing escape would split the pair and break the signature. repeat is the total number of
  // attempts, not of additional ones.
  std::shared_ptr<HttpRequest> Plain(const std::string& path, int repeat = 1, bool callOnce = false) {
    auto r = std::make_shared<HttpRequest>();
    r->api = path;
    r->repeat = repeat;
    // A short pause between attempts keeps the retry tests quick.
    r->repeatSpace = 0.25f;
    r->CallOnceWhenError = callOnce;
    r->AddParam("name", "paypal & co");
    return r;
  }

  Backend backend;
  // Created together with the fixture because SetUp builds into it at once. It stands after the
  // backend, so the scene and its client go before the server does.
  std::unique_ptr<Engine::TestWorld> w = std::make_unique<Engine::TestWorld>();
  HttpManager* manager = nullptr;
  NetWorkPayC::WaittingUI* waitting = nullptr;
  Engine::Transform* screen = nullptr;
  // Answers in the order of their callbacks. A test that sends several cases clears it before each
  // one.
  std::vector<std::shared_ptr<Response>> results;
};

TEST_F(HttpManagerTest, SignedFormPostIsAnsweredWithItsRecord) {
  backend.Json("charge/create/", R"({"code":0,"data":{"step":"open_url","order_id":"o-1","url":"https://pay"}})");
  Send(std::make_shared<NetWork::ChargeCreateRequest>("", "paypal", 7));
  ASSERT_EQ(results.size(), 1u);
  auto cc = std::dynamic_pointer_cast<NetWork::ChargeCreateResponse>(results[0]);
  ASSERT_TRUE(cc);
  EXPECT_EQ(cc->code, 0);
  EXPECT_EQ(cc->data.order_id, "o-1");
  auto seen = backend.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].signatureOk);
  // The pack number was passed as an integer and reaches the server as text.
  EXPECT_EQ(seen[0].params.at("charge_id"), "7");
  EXPECT_TRUE(seen[0].params.count("timestamp"));
  ASSERT_EQ(seen[0].headers.size(), 3u);
  EXPECT_EQ(seen[0].headers[0].first, "UnityVer");
  EXPECT_EQ(seen[0].headers[1], (std::pair<std::string, std::string>{"AppVer", Engine::Application::version()}));
  EXPECT_EQ(seen[0].headers[2], (std::pair<std::string, std::string>{"AppPlatform", Engine::Application::platform()}));
  EXPECT_EQ(HttpManager::GSAPIURL, backend.root() + "/api");
}

TEST_F(HttpManagerTest, GetAndJsonFormsAreSignedTheSameWay) {
  backend.Json("test/plain", R"({"code":0})");
  auto g = Plain("test/plain");
  // Send posts, so a GET needs its own callback and pump.
  g->OnResult = [this](std::shared_ptr<Response> r) { results.push_back(r); };
  w->Frames(1);
  HttpManager::Get(g);
  // The GET is finished before the JSON request is posted, because both use the same path and a
  // path still queued takes no second request.
  Pump(*w, [&] { return results.size() == 1; });
  auto j = Plain("test/plain");
  j->useRawData = true;
  Send(j);
  ASSERT_EQ(results.size(), 2u);
  auto seen = backend.seen();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& s : seen) {
    EXPECT_TRUE(s.signatureOk);
    EXPECT_EQ(s.params.at("name"), "paypal & co");
  }
}

// A key added twice is sent and signed alike in every wire form: the JSON body holds it once
// (the last value), the form and the query hold both pairs.
TEST_F(HttpManagerTest, ParameterAddedTwiceIsSignedAsSent) {
  struct Case {
    const char* what;
    bool get;
    bool json;
    bool sealed;
  };
  const Case cases[] = {
      {"form", false, false, false},
      {"query", true, false, false},
      {"JSON body", false, true, false},
      {"sealed JSON body", false, true, true},
  };
  for (const auto& c : cases) {
    // The encryption switch belongs to the scene, so each case gets a new one. The backend stays,
    // which is why the count of earlier requests is taken below.
    Rebuild();
    Build(backend.root(), c.sealed);
    results.clear();
    backend.Json("test/plain", R"({"code":0})");
    int before = static_cast<int>(backend.seen().size());
    auto r = Plain("test/plain");
    // Plain has already added "name" once, so this is its second value. The charge id is doubled
    // too, to cover integers.
    r->AddParam("name", "second");
    r->AddParam("charge_id", 7);
    r->AddParam("charge_id", 8);
    if (c.json) r->useRawData = true;
    if (c.sealed) r->UseEncrypt();
    r->OnResult = [this](std::shared_ptr<Response> resp) { results.push_back(resp); };
    w->Frames(1);
    if (c.get) {
      HttpManager::Get(r);
    } else {
      r->Post();
    }
    Pump(*w, [&] { return !results.empty(); });
    ASSERT_EQ(results.size(), 1u) << c.what;
    // A client that signed both pairs but sent one would get the server's 1099 here instead of 0.
    EXPECT_EQ(results[0]->code, 0) << c.what << ": the server refused the signature";
    auto seen = backend.seen();
    ASSERT_EQ(static_cast<int>(seen.size()), before + 1) << c.what;
    EXPECT_TRUE(seen.back().signatureOk) << c.what;
    // The last value wins in each form: JSON carries no other, and for pairs the record keeps the
    // later one.
    EXPECT_EQ(seen.back().params.at("name"), "second") << c.what;
    EXPECT_EQ(seen.back().params.at("charge_id"), "8") << c.what;
    EXPECT_EQ(seen.back().encrypted, c.sealed) << c.what;
  }
}

TEST_F(HttpManagerTest, SealedBodyOpensOnTheServer) {
  Rebuild();
  Build(backend.root(), /*encrypt=*/true);
  backend.Json("test/plain", R"({"code":0})");
  auto r = Plain("test/plain");
  r->UseEncrypt();
  Send(r);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->code, 0);
  auto seen = backend.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].encrypted);
  EXPECT_TRUE(seen[0].signatureOk);
  EXPECT_EQ(seen[0].params.at("name"), "paypal & co");
}

// One server code on one path, with what the caller and the log should see of it.
struct CodeCase {
  int code;
  const char* path;
  // False for codes the client handles itself, where the caller hears nothing.
  bool callback;
  // Text the log has to contain. An empty one skips the check.
  const char* log;
  // Found by GoogleTest through the argument type. Without it a failure would print the raw bytes
  // of the struct.
  friend void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.code << " on " << c.path; }
};

class HttpManagerCodes : public HttpManagerTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(HttpManagerCodes, EachServerCodeIsHandledOnceWithoutRetry) {
  const CodeCase& c = GetParam();
  std::string body = R"({"code":)" + std::to_string(c.code) + R"(,"message":"m"})";
  backend.Json(c.path, body);
  Engine::LogCapture log;
  // Three attempts are allowed, so the single hit expected below shows that the code itself stops
  // the retry.
  auto r = Plain(c.path, /*repeat=*/3);
  Send(r);
  EXPECT_EQ(backend.Hits(c.path), 1) << "server codes are never retried";
  ASSERT_EQ(results.size(), c.callback ? 1u : 0u);
  if (c.callback) {
    EXPECT_EQ(results[0]->code, c.code);
  }
  if (*c.log) {
    EXPECT_TRUE(log.Contains(c.log)) << log.Joined();
  }
}

// Whether a code reaches the caller can depend on the path: 1128 is swallowed on charge/mall but
// delivered on game/start. The unlisted code 4242 is delivered and logged with its path and
// message.
INSTANTIATE_TEST_SUITE_P(
    DispatchTable, HttpManagerCodes,
    ::testing::Values(CodeCase{0, "charge/mall", true, ""},
                      CodeCase{1000, "charge/mall", true, "服务器错误：code=1000 api=charge/mall json={\"code\":1000"},
                      CodeCase{1099, "charge/mall", true, "签名错误：code=1099 api=charge/mall json="},
                      CodeCase{1100, "charge/mall", true, ""}, CodeCase{1200, "charge/mall", true, ""},
                      CodeCase{1203, "charge/mall", true, ""}, CodeCase{20001, "charge/mall", true, ""},
                      CodeCase{1119, "charge/mall", false, ""}, CodeCase{1129, "charge/mall", false, ""},
                      CodeCase{1130, "charge/mall", false, ""}, CodeCase{1204, "charge/mall", false, ""},
                      CodeCase{1128, "charge/mall", false, ""}, CodeCase{1128, "game/start", true, ""},
                      CodeCase{4242, "charge/mall", true, "api=charge/mall code=4242 message=m"}),
    [](const auto& info) {
      // Test names allow letters, digits and underscores, so the slash is replaced. The path is
      // part of the name because 1128 occurs twice and names must be unique.
      std::string n = std::to_string(info.param.code) + "_" + info.param.path;
      std::replace(n.begin(), n.end(), '/', '_');
      return n;
    });

TEST_F(HttpManagerTest, HttpErrorStatusIsRetriedAndReportedEachTime) {
  backend.On("test/plain", [](const Seen&, httplib::Response& res) {
    res.status = 500;
    res.set_content("down", "text/plain");
  });
  // CallOnceWhenError is off, so the two failed attempts give two callbacks.
  Send(Plain("test/plain", 2));
  EXPECT_EQ(backend.Hits("test/plain"), 2);
  ASSERT_EQ(results.size(), 2u);
  for (const auto& r : results) {
    EXPECT_EQ(r->code, 100002);
    // The error text carries the path, the status with its reason phrase and the body, so a report
    // can be understood without the log.
    EXPECT_EQ(r->error,
              "[test/plain]: error=Request Successfully, but server error. Status Code: 500-Internal Server Error, "
              "Text: down");
  }
}

TEST_F(HttpManagerTest, CallOnceWhenErrorReportsOnlyTheLastFailedAttempt) {
  backend.On("test/plain", [](const Seen&, httplib::Response& res) { res.status = 500; });
  Send(Plain("test/plain", 3, /*callOnce=*/true));
  EXPECT_EQ(backend.Hits("test/plain"), 3);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->code, 100002);
}

TEST_F(HttpManagerTest, ClosedConnectionGivesTheNegatedClientState) {
  // This server accepts connections and answers none, so the failure lies in the transfer and not
  // in an HTTP status.
  KorvaneTest::ClosingServer closing;
  Rebuild();
  Build(closing.root());
  Send(Plain("test/plain", 3, /*callOnce=*/true));
  // Three accepted connections match the three attempts, and the caller hears of the last one
  // alone.
  EXPECT_EQ(closing.accepted.load(), 3);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->code, NetWork::HttpRespCode::Error);
  EXPECT_NE(results[0]->error.find("result=Error, error="), std::string::npos) << results[0]->error;
}

TEST_F(HttpManagerTest, TimeOutIsRetriedQuietlyThenReported) {
  backend.On("test/plain", [](const Seen&, httplib::Response& res) {
    // Longer than the one-second timeout set below, so the answer comes too late on both attempts.
    std::this_thread::sleep_for(std::chrono::milliseconds(1400));
    res.set_content(R"({"code":0})", "application/json");
  });
  auto r = Plain("test/plain", 2, /*callOnce=*/true);
  r->timeout = 1;
  // More frames than usual, since two time-outs and the pause between them have to pass.
  Send(r, 6000);
  EXPECT_EQ(backend.Hits("test/plain"), 2);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->code, NetWork::HttpRespCode::TimedOut);
}

TEST_F(HttpManagerTest, ChargeIsCreatedOnceWhenTheServerDropsAKeptAliveConnection) {
  // The first answer leaves a connection open; the server then reads the charge and hangs up.
  KorvaneTest::ScriptedServer server(1, KorvaneTest::ScriptedServer::Then::Drop);
  ASSERT_GT(server.port(), 0);
  Rebuild();
  Build(server.root());
  // This request uses up the one answer the server gives and leaves the connection open for the
  // charge to reuse.
  Send(Plain("test/plain"));
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0]->code, 0);
  Send(std::make_shared<NetWork::ChargeCreateRequest>("", "paypal", 7));
  // One arrival for the plain request and one for the charge. A third would be a resend, made by
  // the client or by the HTTP library beneath it.
  EXPECT_EQ(server.arrivals.load(), 2) << "the charge reached the server more than once";
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1]->code, NetWork::HttpRespCode::Error);
}

// A null member reads as an absent one: a paid order's verdict is taken at the first answer,
// not retried as unreadable.
TEST_F(HttpManagerTest, NullMembersReadAsAbsent) {
  // Registers the real parsers, since these answers have to pass through the game's own record
  // types.
  NetWork::ResponseParser::RegisterDefaults();
  struct Case {
    const char* what;
    std::string body;
    // Status expected in the record. It is 0 where data itself is null, because the member then
    // keeps its default.
    int status;
  };
  const Case cases[] = {
      {"null message", R"({"code":0,"message":null,"data":{"status":3,"order_id":"o-1"}})", 3},
      {"every envelope member null",
       R"({"code":0,"time":null,"message":null,"error":null,"errors":null,"tag":null,"popup_notice":null,)"
       R"("notification":null,"data":{"status":3}})",
       3},
      {"null data", R"({"code":0,"message":"paid","data":null})", 0},
      {"null members of data",
       R"({"code":0,"data":{"status":3,"step":null,"charge_id":null,"order_id":null,"balance":null,"user_id":null,)"
       R"("charge_activity_id":null,"adjust":null,"net_amount":null}})",
       3},
      {"null member of a nested record", R"({"code":0,"data":{"status":3,"balance":{"money":null,"chips":5}}})", 3},
  };
  for (const auto& c : cases) {
    results.clear();
    backend.Json("charge/webview/commit", c.body);
    int before = backend.Hits("charge/webview/commit");
    Send(std::make_shared<NetWork::ChargeWebviewCommitRequest>("o-1", "", ""));
    // Counted as a difference, because the backend and its records last through all cases.
    EXPECT_EQ(backend.Hits("charge/webview/commit") - before, 1) << c.what << ": retried as unreadable";
    ASSERT_EQ(results.size(), 1u) << c.what;
    EXPECT_EQ(results[0]->code, 0) << c.what << ": " << results[0]->error;
    auto commit = std::dynamic_pointer_cast<NetWork::ChargeWebviewCommitResponse>(results[0]);
    ASSERT_TRUE(commit) << c.what;
    EXPECT_EQ(commit->data.status, c.status) << c.what;
    EXPECT_TRUE(commit->message.empty() || commit->message == "paid") << c.what;
  }
}

// Whole numbers that fit are read; anything else in an integer member makes the answer
// unreadable (as a text in that member does), never a wrapped or undefined value.
TEST_F(HttpManagerTest, IntegerMembersTakeOnlyWholeNumbersThatFit) {
  NetWork::ResponseParser::RegisterDefaults();
  struct Case {
    const char* body;
    int code;           // what the callback sees
    const char* named;  // the member the error names, when unreadable
    int charge_id;
  };
  // The limits are tried from both sides: 2147483647 and -2147483648 are read, one step beyond is
  // refused. 4294967303 is 2^32 + 7 and would wrap to 7, the very pack requested. A whole number
  // written with a fraction part, such as 1000.0, still counts as whole.
  const Case cases[] = {
      {R"({"code":4444444441.4})", 100000, "code", 0},
      {R"({"code":2147483648})", 100000, "code", 0},
      {R"({"code":-2147483649})", 100000, "code", 0},
      {R"({"code":1e300})", 100000, "code", 0},
      {R"({"code":1.5})", 100000, "code", 0},
      {R"({"code":true})", 100000, "code", 0},
      {R"({"code":0,"time":99999999999})", 100000, "time", 0},
      {R"({"code":0,"data":{"charge_id":4294967303}})", 100000, "charge_id", 0},
      {R"({"code":0,"data":{"risk_charge_end_time":-1e10}})", 100000, "risk_charge_end_time", 0},
      {R"({"code":1000.0,"data":{"charge_id":7}})", 1000, "", 7},
      {R"({"code":0,"data":{"charge_id":-2147483648}})", 0, "", -2147483648},
      {R"({"code":0,"data":{"charge_id":2147483647.0}})", 0, "", 2147483647},
  };
  for (const auto& c : cases) {
    results.clear();
    backend.Json("charge/create/", c.body);
    Send(std::make_shared<NetWork::ChargeCreateRequest>("", "paypal", 7));
    ASSERT_EQ(results.size(), 1u) << c.body;
    EXPECT_EQ(results[0]->code, c.code) << c.body << ": " << results[0]->error;
    if (*c.named) {
      // The error must name the member in quotes, so that a bad answer can be traced to its field.
      EXPECT_NE(results[0]->error.find(std::string("\"") + c.named + "\""), std::string::npos)
          << c.body << ": " << results[0]->error;
    } else {
      auto cc = std::dynamic_pointer_cast<NetWork::ChargeCreateResponse>(results[0]);
      ASSERT_TRUE(cc) << c.body;
      EXPECT_EQ(cc->data.charge_id, c.charge_id) << c.body;
    }
  }
}

// Repeats open, then inner, then close, so Nested(2, "[", "]", "0") gives "[[0]]".
std::string Nested(int depth, const std::string& open, const std::string& close, const std::string& inner = "") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// An answer nested absurdly deep (still far below the body cap) is refused before it is read,
// wherever the nesting sits; ordinary nesting and brackets inside texts are read as before.
TEST_F(HttpManagerTest, AnswersNestedTooDeepAreRefusedBeforeReading) {
  NetWork::ResponseParser::RegisterDefaults();
  NetWork::ResponseParser::Register<NetWork::CraeteOrderPayCResponse>("payment/order");
  struct Case {
    const char* what;
    const char* path;
    std::string body;
    int code;
  };
  // The deep part sits in a member that is read, in nested records and in one that nothing reads,
  // since a parser descends into all of them. The last case puts the brackets inside a text, with
  // an escaped quote before one more brace, so a depth count has to follow the quoting.
  const Case cases[] = {
      {"deep tag", "charge/create/", R"({"code":0,"tag":{"k":)" + Nested(60000, "[", "]") + "}}", 100000},
      {"deep objects in tag", "charge/create/", R"({"code":0,"tag":)" + Nested(60000, R"({"a":)", "}", "0") + "}",
       100000},
      {"deep extra parameters", "payment/order",
       R"({"code":0,"data":{"extra_params":{"x":)" + Nested(60000, "[", "]") + "}}}", 100000},
      {"deep member nobody reads", "charge/create/", R"({"code":0,"data":{"zz":)" + Nested(5000, "[", "]") + "}}",
       100000},
      {"ordinary depth", "charge/create/", R"({"code":0,"tag":{"k":)" + Nested(20, "[", "]") + "}}", 0},
      {"brackets inside a text", "charge/create/",
       R"({"code":0,"data":{"step":")" + Nested(60000, "[", "]") + R"(\"{"}})", 0},
  };
  for (const auto& c : cases) {
    results.clear();
    backend.Json(c.path, c.body);
    // A bare request suffices, because the path alone selects the parser under test.
    auto r = std::make_shared<HttpRequest>();
    r->api = c.path;
    Send(r);
    ASSERT_EQ(results.size(), 1u) << c.what;
    // The error may quote the answer, so the printed part is cut to keep a failure readable.
    EXPECT_EQ(results[0]->code, c.code) << c.what << ": " << results[0]->error.substr(0, 300);
    if (c.code != 0) {
      EXPECT_NE(results[0]->error.find("nested deeper than"), std::string::npos) << c.what;
    }
  }
}

// One answer body with the code and error text it should lead to.
struct BodyCase {
  const char* name;
  bool zip;
  std::string body;
  int code;
  // Part of the expected error. An empty string is found in every text, so the successful cases
  // pass this check unseen.
  const char* error;
  friend void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }
};

class HttpManagerBodies : public HttpManagerTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(HttpManagerBodies, BodiesAreUnzippedParsedOrRejected) {
  const BodyCase& c = GetParam();
  backend.Json("test/plain", c.body);
  auto r = Plain("test/plain");
  if (c.zip) r->UseGZipCompress();
  Send(r);
  ASSERT_EQ(results.size(), 1u) << c.name;
  EXPECT_EQ(results[0]->code, c.code) << c.name;
  EXPECT_NE(results[0]->error.find(c.error), std::string::npos) << c.name << ": " << results[0]->error;
  if (c.zip) {
    // The wish for a zipped answer travels as an ordinary signed parameter.
    EXPECT_EQ(backend.seen().at(0).params.at("gz_compress"), "1");
  }
}

// A plain answer is accepted even when a zipped one was asked for. Broken JSON ends as 100000,
// while a text that is neither JSON nor Base64 and an empty body end as 100001, the latter even
// without asking for zip.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpManagerBodies,
    ::testing::Values(BodyCase{"zipped", true, NetWork::Base64::Encode(Deflate(R"({"code":0,"message":"z"})")), 0, ""},
                      BodyCase{"zip asked, plain sent", true, R"({"code":0})", 0, ""},
                      BodyCase{"malformed", false, R"({"code":,})", 100000, ""},
                      BodyCase{"truncated", false, R"({"code":0,"message":"ab)", 100000, ""},
                      BodyCase{"not base64", true, "@@not-base64@@", 100001, "[test/plain]: error=解压 http text 失败"},
                      BodyCase{"empty", false, "", 100001, "解压 http text 失败"}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Test names take no spaces or commas, so "zip asked, plain sent" becomes
      // "zip_asked__plain_sent". The cast is needed because isalnum is undefined for negative char
      // values.
      std::replace_if(
          n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return n;
    });

TEST_F(HttpManagerTest, UnregisteredAndEmptyParsersAreFailuresThatRetry) {
  backend.Json("test/unknown", R"({"code":0})");
  Send(Plain("test/unknown", 2));
  // A missing parser is treated like a failed attempt, although the server answered well, so the
  // request is sent again.
  EXPECT_EQ(backend.Hits("test/unknown"), 2);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]->error, "[test/unknown]: error=未注册解析器");

  results.clear();
  backend.Json("test/none", R"({"code":0})");
  Send(Plain("test/none"));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->code, 100003);
  // With no record to describe, the error is just the path in brackets.
  EXPECT_EQ(results[0]->error, "[test/none]");
}

TEST_F(HttpManagerTest, TwoPostsToOnePathInAFrameSendOne) {
  backend.Json("test/plain", R"({"code":0})");
  w->Frames(1);
  int calls = 0;
  for (int i = 0; i < 2; ++i) {
    auto r = Plain("test/plain");
    r->OnResult = [&](std::shared_ptr<Response>) { ++calls; };
    // The first request is still queued under this path, so the second is dropped without a
    // callback of its own.
    r->Post();
  }
  Pump(*w, [&] { return calls > 0 && HttpManager::uniqueAPIs.empty(); });
  // Ten more frames give a second request time to show up if it was merely delayed.
  w->Frames(10);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(backend.Hits("test/plain"), 1);
}

TEST_F(HttpManagerTest, WaitingIndicatorShowsWhileTheRequestRuns) {
  backend.On("test/plain", [](const Seen&, httplib::Response& res) {
    // The answer is held back so that the indicator can be observed while the request is under
    // way.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    res.set_content(R"({"code":0})", "application/json");
  });
  auto r = Plain("test/plain");
  r->waitParentEx = Engine::Ref<Engine::Transform>(screen);
  r->waitDesc = "Loading";
  r->OnResult = [this](std::shared_ptr<Response> resp) { results.push_back(resp); };
  w->Frames(1);
  r->Post();
  // Checked without pumping a frame: the indicator opens inside Post itself.
  EXPECT_TRUE(waitting->HasOpenedUI());
  const auto* cell = waitting->Find("ShopView");
  ASSERT_TRUE(cell);
  // The cell is found by the name of the waiting parent, and its object is named after that
  // parent.
  EXPECT_EQ(cell->obj->name, "Waitting_ShopView");
  EXPECT_EQ(cell->text->text, "Loading");
  Pump(*w, [&] { return !results.empty(); });
  EXPECT_FALSE(waitting->HasOpenedUI());
}

TEST_F(HttpManagerTest, IgnoredPathsAndUnsendableRequestsReachNoCallback) {
  backend.Json("client/report", R"({"code":0})");
  Send(Plain("client/report"));
  // The report does reach the server, and its answer is simply not passed on.
  EXPECT_EQ(backend.Hits("client/report"), 1);
  EXPECT_TRUE(results.empty());

  auto r = Plain("test/plain");
  // With this flag off the request is not sent at all, so there is neither a hit nor a callback.
  r->doWithNoToken = false;
  Send(r);
  EXPECT_EQ(backend.Hits("test/plain"), 0);
  EXPECT_TRUE(results.empty());
}

TEST_F(HttpManagerTest, CallbackThatClosesTheSenderEndsTheRetries) {
  backend.On("test/plain", [](const Seen&, httplib::Response& res) { res.status = 500; });
  auto r = Plain("test/plain", 3);
  int calls = 0;
  r->OnResult = [&](std::shared_ptr<Response>) {
    ++calls;
    // Destroys the sender from inside its own callback, while two of the three attempts are still
    // open. The retry loop must end there and not touch the destroyed object.
    w->DestroyImmediate(manager->gameObject());
  };
  w->Frames(1);
  r->Post();
  // Send is not used here because its wait reads the manager, which is gone after the callback.
  Pump(*w, [&] { return calls > 0; });
  // Gives a retry, due after the 0.25 pause, time to reveal itself.
  w->Frames(120);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(backend.Hits("test/plain"), 1);
  EXPECT_FALSE(HttpManager::Instance);
}

TEST_F(HttpManagerTest, FileGoesAsAMultipartPartOutsideTheSignature) {
  backend.Json("test/plain", R"({"code":0})");
  auto r = Plain("test/plain");
  // The explicit length keeps the zero byte and the byte behind it, which a plain literal would
  // cut off.
  r->AddFile(std::string("PNG\0\x01", 5));
  Send(r);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->code, 0);
  auto seen = backend.seen();
  ASSERT_EQ(seen.size(), 1u);
  // The signature holds although the server left the file out of the signing text, so the client
  // must leave it out as well.
  EXPECT_TRUE(seen[0].signatureOk);
  EXPECT_EQ(seen[0].file, std::string("PNG\0\x01", 5));
  EXPECT_EQ(seen[0].params.at("name"), "paypal & co");
}

TEST_F(HttpManagerTest, OversizedAnswerIsRefusedAsAClientError) {
  backend.On("test/plain", [](const Seen&, httplib::Response& res) {
    // Sixteen bytes above the cap. The text would also fail as JSON, so the error code below shows
    // that it was refused in the transfer and did not reach the parser.
    res.set_content(std::string(Platform::HttpClient::kMaxBodyBytes + 16, '{'), "application/json");
  });
  Send(Plain("test/plain"));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->code, NetWork::HttpRespCode::Error);
  EXPECT_NE(results[0]->error.find("refused"), std::string::npos) << results[0]->error;
}

TEST_F(HttpManagerTest, SecretsStayOutOfTheLog) {
  // A charge's answer names its checkout page with the page's token in the query.
  backend.Json("test/plain", R"({"code":0,"data":{"order_id":"paypal_7","url":"https://pay.example/checkout/paypal/7?t=PageTokenSecret42"}})");
  Engine::LogCapture log;
  Send(Plain("test/plain"));
  ASSERT_EQ(results.size(), 1u);
  // The signing secret goes into each signature but must not appear in the log, even when the
  // request is logged.
  EXPECT_FALSE(log.Contains(kSecret));
  EXPECT_TRUE(log.Contains("json text start"));
  EXPECT_TRUE(log.Contains("paypal_7"));
  // The address stays recognisable while its query is replaced by dots, so the log still helps to
  // follow an order without giving away the page token.
  EXPECT_TRUE(log.Contains("https://pay.example/checkout/paypal/7?..."));
  EXPECT_FALSE(log.Contains("PageTokenSecret42"));
}

}  // namespace
