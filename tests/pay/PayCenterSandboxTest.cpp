// The game's payment-centre client (PayCenterManager and its requests) against the payment
// sandbox over real HTTP: launches of every channel, the card outcomes, order queries after
// the hosted pages, and what the client does with each fault (attempts counted at the server).

#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "net/Base64.h"
#include "net/HelperFuncs.h"
#include "net/LoopbackServer.h"
#include "pay/FunctionDefine.h"
#include "pay/LaunchCashAppRequest.h"
#include "pay/LaunchCashAppResponse.h"
#include "pay/LaunchCreditCardRequest.h"
#include "pay/LaunchCreditCardResponse.h"
#include "pay/LaunchPaypalRequest.h"
#include "pay/LaunchPaypalResponse.h"
#include "pay/PayCenterManager.h"
#include "pay/QueryOrderRequest.h"
#include "pay/QueryOrderResponse.h"
#include "pay/WaittingUI.h"
#include "platform/http/CurlHttpClient.h"
#include "sandbox/SandboxFixture.h"

namespace {

using Korvane::Sandbox::FaultKind;
using KorvaneTest::Pump;
using KorvaneTest::RunningSandbox;
using KorvaneTest::SandboxKeys;
using NetWorkPayC::PayCenterManager;
using NetWorkPayC::PayCenterRequest;
using NetWorkPayC::PayCenterResponse;

constexpr const char* kPaypalPath = "/api/v1/payments/paypal";
constexpr const char* kCardPath = "/api/v1/payments/credit_card";
constexpr const char* kQueryPath = "/api/v1/client/orders/query";

// Gives each test its own sandbox server and a game world whose pay settings point at it. Tests
// build a request with Launch or Card or by hand, run it through Send, which pumps frames until
// the client has nothing left to do, and read the outcome from the returned answers, from lost,
// and from the server's own order store and request counts.
class PayCenterSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox.started) << sandbox.error;
    Build();
  }

  // Can be called again to swap in a world with another secret while the sandbox and its orders
  // stay. The assignment destroys the old world, so fd and manager have to be pointed into the new
  // one.
  void Build(const std::string& appSecret = SandboxKeys::appSecret) {
    w = std::make_unique<Engine::TestWorld>();
    {
      Engine::World::BuildScope scope(*w);
      fd = &w->CreateGameObject("PayFramework").AddComponent<NetWorkPayC::FunctionDefine>();
      // The settings are written before the first frame below, because that is when Start sets the
      // API root.
      fd->payCenterUrl = sandbox.root();
      fd->payCenterAppKey = SandboxKeys::appKey;
      fd->payCenterAppSecret = appSecret;
      fd->isPayCenter = true;
      w->CreateGameObject("WaittingUI").AddComponent<NetWorkPayC::WaittingUI>();
      manager = &w->CreateGameObject("PayCenterManager").AddComponent<PayCenterManager>();
      manager->client = std::make_shared<Platform::CurlHttpClient>();
    }
    w->Frames(1);  // Start: the API root is set, and the user id exists
  }

  // Sends one request and runs frames until the manager has no API left and the client no transfer
  // in flight. The vector tells three outcomes apart: empty when no answer came (lost is then
  // raised), one entry for a normal answer, more if a result was handed out twice.
  std::vector<std::string> Send(const std::shared_ptr<PayCenterRequest>& r, bool get = false) {
    std::vector<std::string> got;
    r->OnResult = [&got](const std::string& text) { got.push_back(text); };
    lost = 0;
    r->OnNoAnswer = [this] { ++lost; };
    if (get) {
      PayCenterManager::Get(r);
    } else {
      r->Post();
    }
    Pump(
        *w, [&] { return PayCenterManager::uniqueAPIs.empty() && manager->client->InFlight() == 0; }, 4000);
    // Two more frames let a late or second callback still land in got, where the size checks of
    // the tests catch it.
    w->Frames(2);
    return got;
  }

  // The launch parameters the deposit panel adds, in its order.
  template <class Request>
  std::shared_ptr<Request> Launch(double amount, const std::string& appOrderId = "") {
    auto r = std::make_shared<Request>();
    // Has to be the first parameter added: the request already holds three common ones, and
    // ALaunchThatWentOutIsNeverSentAgain replaces this one as Params[3]. With no id given, one is
    // generated from the player's id.
    r->AddParam("app_order_id", appOrderId.empty() ? NetWork::HelperFuncs::GenerateOrderId(fd->userId) : appOrderId);
    r->AddParam("amount", amount);
    r->AddParam("callback_url", "http://");
    r->AddParam("currency", "USD");
    return r;
  }

  // The card form's launch, parameters in its order.
  std::shared_ptr<NetWorkPayC::LaunchCreditCardRequest> Card(const std::string& number, double amount = 50.0) {
    auto r = Launch<NetWorkPayC::LaunchCreditCardRequest>(amount);
    for (auto [k, v] : std::vector<std::pair<const char*, const char*>>{{"country", "US"},
                                                                        {"card_number", number.c_str()},
                                                                        {"cvc", "737"},
                                                                        {"year", "2031"},
                                                                        {"month", "03"},
                                                                        {"first_name", "Ada"},
                                                                        {"last_name", "Lovelace"},
                                                                        {"email", "ada@example.com"},
                                                                        {"white_list", ""}})
      r->AddParam(k, std::string(v));
    return r;
  }

  // Null unless exactly one answer came, so the pointer has to be tested before it is read.
  // pay_status goes along only when a value is given.
  std::shared_ptr<NetWorkPayC::QueryOrderResponse> Query(const std::string& orderNo,
                                                         std::optional<int> payStatus = {}) {
    auto r = std::make_shared<NetWorkPayC::QueryOrderRequest>(orderNo);
    if (payStatus) r->AddParam("pay_status", *payStatus);
    auto got = Send(r, /*get=*/true);
    if (got.size() != 1) return nullptr;
    return PayCenterResponse::ToObject<NetWorkPayC::QueryOrderResponse>(got[0]);
  }

  // Plays the browser: opens the page, then posts a button together with the page's token. For a
  // URL ending in "/checkout/paypal/x?t=abc&u=1" the token is "abc"; with no "&" after it, the
  // rest of the URL is taken. A failed ASSERT leaves this function and not the calling test, and
  // it needs the function to return void.
  void Press(const std::string& url, const std::string& orderNo, const std::string& button) {
    auto c = sandbox.Client();
    ASSERT_TRUE(c->Get(url.substr(url.find("/checkout/")).c_str()));
    std::string token = url.substr(url.find("t=") + 2);
    token = token.substr(0, token.find('&'));
    auto r = c->Post(("/checkout/" + orderNo + "/" + button).c_str(), httplib::Params{{"t", token}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 303);
  }

  // Declared before w and therefore destroyed after it: the world and its HTTP client are gone
  // before the server is.
  RunningSandbox sandbox;
  std::unique_ptr<Engine::TestWorld> w;
  NetWorkPayC::FunctionDefine* fd = nullptr;
  PayCenterManager* manager = nullptr;
  int lost = 0;  // the last Send ended with no answer
};

