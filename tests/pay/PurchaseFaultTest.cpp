// Purchases through faults on the wire: the deposit panel, the card form and the web checkout
// talk to the payment sandbox on real HTTP while it refuses, resets, delays, fails, garbles or
// cuts short one step of the flow, either before the step's work or after it (the order made,
// the card charged, and only the answer lost, late, an error or given twice), or a confirmation
// is repeated. After the network comes back and the reconciler has asked after what was left
// pending, against either server profile:
//   full   (the sandbox: launches merged by app_order_id, queries by it, unpaid orders expire):
//          every order the server holds as paid is credited exactly once, every unpaid one never;
//   parts  (only what the protocol promises): the server holds at most one paid order per
//          app_order_id, and every paid order is credited once or listed to the player as not
//          confirmed, with its number; an unpaid one is never credited.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <functional>
#include <ctime>
#include <regex>
#include <thread>

#include "engine/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/managers/GameFixture.h"
#include "net/ChargeWebviewCommitRequest.h"
#include "net/LoopbackServer.h"
#include "net/ResponseParser.h"
#include "pay/CreditCardUI.h"
#include "pay/DepositInfoUI.h"
#include "pay/FunctionDefine.h"
#include "pay/NoticeInputField.h"
#include "pay/OrderAnswer.h"
#include "pay/PayCenterManager.h"
#include "pay/PayNotice.h"
#include "pay/PurchaseJournal.h"
#include "pay/PurchaseReconciler.h"
#include "pay/WebViewCanvas.h"
#include "pay/WebViewCanvasScene.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/webview/FakeWebView.h"
#include "sandbox/SandboxFixture.h"
#include "scenes/PayScreens.h"
#include "scenes/WebCheckoutCanvas.h"
#include "ui/SettingView.h"

namespace {

using Korvane::Sandbox::FaultKind;
using Korvane::Sandbox::SandboxProfile;
using NetWorkPayC::PurchaseJournal;
using NetWorkPayC::PurchaseState;

// The game's clients with their time-outs cut to a few tenths of a second, so that a held-back
// answer times out within the test (the game waits 15 to 150 s).
constexpr int kClientTimeoutMs = 300;
constexpr int kHeldBackMs = 700;  // longer than that
class QuickTimeouts : public Platform::HttpClient {
 public:
  uint64_t Send(Platform::HttpRequestData request, Platform::HttpCallback onDone) override {
    request.timeoutMilliseconds = kClientTimeoutMs;
    return inner.Send(std::move(request), std::move(onDone));
  }
  void Abort(uint64_t id) override { inner.Abort(id); }
  void Poll() override { inner.Poll(); }
  size_t InFlight() const override { return inner.InFlight(); }
  Platform::CurlHttpClient inner;
};

enum class Flow { PayCenterPaypal, PayCenterCard, BackendPaypal };
enum class Step { Launch, Page, EndAddress, Confirm };
enum class Trouble {
  Refuse, Reset, TimeOut, Http500, Malformed, Truncated, Everything,  // before (or while) the step's work
  Http500After, DropAfter, LateAfter, AnsweredTwiceOnTheWire,          // the work done, the answer lost
  ConfirmedAgain,                                                       // the flow's confirmation repeated
};

struct FaultCase {
  SandboxProfile profile;
  Flow flow;
  Step step;
  Trouble trouble;
};

std::string Name(const FaultCase& c) {
  const char* flows[] = {"PayCenterPaypal", "PayCenterCard", "BackendPaypal"};
  const char* steps[] = {"Launch", "Page", "EndAddress", "Confirm"};
  const char* troubles[] = {"Refused",      "Reset",     "TimedOut",  "Http500",
                            "Malformed",    "Truncated", "DownForGood", "Http500AfterTheWork",
                            "DroppedAfterTheWork", "LateAfterTheWork", "AnsweredTwiceOnTheWire", "ConfirmedAgain"};
  return std::string(c.profile == SandboxProfile::Parts ? "Parts_" : "Full_") + flows[static_cast<int>(c.flow)] +
         "_" + steps[static_cast<int>(c.step)] + "_" + troubles[static_cast<int>(c.trouble)];
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << Name(c); }

class PurchaseFaultTest : public GameFixture::Game, public ::testing::WithParamInterface<FaultCase> {
 protected:
  // The case's server and mode (a fixture without a table says its own).
  virtual SandboxProfile Profile() const { return GetParam().profile; }
  virtual bool PayCenterMode() const { return GetParam().flow != Flow::BackendPaypal; }

