// Purchases through faults on the wire: the deposit panel, the card form and the web checkout
// talk to the payment sandbox on real HTTP while it refuses, resets, delays, fails, garbles or
// cuts short one step of the flow, or a confirmation is repeated. After the network comes back
// and the reconciler has asked after what was left pending, every order the sandbox holds as
// paid is credited exactly once, and every unpaid one never.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <regex>

#include "app/PayScreens.h"
#include "app/WebCheckout.h"
#include "engine/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/managers/GameFixture.h"
#include "net/LoopbackServer.h"
#include "net/ResponseParser.h"
#include "pay/CreditCardUI.h"
#include "pay/DepositInfoUI.h"
#include "pay/FunctionDefine.h"
#include "pay/NoticeInputField.h"
#include "pay/PayCenterManager.h"
#include "pay/PurchaseJournal.h"
#include "pay/PurchaseReconciler.h"
#include "pay/WebViewCanvas.h"
#include "pay/WebViewCanvasScene.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/webview/FakeWebView.h"
#include "sandbox/SandboxFixture.h"

namespace {

using Korvane::Sandbox::FaultKind;
using NetWorkPayC::PurchaseJournal;
using NetWorkPayC::PurchaseState;

// The game's clients with their time-outs cut to a second, so that a held-back answer times
// out within the test (the game waits 15 to 150 s).
class QuickTimeouts : public Platform::HttpClient {
 public:
  uint64_t Send(Platform::HttpRequestData request, Platform::HttpCallback onDone) override {
    request.timeoutSeconds = std::min(request.timeoutSeconds, 1);
    return inner.Send(std::move(request), std::move(onDone));
  }
  void Abort(uint64_t id) override { inner.Abort(id); }
  void Poll() override { inner.Poll(); }
  size_t InFlight() const override { return inner.InFlight(); }
  Platform::CurlHttpClient inner;
};

enum class Flow { PayCenterPaypal, PayCenterCard, BackendPaypal };
enum class Step { Launch, Page, EndAddress, Confirm };
enum class Trouble { Refuse, Reset, TimeOut, Http500, Malformed, Truncated, Everything, AnsweredTwice };

struct FaultCase {
  Flow flow;
  Step step;
  Trouble trouble;
};

std::string Name(const FaultCase& c) {
  const char* flows[] = {"PayCenterPaypal", "PayCenterCard", "BackendPaypal"};
  const char* steps[] = {"Launch", "Page", "EndAddress", "Confirm"};
  const char* troubles[] = {"Refused", "Reset", "TimedOut", "Http500", "Malformed", "Truncated", "DownForGood",
                            "AnsweredTwice"};
  return std::string(flows[static_cast<int>(c.flow)]) + "_" + steps[static_cast<int>(c.step)] + "_" +
         troubles[static_cast<int>(c.trouble)];
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << Name(c); }

class PurchaseFaultTest : public GameFixture::Game, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    Game::SetUp();
    ASSERT_TRUE(sandbox.started) << sandbox.error;
    Engine::Resources::SetRoot(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources");
    NetWork::ResponseParser::RegisterDefaults();
    NetWorkPayC::WebViewCanvas::developerMode = false;
    const bool payCenter = GetParam().flow != Flow::BackendPaypal;
    Build([&] {
      const auto& keys = sandbox.server->secrets();
      KorvaneTest::MakePaymentSenders(world, {sandbox.root(), payCenter, keys.appKey, keys.appSecret, keys.authKey,
                                              keys.messageEncryptKey});
      world.CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>();
      auto& canvas = world.CreateGameObject("GameCanvas");
      canvas.AddComponent<Engine::RectTransform>();
      canvas.AddComponent<Engine::Canvas>();
      deposit = Korvane::App::BuildDepositPanel(canvas.transform());
      form = Korvane::App::BuildCardForm(canvas.transform());
      reconciler = &world.CreateGameObject("purchaseReconciler").AddComponent<NetWorkPayC::PurchaseReconciler>();
    });
    auto client = std::make_shared<QuickTimeouts>();
    NetWorkPayC::PayCenterManager::Instance->client = client;
    NetWork::HttpManager::Instance->client = client;
    checkout = &Korvane::App::BuildWebViewCanvas(world);
    world.Frames(2);
    coinsBefore = game->GetCurrentCoins();
  }
  void TearDown() override {
    // Our connections go before the sandbox stops, which would otherwise wait them out.
    if (auto m = NetWorkPayC::PayCenterManager::Instance) m->client.reset();
    if (auto m = NetWork::HttpManager::Instance) m->client.reset();
    NetWorkPayC::WebViewCanvas::starterClosers.clear();
    PurchaseJournal::SetClockForTests(std::nullopt);
    Engine::Resources::SetRoot({});
    Game::TearDown();
  }

