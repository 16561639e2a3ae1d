// The game's backend client (HttpManager and the charge messages) against the payment sandbox,
// over real HTTP on loopback: every endpoint the game calls, sealed and plain bodies, zipped
// answers, and what the client does with each fault the sandbox can make (counted at the
// server, so a silent resend shows).

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "net/ChargeCreateRequest.h"
#include "net/ChargeCreateResponse.h"
#include "net/ChargeWebviewCommitRequest.h"
#include "net/ChargeWebviewCommitResponse.h"
#include "net/HttpManager.h"
#include "net/HttpRespCode.h"
#include "net/LoopbackServer.h"
#include "pay/FunctionDefine.h"
#include "pay/WaittingUI.h"
#include "platform/http/CurlHttpClient.h"
#include "sandbox/SandboxFixture.h"

namespace {

using Korvane::Sandbox::FaultKind;
using KorvaneTest::Pump;
using KorvaneTest::RunningSandbox;
using KorvaneTest::SandboxKeys;
using NetWork::HttpManager;
using NetWork::HttpRequest;
using NetWork::Response;

constexpr const char* kCreatePath = "/api/charge/create/";
constexpr const char* kCommitPath = "/api/charge/webview/commit";

// Each test gets its own sandbox server and a small engine scene with the settings, the waiting
// indicator and the sender. Tests drive the client through Send or Create, then read the server's
// request counts and order store to see what really arrived.
class BackendSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fatal assertion leaves SetUp before a scene is built on a server that did not start, and
    // it prints the server's own reason.
    ASSERT_TRUE(sandbox.started) << sandbox.error;
    Build();
  }

  // Replaces the whole scene, so a test may call it again to change the encryption switch or the
  // signing key. The sandbox stays, and with it the orders and request counts gathered so far.
  void Build(bool encrypt = false, const std::string& authKey = SandboxKeys::authKey) {
    w = std::make_unique<Engine::TestWorld>();
    {
      // The fields are filled while the scope is open, so the address, keys and client are in
      // place before the first frame runs Start.
      Engine::World::BuildScope scope(*w);
      auto& fd = w->CreateGameObject("PayFramework").AddComponent<NetWorkPayC::FunctionDefine>();
      fd.payCenterUrl = sandbox.root();
      fd.authKey = authKey;
      fd.isOpenMessageEncrypt = encrypt;
      fd.messageEncryptKey = SandboxKeys::messageKey;
      w->CreateGameObject("WaittingUI").AddComponent<NetWorkPayC::WaittingUI>();
      manager = &w->CreateGameObject("HttpManager").AddComponent<HttpManager>();
      manager->client = std::make_shared<Platform::CurlHttpClient>();
    }
    w->Frames(1);  // Start: the API root is set
  }

  // Sends and pumps until the request is answered for good (retries included).
  std::vector<std::shared_ptr<Response>> Send(const std::shared_ptr<HttpRequest>& r, bool get = false) {
    std::vector<std::shared_ptr<Response>> got;
    // The callback collects the answers in a list, so a test can tell one callback from several or
    // from none. It refers to a local, so the pump below must see the request through before this
    // method returns.
    r->OnResult = [&got](std::shared_ptr<Response> resp) { got.push_back(resp); };
    if (get) {
      HttpManager::Get(r);
    } else {
      r->Post();
    }
    // Waiting for an empty queue and an idle transport, not for the first callback, lets the
    // retries run to their end. The frame limit keeps a stuck request from hanging the test.
    Pump(
        *w, [&] { return HttpManager::uniqueAPIs.empty() && manager->client->InFlight() == 0; }, 3000);
    // Two more frames give a surplus callback the chance to appear in the list.
    w->Frames(2);
    return got;
  }

  std::shared_ptr<NetWork::ChargeCreateResponse> Create(const std::string& channel = "paypal", int pack = 1) {
    auto got = Send(std::make_shared<NetWork::ChargeCreateRequest>("", channel, pack));
    // Null stands for a wrong number of callbacks as well as for an answer of another type, so
    // callers assert on the pointer before they use it.
    if (got.size() != 1) return nullptr;
    return std::dynamic_pointer_cast<NetWork::ChargeCreateResponse>(got[0]);
  }

  // What a player does on the hosted page: open it, press a button.
  void Press(const std::string& url, const std::string& orderId, const std::string& button) {
    auto c = sandbox.Client();
    // The client is already bound to the sandbox, so just the path is kept from the full URL. The
    // query stays on it, because the page is opened with its token.
    std::string path = url.substr(url.find("/checkout/"));
    ASSERT_TRUE(c->Get(path.c_str()));
    // The token is whatever follows "t=", which requires it to be the last item of the query.
    std::string token = url.substr(url.find("t=") + 2);
    auto r = c->Post(("/checkout/" + orderId + "/" + button).c_str(), httplib::Params{{"t", token}});
    ASSERT_TRUE(r);
    // The press is answered with a redirect (303 See Other), which is not followed here.
    ASSERT_EQ(r->status, 303);
  }

  // Declared before the world, and so destroyed after it: the client is gone before its server
  // stops.
  RunningSandbox sandbox;
  std::unique_ptr<Engine::TestWorld> w;
  HttpManager* manager = nullptr;
};