TEST_F(PayCenterSandboxTest, PaypalAndCashAppGoThroughTheirPageAndTheQuerySaysHowItEnded) {
  struct Case {
    bool cashApp;
    const char* button;
    int status;
  };
  // Status 3 stands for paid and 9 for cancelled, by the button that leads there; 0, queried
  // before the press, is an order still open.
  for (const Case& c :
       {Case{false, "pay", 3}, Case{false, "cancel", 9}, Case{true, "pay", 3}, Case{true, "cancel", 9}}) {
    const std::string name = std::string(c.cashApp ? "cash app " : "paypal ") + c.button;
    std::vector<std::string> got = c.cashApp ? Send(Launch<NetWorkPayC::LaunchCashAppRequest>(20.0))
                                             : Send(Launch<NetWorkPayC::LaunchPaypalRequest>(20.0));
    ASSERT_EQ(got.size(), 1u) << name;
    auto launch = PayCenterResponse::ToObject<NetWorkPayC::LaunchPaypalResponse>(got[0]);
    ASSERT_FALSE(launch->IsFailed()) << name << ": " << got[0];
    EXPECT_EQ(launch->data.step, "webview");
    EXPECT_EQ(launch->data.url.find(sandbox.root() + (c.cashApp ? "/checkout/cashapp/" : "/checkout/paypal/")), 0u);
    ASSERT_EQ(launch->data.monitor.sub_string.size(), 2u);
    const std::string orderNo = launch->data.order_no;

    auto open = Query(orderNo);
    ASSERT_TRUE(open) << name;
    EXPECT_FALSE(open->IsFailed());
    EXPECT_EQ(open->data.status, 0) << "not paid before the page";

    Press(launch->data.url, orderNo, c.button);
    // The 1 is the client's own word on the payment. The cancelled rows send it too and still get
    // 9, so the server's order decides and not the parameter; the end of the loop checks that the
    // server at least recorded it.
    auto after = Query(orderNo, 1);
    ASSERT_TRUE(after) << name;
    EXPECT_FALSE(after->IsFailed()) << after->ErrorString();
    EXPECT_EQ(after->data.status, c.status) << name;
    EXPECT_EQ(after->data.order_no, orderNo);
    EXPECT_EQ(after->data.amount, "20.00");
    EXPECT_EQ(after->data.pay_at.empty(), c.status != 3);
    auto order = sandbox.server->store().Find(orderNo);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->user_id, fd->userId) << "the order is the player's";
    EXPECT_EQ(order->channel, c.cashApp ? "cash_app" : "paypal");
    EXPECT_EQ(sandbox.server->store().History(orderNo).back().what, "queried with pay_status 1");
  }
}