  bool Idle() const {
    return NetWorkPayC::PayCenterManager::Instance->client->InFlight() == 0 && reconciler->ChecksInFlight() == 0;
  }
  // Runs frames until the requests in flight (and their retries, up to a few seconds apart) end.
  void Settle() {
    int quiet = 0;
    KorvaneTest::Pump(
        world,
        [&] {
          quiet = Idle() ? quiet + 1 : 0;
          return quiet > 200;  // the clients wait up to 2 s between tries
        },
        6000);
  }

  void Arm(const std::string& path, FaultKind kind, int count, int delayMs = 0) {
    std::string error;
    ASSERT_TRUE(sandbox.server->ArmFault(path, kind, count, delayMs, error)) << error;
  }
  void ArmTrouble(const std::string& path) {
    switch (GetParam().trouble) {
      case Trouble::Refuse: return Arm(path, FaultKind::Refuse, 1);
      case Trouble::Reset: return Arm(path, FaultKind::Reset, 1);
      case Trouble::TimeOut: return Arm(path, FaultKind::Delay, 1, 2500);
      case Trouble::Http500: return Arm(path, FaultKind::Http500, 1);
      case Trouble::Malformed: return Arm(path, FaultKind::Malformed, 1);
      case Trouble::Truncated: return Arm(path, FaultKind::Truncated, 1);
      case Trouble::Everything: return Arm(path, FaultKind::Reset, 50);  // down until the network comes back
      case Trouble::AnsweredTwice: return;
    }
  }

  // The hosted page's own requests, as the player's browser sends them.
  bool PressPay(const std::string& pageUrl, std::string& endUrl) {
    std::smatch m;
    if (!std::regex_search(pageUrl, m, std::regex(R"(/checkout/(paypal|cashapp)/([A-Za-z0-9_]+)\?t=([A-Za-z0-9_]+))")))
      return false;
    std::string order = m[2], token = m[3];
    if (GetParam().step == Step::Page) ArmTrouble("/checkout/" + order + "/pay");
    httplib::Client http("127.0.0.1", sandbox.server->port());
    http.set_read_timeout(1, 0);
    auto res = http.Post(("/checkout/" + order + "/pay?t=" + token).c_str(), "", "application/x-www-form-urlencoded");
    if (!res || res->status != 303) return false;  // the page did not move on: the player is left on it
    endUrl = sandbox.root() + res->get_header_value("Location");
    return true;
  }

  void StartPurchase() {
    Flow f = GetParam().flow;
    if (f == Flow::PayCenterCard) {
      if (GetParam().step == Step::Launch) ArmTrouble("/api/v1/payments/credit_card");
      form->Show(pack);
      world.Frames(2);
      auto type = [&](NetWorkPayC::NoticeInputField& field, const std::string& text) {
        field.inputField->ActivateInputField();
        world.input().FeedText(text);
        world.Frames(1);
      };
      type(*form->if_cardnumber, "4242424242424242");
      std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      type(*form->if_carddate, "12/" + std::to_string((local.tm_year + 1900 + 3) % 100));
      type(*form->if_cardcvc, "737");
      type(*form->if_firstname, "Ann");
      type(*form->if_lastname, "Lee");
      type(*form->if_email, "ann@example.com");
      world.Frames(2);
      EXPECT_EQ(form->checkCount, 6) << "the six fields hold a good card";
      if (GetParam().step == Step::Confirm) ArmTrouble("/api/v1/client/orders/query");
      form->OnConfirm();
      return;
    }
    const bool payCenter = f == Flow::PayCenterPaypal;
    if (GetParam().step == Step::Launch) ArmTrouble(payCenter ? "/api/v1/payments/paypal" : "/api/charge/create/");
    if (GetParam().step == Step::Confirm)
      ArmTrouble(payCenter ? "/api/v1/client/orders/query" : "/api/charge/webview/commit");
    deposit->Show(pack);
    world.Frames(2);
    deposit->OnCharge("paypal");
  }

  // Whatever page the checkout shows, the player pays on it; then the address moves to the
  // page's end (or stays, when the page's answer was lost, until the player closes the view).
  void PlayTheCheckout() {
    auto view = views.Last();
    if (!view) return;
    std::string loaded;
    for (const auto& call : view->calls)
      if (call.rfind("load ", 0) == 0) loaded = call.substr(5);
    view->PageFinished(loaded);
    world.Step(0.5f);
    std::string endUrl;
    if (PressPay(loaded, endUrl)) {
      if (GetParam().step == Step::EndAddress) {
        // The end page itself fails to load: the address got there all the same.
        view->PageStarted(endUrl);
        view->url = endUrl;
        view->PageError(-1, "the end page did not load");
      } else {
        view->PageFinished(endUrl);
      }
      world.Step(1.5f);  // the panel looks at the address about once a second
    }
    Settle();
    // No end address seen: the player gives up on the page and closes it (which confirms too).
    if (checkout->buyStatus == 0) {
      view->PlayerCloses();
      world.Step(0.5f);
      Settle();
    }
  }