TEST_F(BackendSandboxTest, ChargeCreateOpensAnOrderForEachChannel) {
  struct Case {
    const char* channel;
    int pack;
    double amount;
  };
  for (const Case& c : {Case{"paypal", 1, 5.0}, Case{"cash_app", 4, 50.0}}) {
    auto cc = Create(c.channel, c.pack);
    ASSERT_TRUE(cc) << c.channel;
    EXPECT_EQ(cc->code, 0) << cc->error;
    // The order id begins with the channel, as in "paypal_" or "cash_app_".
    EXPECT_EQ(cc->data.order_id.rfind(std::string(c.channel) + "_", 0), 0u);
    EXPECT_EQ(cc->data.charge_id, c.pack);
    EXPECT_EQ(cc->data.url.rfind(sandbox.root() + "/checkout/", 0), 0u) << cc->data.url;
    EXPECT_FALSE(cc->data.IsInRisk());
    ASSERT_EQ(cc->data.monitor.sub_string.size(), 2u);
    EXPECT_NE(cc->data.monitor.sub_string[0].find(cc->data.order_id), std::string::npos);
    // The answer alone could be right by chance, so the order is also looked up in the server's
    // store with its channel and amount.
    auto order = sandbox.server->store().Find(cc->data.order_id);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->channel, c.channel);
    EXPECT_DOUBLE_EQ(order->amount, c.amount);
  }
  // Two channels, one request each.
  EXPECT_EQ(sandbox.Count(kCreatePath), 2);
}

TEST_F(BackendSandboxTest, SealedPlainAndZippedFormsAllReachTheSandbox) {
  struct Case {
    const char* name;
    bool encryptSwitch;
    bool useEncrypt;
    bool zip;
    bool sealedOnTheWire;
  };
  // Sealing needs both the scene's switch and the request's own UseEncrypt. With the switch off,
  // the third case still goes out as JSON, but in the clear.
  const std::vector<Case> cases{{"form", false, false, false, false},
                                {"sealed JSON", true, true, false, true},
                                {"JSON, switch off", false, true, false, false},
                                {"sealed JSON, zipped answer", true, true, true, true},
                                {"form, zipped answer", false, false, true, false}};
  for (const auto& c : cases) {
    Build(c.encryptSwitch);
    // The server's counter runs on across the cases, so the difference is what counts.
    int sealedBefore = sandbox.server->SealedBodiesOpened();
    auto r = std::make_shared<NetWork::ChargeCreateRequest>("", "paypal", 2);
    if (c.useEncrypt) r->UseEncrypt();
    if (c.zip) r->UseGZipCompress();
    auto got = Send(r);
    ASSERT_EQ(got.size(), 1u) << c.name;
    auto cc = std::dynamic_pointer_cast<NetWork::ChargeCreateResponse>(got[0]);
    ASSERT_TRUE(cc) << c.name;
    EXPECT_EQ(cc->code, 0) << c.name << ": " << cc->error << " " << cc->message;
    EXPECT_FALSE(cc->data.order_id.empty()) << c.name;
    EXPECT_EQ(sandbox.server->SealedBodiesOpened() - sealedBefore, c.sealedOnTheWire ? 1 : 0) << c.name;
  }
}