  void SetUp() override {
    Game::SetUp();
    sandbox = std::make_unique<KorvaneTest::RunningSandbox>(KorvaneTest::RunningSandbox::Config{.profile = Profile()});
    ASSERT_TRUE(sandbox->started) << sandbox->error;
    Engine::Resources::SetRoot(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources");
    NetWork::ResponseParser::RegisterDefaults();
    NetWorkPayC::WebViewCanvas::developerMode = false;
    const bool payCenter = PayCenterMode();
    Build([&] {
      const auto& keys = sandbox->server->secrets();
      KorvaneTest::MakePaymentSenders(world, {sandbox->root(), payCenter, keys.appKey, keys.appSecret, keys.authKey,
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

  // Nothing in flight, nor waiting to be sent again (a retry's key stays in flight meanwhile).
  bool Idle() const {
    return NetWorkPayC::PayCenterManager::Instance->client->InFlight() == 0 &&
           NetWorkPayC::PayCenterManager::uniqueAPIs.empty() && NetWork::HttpManager::uniqueAPIs.empty() &&
           reconciler->ChecksInFlight() == 0;
  }
  // Runs frames until the requests in flight and their retries have ended.
  void Settle() {
    int quiet = 0;
    KorvaneTest::Pump(
        world,
        [&] {
          quiet = Idle() ? quiet + 1 : 0;
          return quiet > 5;
        },
        6000);
  }

  void Arm(const std::string& path, FaultKind kind, int count, int delayMs = 0, bool after = false) {
    std::string error;
    ASSERT_TRUE(sandbox->server->ArmFault(path, kind, count, delayMs, error, after)) << error;
  }
  void ArmTrouble(const std::string& path) {
    switch (GetParam().trouble) {
      case Trouble::Refuse: return Arm(path, FaultKind::Refuse, 1);
      case Trouble::Reset: return Arm(path, FaultKind::Reset, 1);
      case Trouble::TimeOut: return Arm(path, FaultKind::Delay, 1, kHeldBackMs);
      case Trouble::Http500: return Arm(path, FaultKind::Http500, 1);
      case Trouble::Malformed: return Arm(path, FaultKind::Malformed, 1);
      case Trouble::Truncated: return Arm(path, FaultKind::Truncated, 1);
      case Trouble::Everything: return Arm(path, FaultKind::Reset, 50);  // down until the network comes back
      case Trouble::Http500After: return Arm(path, FaultKind::Http500, 1, 0, true);
      case Trouble::DropAfter: return Arm(path, FaultKind::Refuse, 1, 0, true);
      case Trouble::LateAfter: return Arm(path, FaultKind::Delay, 1, kHeldBackMs, true);
      case Trouble::AnsweredTwiceOnTheWire: return Arm(path, FaultKind::Twice, 1, 100);
      case Trouble::ConfirmedAgain: return;
    }
  }

  // The hosted page's own requests, as the player's browser sends them: a press on "pay" or
  // "cancel". False when the page did not move on (the player is left on it).
  bool Press(const std::string& button, const std::string& pageUrl, std::string& endUrl,
             const std::function<void(const std::string&)>& beforePress = nullptr) {
    std::smatch m;
    if (!std::regex_search(pageUrl, m, std::regex(R"(/checkout/(paypal|cashapp)/([A-Za-z0-9_]+)\?t=([A-Za-z0-9_]+))")))
      return false;
    std::string order = m[2], token = m[3];
    const std::string path = "/checkout/" + order + "/" + button;
    if (beforePress) beforePress(path);
    httplib::Client http("127.0.0.1", sandbox->server->port());
    http.set_read_timeout(0, kClientTimeoutMs * 1000);
    auto res = http.Post((path + "?t=" + token).c_str(), "", "application/x-www-form-urlencoded");
    if (!res || res->status != 303) return false;
    endUrl = sandbox->root() + res->get_header_value("Location");
    return true;
  }
  // The page the checkout loaded, finished loading.
  std::string LoadedPage(Platform::FakeWebView& view) {
    std::string loaded;
    for (const auto& call : view.calls)
      if (call.rfind("load ", 0) == 0) loaded = call.substr(5);
    view.PageFinished(loaded);
    world.Step(0.5f);
    return loaded;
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
    const std::string loaded = LoadedPage(*view);
    std::string endUrl;
    auto arm = [&](const std::string& path) {
      if (GetParam().step == Step::Page) ArmTrouble(path);
    };
    if (Press("pay", loaded, endUrl, arm)) {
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
      if (e.payCenter) {
        deposit->ConfirmCommitPaypalCharge_PayC(e.order_no);
      } else {
        // The backend's commit sent once more, on the wire, and its answer read as the flow reads it.
        const std::string order = e.order_no;
        auto again = std::make_shared<NetWork::ChargeWebviewCommitRequest>(
            order, e.endUrl, "", [this, order](std::shared_ptr<NetWork::Response> resp) {
              if (NetWorkPayC::PayNotice::Settle(NetWorkPayC::OrderAnswer::OfCommit(resp, order), pack, order))
                if (auto fd = NetWorkPayC::FunctionDefine::Instance) fd->OnChargeSucc(pack, order);
            });
        again->Post();
      }
    }
    Settle();
  }

  // Later: the network is back, the game starts again (or comes back to the foreground), and the
  // reconciler asks after everything still pending, over as many rounds as its waits take.
  void Reconcile() {
    // A request the server held back is still being worked on: its work may make or pay an order.
    if (GetParam().trouble == Trouble::TimeOut || GetParam().trouble == Trouble::LateAfter) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kHeldBackMs + 150));
      Settle();
    }
    sandbox->server->faults().Clear();
    // Long enough for the sandbox to expire what nobody paid (the full profile does).
    sandbox->server->AdvanceClock(2LL * 3600 * 1000);
    int64_t later = PurchaseJournal::Now() + 3600;
    for (int round = 0; round < 4; ++round) {
      PurchaseJournal::SetClockForTests(later += 3600);
      reconciler->ReconcileAll(true);
      Settle();
    }
  }

  // The journal's entry for a server order: by its number, or by the app_order_id it was launched for.
  std::optional<NetWorkPayC::PurchaseEntry> EntryOf(const Korvane::Sandbox::Order& o) {
    if (auto e = PurchaseJournal::Find(o.order_no)) return e;
    if (!o.launched_for.empty()) return PurchaseJournal::Find(o.launched_for);
    return std::nullopt;
  }

  // Returns the outcome for the table: "paid P, credited C, not confirmed N, orders O".
  std::string ExpectEveryPaidOrderAccountedFor() {
    const bool parts = GetParam().profile == SandboxProfile::Parts;
    auto orders = sandbox->server->store().All();
    const std::string listed = Korvane::Managers::SettingView::PurchaseLines();
    const int64_t dayLater = PurchaseJournal::Now() + PurchaseJournal::kNotConfirmedAfterSeconds;
    int paid = 0, credited = 0, notConfirmed = 0;
    std::map<std::string, int> paidPerLaunch;
    for (const auto& o : orders) {
      auto entry = EntryOf(o);
      if (o.status != 3) {
        if (entry) {
          EXPECT_NE(entry->state, PurchaseState::Credited) << "unpaid order " << o.order_no << " credited";
        }
        continue;
      }
      ++paid;
      if (!o.launched_for.empty()) ++paidPerLaunch[o.launched_for];
      if (entry && entry->state == PurchaseState::Credited) {
        ++credited;
        continue;
      }
      // Against a server that cannot be asked by our id, a paid order whose number never
      // arrived is the player's to report: listed as not confirmed, with the number they give.
      if (parts && entry && PurchaseJournal::NotConfirmed(*entry, dayLater)) {
        ++notConfirmed;
        continue;
      }
      ADD_FAILURE() << "paid order " << o.order_no << " was neither credited nor listed as not confirmed";
    }
    for (const auto& [launch, n] : paidPerLaunch) EXPECT_LE(n, 1) << "app_order_id " << launch << " was charged " << n << " times";
    EXPECT_EQ(game->GetCurrentCoins(), coinsBefore + credited * pack.posision)
        << paid << " paid order(s) at the sandbox, " << orders.size() << " in all";
    if (credited > 0) {
      EXPECT_EQ(SavedInt("CurrentCoins"), coinsBefore + credited * pack.posision) << "and saved";
    }
    EXPECT_EQ(log.Count("GameManager: Added 5000 coins"), static_cast<size_t>(credited)) << "once each";
    if (!parts) {
      EXPECT_EQ(credited, paid);
    }
    if (notConfirmed > 0) {
      // As the settings list shows it a day on.
      PurchaseJournal::SetClockForTests(dayLater);
      std::string later = Korvane::Managers::SettingView::PurchaseLines();
      EXPECT_NE(later.find(Korvane::Managers::SettingView::kNotConfirmed), std::string::npos) << later;
    }
    std::string outcome = std::to_string(orders.size()) + " order(s), " + std::to_string(paid) + " paid, " +
                          std::to_string(credited) + " credited, " + std::to_string(notConfirmed) +
                          " listed as not confirmed";
    std::printf("outcome %s: %s\n", Name(GetParam()).c_str(), outcome.c_str());
    return outcome;
  }

  std::unique_ptr<KorvaneTest::RunningSandbox> sandbox;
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

TEST_P(PurchaseFaultTest, EveryPaidOrderIsCreditedOnceOrListed) {
  StartPurchase();
  Settle();
  if (GetParam().flow != Flow::PayCenterCard) PlayTheCheckout();
  if (GetParam().trouble == Trouble::ConfirmedAgain) ConfirmAgain();
  Reconcile();
  ExpectEveryPaidOrderAccountedFor();
  // Nothing is left pending that the server could have settled: against the full profile an
  // order it knows has ended (paid, failed or expired); against parts, one it knows by number.
  for (const auto& e : PurchaseJournal::Entries()) {
    if (e.state != PurchaseState::Pending) continue;
    auto order = e.order_no.empty() ? std::nullopt : sandbox->server->store().Find(e.order_no);
    if (!order && GetParam().profile == SandboxProfile::Full && !e.app_order_id.empty())
      order = sandbox->server->store().FindByAppOrderId(e.app_order_id);
    if (!order) continue;  // the server never heard of it: pending, listed for support
    EXPECT_NE(order->status, 3) << "paid order " << order->order_no << " still pending";
    if (GetParam().profile == SandboxProfile::Full) {
      ADD_FAILURE() << "order " << order->order_no << " (status " << order->status << ") still pending";
    }
  }
}

std::vector<FaultCase> Cases() {
  std::vector<FaultCase> out;
  const Trouble all[] = {Trouble::Refuse,       Trouble::Reset,     Trouble::TimeOut,   Trouble::Http500,
                         Trouble::Malformed,    Trouble::Truncated, Trouble::Everything, Trouble::Http500After,
                         Trouble::DropAfter,    Trouble::LateAfter, Trouble::AnsweredTwiceOnTheWire,
                         Trouble::ConfirmedAgain};
  for (SandboxProfile p : {SandboxProfile::Full, SandboxProfile::Parts})
    for (Flow f : {Flow::PayCenterPaypal, Flow::PayCenterCard, Flow::BackendPaypal})
      for (Step s : {Step::Launch, Step::Page, Step::EndAddress, Step::Confirm}) {
        if (f == Flow::PayCenterCard && (s == Step::Page || s == Step::EndAddress)) continue;  // paid at once
        for (Trouble t : all) {
          if (t == Trouble::ConfirmedAgain && s != Step::Confirm) continue;
          if ((s == Step::EndAddress) && t != Trouble::Refuse) continue;  // the page's load fails, one way
          out.push_back({p, f, s, t});
        }
      }
  return out;
}

// What the player is told at the end of a hosted checkout, through the real flow, sandbox and
// toasts: the same words for the same outcome, whichever server mode it came through.
class PurchaseMessagesTest : public PurchaseFaultTest {
 protected:
  SandboxProfile Profile() const override { return SandboxProfile::Full; }
  // PayPal from the deposit panel; `button` pressed on its page ("" = none: the player closes
  // it). Then what the player was told, and the coins.
  void ExpectTold(const std::string& button, const std::string& toast, int coins) {
    deposit->Show(pack);
    world.Frames(2);
    deposit->OnCharge("paypal");
    Settle();
    auto view = views.Last();
    ASSERT_TRUE(view) << "the checkout opened";
    const std::string page = LoadedPage(*view);
    std::string endUrl;
    if (!button.empty()) {
      ASSERT_TRUE(Press(button, page, endUrl));
      view->PageFinished(endUrl);
      world.Step(1.5f);
    } else {
      view->PlayerCloses();
      world.Step(0.5f);
    }
    Settle();
    EXPECT_EQ(ui->toasts, std::vector<std::string>{toast});
    EXPECT_EQ(game->GetCurrentCoins(), coinsBefore + coins);
  }
};
class PayCenterMessages : public PurchaseMessagesTest {
  bool PayCenterMode() const override { return true; }
};
class BackendMessages : public PurchaseMessagesTest {
  bool PayCenterMode() const override { return false; }
};

// Three orders pending at a start are all asked after in that round, not one of them.
class ReconcilerRound : public PurchaseMessagesTest {
  bool PayCenterMode() const override { return true; }
};
TEST_F(ReconcilerRound, EveryPendingOrderIsAskedAfterInOneRound) {
  for (const char* order : {"sbxround1", "sbxround2", "sbxround3"}) {
    NetWorkPayC::PurchaseEntry e;
    e.order_no = order;
    e.coins = 5000;
    PurchaseJournal::Begin(e);
  }
  const int before = sandbox->Count("/api/v1/client/orders/query");
  reconciler->ReconcileAll(true);
  Settle();
  EXPECT_EQ(sandbox->Count("/api/v1/client/orders/query") - before, 3);
}

TEST_F(PayCenterMessages, PaidIsTold) { ExpectTold("pay", "Payment received: +5,000 coins", 5000); }
TEST_F(PayCenterMessages, CancelledIsTold) { ExpectTold("cancel", NetWorkPayC::PayNotice::CancelledToast, 0); }
TEST_F(PayCenterMessages, LeftUnpaidIsTold) { ExpectTold("", NetWorkPayC::PayNotice::NotCompletedToast, 0); }
TEST_F(BackendMessages, PaidIsTold) { ExpectTold("pay", "Payment received: +5,000 coins", 5000); }
TEST_F(BackendMessages, CancelledIsTold) { ExpectTold("cancel", NetWorkPayC::PayNotice::CancelledToast, 0); }
TEST_F(BackendMessages, LeftUnpaidIsTold) { ExpectTold("", NetWorkPayC::PayNotice::NotCompletedToast, 0); }

INSTANTIATE_TEST_SUITE_P(Table, PurchaseFaultTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