TEST_F(PayCenterSandboxTest, CardLaunchesAsTheCardFormSendsThem) {
  struct Case {
    const char* number;
    const char* step;
    int queried;
  };
  // The card number picks the outcome. The card that completes at once is already paid (3) when
  // queried and the wait_form one has 2, whereas the two that go on to a page are still at 0, as
  // nobody has acted there yet.
  const std::vector<Case> cases{{"4242424242424242", "complete", 3},
                                {"4000000000000002", "wait_form", 2},
                                {"4000000000003220", "webview", 0},
                                {"4000000000003063", "browser", 0}};
  for (const auto& c : cases) {
    auto got = Send(Card(c.number));
    ASSERT_EQ(got.size(), 1u) << c.number;
    auto launch = PayCenterResponse::ToObject<NetWorkPayC::LaunchCreditCardResponse>(got[0]);
    ASSERT_FALSE(launch->IsFailed()) << got[0];
    EXPECT_EQ(launch->data.step, c.step);
    auto scripts = launch->data.HelperToJavaScript(fd->payCenterAppSecret);
    if (std::string(c.step) == "webview") {
      ASSERT_EQ(scripts.size(), 1u);
      EXPECT_NE(launch->data.url.find(scripts[0].sub_string), std::string::npos) << "the script is for the page";
      // value_or turns text that does not decode into an empty string, so the expectation fails
      // instead of the access throwing.
      EXPECT_NE(NetWork::Base64::Decode(scripts[0].script).value_or("").find("function all()"), std::string::npos)
          << "the web view decodes it from Base64 before injecting";
    } else {
      EXPECT_TRUE(scripts.empty());
    }
    auto q = Query(launch->data.order_no);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->data.status, c.queried) << c.number;
  }
  // A web view verification ends paid when the player approves.
  auto got = Send(Card("4000000000003220"));
  auto launch = PayCenterResponse::ToObject<NetWorkPayC::LaunchCreditCardResponse>(got.at(0));
  Press(launch->data.url, launch->data.order_no, "pay");
  EXPECT_EQ(Query(launch->data.order_no, 1)->data.status, 3);
}

TEST_F(PayCenterSandboxTest, JsonBodiesCarryTheNumbersTheyAreSignedWith) {
  struct Case {
    const char* name;
    NetWork::ParamValue amount;
    double stored;
  };
  const std::vector<Case> cases{
      {"double", 5.0, 5.0}, {"double with cents", 9.99, 9.99}, {"float", 0.1f, 0.1}, {"integer", 20, 20.0}};
  for (const auto& c : cases) {
    // Built by hand because Launch takes a double and would turn the float and the integer into
    // one before they reach AddParam. useRawData sends the parameters as a JSON body, whose
    // numbers must agree with the text that was signed.
    auto r = std::make_shared<NetWorkPayC::LaunchPaypalRequest>();
    r->useRawData = true;
    r->AddParam("app_order_id", std::string("json-") + c.name);
    r->AddParam("amount", c.amount);
    r->AddParam("callback_url", "http://");
    r->AddParam("currency", "USD");
    auto got = Send(r);
    ASSERT_EQ(got.size(), 1u) << c.name;
    auto launch = PayCenterResponse::ToObject<NetWorkPayC::LaunchPaypalResponse>(got[0]);
    EXPECT_FALSE(launch->IsFailed()) << c.name << ": " << got[0];
    auto order = sandbox.server->store().Find(launch->data.order_no);
    ASSERT_TRUE(order) << c.name;
    // 0.1f is about 0.1000000015 as a double, so an exact comparison with 0.1 would fail; 1e-6
    // covers that and is still far below a cent.
    EXPECT_NEAR(order->amount, c.stored, 1e-6) << c.name;
  }
}