TEST_F(BackendSandboxTest, CommitReportsWhetherThePageWasPaid) {
  auto cc = Create("paypal", 3);
  ASSERT_TRUE(cc);
  const std::string orderId = cc->data.order_id;
  // Returns null unless exactly one answer of the right type came back, so the callers'
  // ASSERT_TRUE covers both conditions.
  auto commit = [&](bool get) {
    // The end address as the web view saw it, with its query.
    auto got = Send(std::make_shared<NetWork::ChargeWebviewCommitRequest>(
                        orderId, sandbox.root() + "/checkout/return/" + orderId + "?a=1&b=2", "a=1&b=2"),
                    get);
    return got.size() == 1 ? std::dynamic_pointer_cast<NetWork::ChargeWebviewCommitResponse>(got[0]) : nullptr;
  };
  auto early = commit(false);
  ASSERT_TRUE(early);
  EXPECT_EQ(early->code, 0) << early->error;
  // A commit before payment is served normally with code 0. Just the status tells the two apart,
  // and 3 stands for paid.
  EXPECT_NE(early->data.status, 3);

  Press(cc->data.url, orderId, "pay");
  // Committing a paid order again gives the same verdict, by POST and by GET.
  for (bool get : {false, true}) {
    auto paid = commit(get);
    ASSERT_TRUE(paid) << (get ? "GET" : "POST");
    EXPECT_EQ(paid->code, 0) << paid->error << " " << paid->message;
    EXPECT_EQ(paid->data.status, 3);
    EXPECT_EQ(paid->data.order_id, orderId);
    EXPECT_EQ(paid->data.channel, "paypal");
  }
  EXPECT_TRUE(sandbox.server->store().Find(orderId)->committed_at);
  // One commit before the payment and two after it.
  EXPECT_EQ(sandbox.Count(kCommitPath), 3);
}

TEST_F(BackendSandboxTest, ChargeCreateIsSentOnceWhateverGoesWrong) {
  struct Case {
    FaultKind kind;
    int code;  // 0: any negative (transfer failed)
  };
  // Refuse and Reset break the transfer, so some negative code is enough. The other three deliver
  // an answer that the client has to reject with a definite code.
  const std::vector<Case> cases{{FaultKind::Refuse, 0},
                                {FaultKind::Reset, 0},
                                {FaultKind::Http500, NetWork::HttpRespCode::HttpClientError},
                                {FaultKind::Malformed, NetWork::HttpRespCode::SerializeFail},
                                {FaultKind::Truncated, NetWork::HttpRespCode::SerializeFail}};
  for (const auto& c : cases) {
    const char* name = Korvane::Sandbox::FaultPlan::NameOf(c.kind);
    // An HTTP library may resend by itself when a reused connection dies, so the fault has to meet
    // a connection that was used before.
    ASSERT_TRUE(Create()) << "a served request first, so the connection is kept alive";
    size_t ordersBefore = sandbox.server->store().All().size();
    // Taken after the served request, so the count below covers the faulty one alone.
    int before = sandbox.Count(kCreatePath);
    std::string error;
    ASSERT_TRUE(sandbox.server->ArmFault(kCreatePath, c.kind, 1, 0, error)) << error;
    auto got = Send(std::make_shared<NetWork::ChargeCreateRequest>("", "paypal", 1));
    ASSERT_EQ(got.size(), 1u) << name << ": one callback";
    if (c.code == 0) {
      EXPECT_LT(got[0]->code, 0) << name;
    } else {
      EXPECT_EQ(got[0]->code, c.code) << name << ": " << got[0]->error;
    }
    EXPECT_EQ(sandbox.Count(kCreatePath), before + 1) << name << ": sent once, never again by itself";
    // An upper bound, since the failed request may or may not have left an order behind. Two new
    // orders would mean a second charge.
    EXPECT_LE(sandbox.server->store().All().size(), ordersBefore + 1) << name;
  }
}

TEST_F(BackendSandboxTest, AnAnswerThatComesTooLateIsATimeOut) {
  ASSERT_TRUE(Create()) << "a served request first, so the connection is kept alive";
  std::string error;
  // The delay must outlast the request's timeout of 1 set below.
  ASSERT_TRUE(sandbox.server->ArmFault(kCreatePath, FaultKind::Delay, 1, 2500, error));
  auto r = std::make_shared<NetWork::ChargeCreateRequest>("", "paypal", 1);
  r->timeout = 1;
  auto got = Send(r);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->code, NetWork::HttpRespCode::TimedOut) << got[0]->error;
  // The served request and the late one: the time-out causes no further send.
  EXPECT_EQ(sandbox.Count(kCreatePath), 2);
}