  // A confirmation sent again for an order that was already settled: a double press, a retry
  // whose first answer was only late, the browser return told twice.
  void ConfirmAgain() {
    for (const auto& e : PurchaseJournal::Entries()) {
      if (e.order_no.empty()) continue;
      if (e.payCenter)
        deposit->ConfirmCommitPaypalCharge_PayC(e.order_no);
      else if (auto fd = NetWorkPayC::FunctionDefine::Instance)
        fd->OnChargeSucc(pack, e.order_no);  // the backend's commit answered "paid" again
    }
    Settle();
  }

  // Later: the network is back, the game starts again (or comes back to the foreground), and the
  // reconciler asks after everything still pending, over as many rounds as its waits take.
  void Reconcile() {
    sandbox.server->faults().Clear();
    int64_t later = PurchaseJournal::Now() + 3600;
    for (int round = 0; round < 4; ++round) {
      PurchaseJournal::SetClockForTests(later += 3600);
      reconciler->ReconcileAll(true);
      Settle();
    }
  }

  void ExpectEveryPaidOrderCreditedOnce() {
    auto orders = sandbox.server->store().All();
    int paid = 0, credited = 0;
    for (const auto& o : orders) {
      if (o.status != 3) {
        auto entry = PurchaseJournal::Find(o.order_no);
        if (entry) {
          EXPECT_NE(entry->state, PurchaseState::Credited) << "unpaid order " << o.order_no << " credited";
        }
        continue;
      }
      ++paid;
      auto entry = PurchaseJournal::Find(o.order_no);
      if (entry && entry->state == PurchaseState::Credited) {
        ++credited;
        continue;
      }
      ADD_FAILURE() << "paid order " << o.order_no << " was not credited";
    }
    EXPECT_EQ(game->GetCurrentCoins(), coinsBefore + credited * pack.posision)
        << paid << " paid order(s) at the sandbox, " << orders.size() << " in all";
    if (credited > 0) {
      EXPECT_EQ(SavedInt("CurrentCoins"), coinsBefore + credited * pack.posision) << "and saved";
    }
    EXPECT_EQ(log.Count("GameManager: Added 5000 coins"), static_cast<size_t>(credited)) << "once each";
    EXPECT_EQ(credited, paid);
    std::printf("outcome %s: %zu order(s), %d paid, %d credited\n", Name(GetParam()).c_str(), orders.size(), paid,
                credited);
  }

  KorvaneTest::RunningSandbox sandbox;
  Platform::FakeWebViewFactory views;
  NetWorkPayC::DepositInfoUI* deposit = nullptr;
  NetWorkPayC::CreditCardUI* form = nullptr;
  NetWorkPayC::WebViewCanvas* checkout = nullptr;
  NetWorkPayC::PurchaseReconciler* reconciler = nullptr;
  NetWork::ChargeMallResponse::Commodity pack = [] {
    NetWork::ChargeMallResponse::Commodity c;
    c.id = 4;
    c.amount = 50.0;
    c.posision = 5000;
    c.productId = "4";
    c.extra_items = std::map<std::string, double>{{"2", 5000.0}};
    return c;
  }();
  int coinsBefore = 0;
};

TEST_P(PurchaseFaultTest, EveryPaidOrderIsCreditedExactlyOnce) {
  StartPurchase();
  Settle();
  if (GetParam().flow != Flow::PayCenterCard) PlayTheCheckout();
  if (GetParam().trouble == Trouble::AnsweredTwice) ConfirmAgain();
  Reconcile();
  ExpectEveryPaidOrderCreditedOnce();
  // Nothing is left pending that the sandbox could have settled.
  for (const auto& e : PurchaseJournal::Entries())
    if (e.state == PurchaseState::Pending && !e.order_no.empty()) {
      auto order = sandbox.server->store().Find(e.order_no);
      ASSERT_TRUE(order) << e.order_no;
      EXPECT_NE(order->status, 3) << "paid order " << e.order_no << " still pending";
    }
}

std::vector<FaultCase> Cases() {
  std::vector<FaultCase> out;
  const Trouble all[] = {Trouble::Refuse,    Trouble::Reset,     Trouble::TimeOut,    Trouble::Http500,
                         Trouble::Malformed, Trouble::Truncated, Trouble::Everything, Trouble::AnsweredTwice};
  for (Flow f : {Flow::PayCenterPaypal, Flow::PayCenterCard, Flow::BackendPaypal})
    for (Step s : {Step::Launch, Step::Page, Step::EndAddress, Step::Confirm}) {
      if (f == Flow::PayCenterCard && (s == Step::Page || s == Step::EndAddress)) continue;  // paid at once
      for (Trouble t : all) {
        if (t == Trouble::AnsweredTwice && s != Step::Confirm) continue;
        if ((s == Step::EndAddress) && t != Trouble::Refuse) continue;  // the page's load fails, one way
        out.push_back({f, s, t});
      }
    }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Table, PurchaseFaultTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