TEST_F(PayCenterSandboxTest, BrokenQueriesAreRetriedSilentlyUpToTheLastAttempt) {
  auto launched = Send(Launch<NetWorkPayC::LaunchPaypalRequest>(5.0));
  const std::string orderNo = PayCenterResponse::ToObject<NetWorkPayC::LaunchPaypalResponse>(launched.at(0))->data.order_no;
  struct Case {
    FaultKind kind;
    int faults;
    int sent;
    bool answered;
  };
  // Five attempts are the limit. Two faults cost two attempts and the third is served; after four
  // the fifth still gets through; five use the attempts up, and no sixth follows. With seven
  // armed, two are left over, hence the Clear at the end of each pass.
  const std::vector<Case> cases{{FaultKind::Refuse, 2, 3, true},
                                {FaultKind::Reset, 4, 5, true},
                                {FaultKind::Reset, 5, 5, false},
                                {FaultKind::Refuse, 7, 5, false}};
  for (const auto& c : cases) {
    const std::string name = std::string(Korvane::Sandbox::FaultPlan::NameOf(c.kind)) + " x" + std::to_string(c.faults);
    // The server's counter runs on from row to row, so the difference is compared.
    int before = sandbox.Count(kQueryPath);
    std::string error;
    ASSERT_TRUE(sandbox.server->ArmFault(kQueryPath, c.kind, c.faults, 0, error));
    auto got = Send(std::make_shared<NetWorkPayC::QueryOrderRequest>(orderNo), /*get=*/true);
    EXPECT_EQ(sandbox.Count(kQueryPath) - before, c.sent) << name << ": every attempt reaches the server once";
    ASSERT_EQ(got.size(), c.answered ? 1u : 0u) << name << ": no answer for a transfer that failed";
    EXPECT_EQ(lost, c.answered ? 0 : 1) << name << ": the caller hears that no answer came";
    if (c.answered) {
      EXPECT_EQ(PayCenterResponse::ToObject<NetWorkPayC::QueryOrderResponse>(got[0])->data.order_no, orderNo);
    }
    sandbox.server->faults().Clear();
  }
}

// A launch makes an order (a card is charged at once): once it went out it is never sent again,
// whatever became of its answer, and the caller hears that none came (it asks after the order).
TEST_F(PayCenterSandboxTest, ALaunchThatWentOutIsNeverSentAgain) {
  struct Case {
    FaultKind kind;
    bool after;  // the server made the order before the answer broke
  };
  // Without after, the request fails before an order exists; with it, the order is made and the
  // answer then breaks. The two Refuse rows differ in nothing but this.
  const Case cases[] = {{FaultKind::Refuse, false}, {FaultKind::Reset, true},     {FaultKind::Malformed, true},
                        {FaultKind::Truncated, true}, {FaultKind::Refuse, true}, {FaultKind::Delay, true}};
  int n = 0;
  for (const auto& c : cases) {
    std::string name = std::string(Korvane::Sandbox::FaultPlan::NameOf(c.kind)) + (c.after ? " after" : "");
    const std::string appOrderId = "once-" + std::to_string(n++);
    std::string error;
    // Three faults are armed for one expected attempt, so a second send would meet one as well and
    // show in the count.
    ASSERT_TRUE(sandbox.server->ArmFault(kCardPath, c.kind, 3, c.kind == FaultKind::Delay ? 1500 : 0, error, c.after))
        << error;
    int before = sandbox.Count(kCardPath);
    auto card = Card("4242424242424242");
    // Card generates its own id; a known one, different in each row, lets the loop below count the
    // orders this row made.
    card->Params[3].value = appOrderId;  // after the three common ones
    // Shorter than the delay of 1500 armed above, so the Delay row runs into its time-out.
    card->timeout = 1;
    auto got = Send(card);
    EXPECT_EQ(sandbox.Count(kCardPath) - before, 1) << name << ": sent once";
    EXPECT_TRUE(got.empty()) << name;
    EXPECT_EQ(lost, 1) << name;
    int orders = 0;
    // The comparison adds 0 or 1. One order and no answer is the expected end of the after rows:
    // the purchase exists though the client was told nothing of it, which is why sending again
    // could charge twice.
    for (const auto& o : sandbox.server->store().All()) orders += o.app_order_id == appOrderId;
    EXPECT_EQ(orders, c.after ? 1 : 0) << name;
    sandbox.server->faults().Clear();
  }
}