TEST_F(BackendSandboxTest, CommitRetriesSilentlyAndAnswersOnce) {
  auto cc = Create("cash_app", 2);
  ASSERT_TRUE(cc);
  Press(cc->data.url, cc->data.order_id, "pay");
  struct Case {
    FaultKind kind;
    int faults;
    int sent;
    int code;
  };
  // A commit makes up to five attempts. Two resets are cured by the third attempt and four
  // refusals by the fifth, while five HTTP 500 answers use all of them up and the error is
  // reported.
  const std::vector<Case> cases{{FaultKind::Reset, 2, 3, 0},
                                {FaultKind::Refuse, 4, 5, 0},
                                {FaultKind::Malformed, 3, 4, 0},
                                {FaultKind::Http500, 5, 5, NetWork::HttpRespCode::HttpClientError}};
  for (const auto& c : cases) {
    const char* name = Korvane::Sandbox::FaultPlan::NameOf(c.kind);
    int before = sandbox.Count(kCommitPath);
    std::string error;
    ASSERT_TRUE(sandbox.server->ArmFault(kCommitPath, c.kind, c.faults, 0, error));
    // The web address and query are left empty, and the order id is enough for the sandbox to find
    // the paid order.
    auto got = Send(std::make_shared<NetWork::ChargeWebviewCommitRequest>(cc->data.order_id, "", ""));
    ASSERT_EQ(got.size(), 1u) << name << ": failed attempts call back only at the last one";
    EXPECT_EQ(got[0]->code, c.code) << name << ": " << got[0]->error;
    if (c.code == 0) {
      auto commit = std::dynamic_pointer_cast<NetWork::ChargeWebviewCommitResponse>(got[0]);
      ASSERT_TRUE(commit) << name;
      EXPECT_EQ(commit->data.status, 3) << name;
    }
    EXPECT_EQ(sandbox.Count(kCommitPath) - before, c.sent) << name;
    // Faults still armed would otherwise strike the next case and upset its count.
    sandbox.server->faults().Clear();
  }
}

TEST_F(BackendSandboxTest, AWrongSigningSecretIsRefusedAndNotRetried) {
  // The scene is rebuilt with a key the sandbox does not share, so the signature it computes
  // differs from the one sent.
  Build(false, "not-the-sandbox-key");
  Engine::LogCapture log;
  auto got = Send(std::make_shared<NetWork::ChargeWebviewCommitRequest>("paypal_x", "", ""));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->code, NetWork::HttpRespCode::SignError);
  EXPECT_EQ(sandbox.Count(kCommitPath), 1) << "a server's own answer is never retried";
  EXPECT_TRUE(log.Contains("签名错误"));
  EXPECT_TRUE(sandbox.server->store().All().empty());
}

// A JSON body holds a key added twice once (its last value), and is served; a form sends both
// pairs, and the sandbox refuses a key sent twice rather than guess which one was meant.
TEST_F(BackendSandboxTest, AParameterAddedTwiceIsSignedAsItIsSent) {
  for (bool json : {false, true}) {
    auto r = std::make_shared<NetWork::ChargeCreateRequest>("", "paypal", 1);
    // The request already carries its channel under "name", so this adds a second value for the
    // same key.
    r->AddParam("name", "cash_app");
    // Chooses the wire form: a JSON object can hold the key once, a form body keeps both pairs.
    r->useRawData = json;
    auto got = Send(r);
    ASSERT_EQ(got.size(), 1u);
    if (!json) {
      EXPECT_EQ(got[0]->code, 20001) << got[0]->message;
      EXPECT_EQ(got[0]->message, "parameter name is sent more than once");
      continue;
    }
    auto cc = std::dynamic_pointer_cast<NetWork::ChargeCreateResponse>(got[0]);
    ASSERT_TRUE(cc) << got[0]->code << " " << got[0]->message;
    EXPECT_EQ(cc->code, 0) << "JSON: " << cc->message;
    EXPECT_EQ(cc->data.order_id.rfind("cash_app_", 0), 0u) << "the last value counts";
  }
  // The count spans both passes of the loop, so the single order belongs to the JSON pass.
  EXPECT_EQ(sandbox.server->store().All().size(), 1u) << "the form made no order";
}

}  // namespace