TEST_F(PayCenterSandboxTest, SlowAnswersAndBrokenQueriesAreRetried) {
  auto got = Send(Launch<NetWorkPayC::LaunchPaypalRequest>(5.0));
  auto launch = PayCenterResponse::ToObject<NetWorkPayC::LaunchPaypalResponse>(got.at(0));
  const std::string orderNo = launch->data.order_no;

  // Past the time-out: the late answer is dropped and the next attempt is served.
  std::string error;
  ASSERT_TRUE(sandbox.server->ArmFault(kQueryPath, FaultKind::Delay, 1, 2000, error));
  auto slow = std::make_shared<NetWorkPayC::QueryOrderRequest>(orderNo);
  slow->timeout = 1;
  int before = sandbox.Count(kQueryPath);
  auto answers = Send(slow, /*get=*/true);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(PayCenterResponse::ToObject<NetWorkPayC::QueryOrderResponse>(answers[0])->IsFailed());
  // At least two, not exactly two: on a slow machine a further attempt may time out as well.
  EXPECT_GE(sandbox.Count(kQueryPath) - before, 2);

  // A reset query is tried again; an HTTP error is an answer.
  ASSERT_TRUE(sandbox.server->ArmFault(kQueryPath, FaultKind::Reset, 2, 0, error));
  auto q = Query(orderNo);
  ASSERT_TRUE(q);
  EXPECT_FALSE(q->IsFailed());
  EXPECT_EQ(q->data.order_no, orderNo);
  ASSERT_TRUE(sandbox.server->ArmFault(kQueryPath, FaultKind::Http500, 1, 0, error));
  // The error status is delivered as an answer, so nothing is retried: one request, and a response
  // that reports failure.
  before = sandbox.Count(kQueryPath);
  auto failed = Query(orderNo);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->IsFailed());
  EXPECT_EQ(sandbox.Count(kQueryPath) - before, 1);
}

TEST_F(PayCenterSandboxTest, HelpersThatDoNotOpenGiveTheCheckoutNoScript) {
  std::string error;
  ASSERT_TRUE(sandbox.server->ArmFault(kCardPath, FaultKind::BadSignature, 1, 0, error)) << error;
  auto got = Send(Card("4000000000003220"));
  ASSERT_EQ(got.size(), 1u);
  auto launch = PayCenterResponse::ToObject<NetWorkPayC::LaunchCreditCardResponse>(got[0]);
  ASSERT_FALSE(launch->IsFailed());
  EXPECT_EQ(launch->data.step, "webview");
  // The launch succeeded and its helper is there, so the empty script list below comes from a
  // helper that does not open and not from a missing one.
  ASSERT_EQ(launch->data.helpers.size(), 1u);
  EXPECT_TRUE(launch->data.HelperToJavaScript(fd->payCenterAppSecret).empty());
  // The next launch is sealed properly again.
  got = Send(Card("4000000000003220"));
  launch = PayCenterResponse::ToObject<NetWorkPayC::LaunchCreditCardResponse>(got.at(0));
  EXPECT_EQ(launch->data.HelperToJavaScript(fd->payCenterAppSecret).size(), 1u);
}

TEST_F(PayCenterSandboxTest, AWrongAppSecretIsRefusedOnceAndMakesNoOrder) {
  // Only the client's secret changes; the server keeps its own, so the signatures no longer agree.
  Build("fedcba9876543210fedcba9876543210");
  auto got = Send(Launch<NetWorkPayC::LaunchPaypalRequest>(5.0));
  ASSERT_EQ(got.size(), 1u);
  auto launch = PayCenterResponse::ToObject<NetWorkPayC::LaunchPaypalResponse>(got[0]);
  EXPECT_TRUE(launch->IsFailed());
  ASSERT_TRUE(launch->error);
  EXPECT_EQ(launch->error->error_code, 401);
  EXPECT_EQ(launch->ErrorStringToUser(), "signature does not match");
  // No earlier count has to be taken off, as the sandbox is new for this test and nothing was sent
  // before this launch.
  EXPECT_EQ(sandbox.Count(kPaypalPath), 1);
  EXPECT_TRUE(sandbox.server->store().All().empty());
}

}  // namespace
