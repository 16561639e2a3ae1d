/*
 * Taps the deposit panel's channel buttons and checks what reaches the server, what opens on
 * screen and what is kept about the order. Open(false) sends a purchase through the backend's
 * charge/create/, Open(true) through the payment centre's payments/ paths. Each purchase test sets
 * its answers before the tap and calls Settle before it reads the requests, the checkout's
 * webViewParams, the succeeded and failed lists or the purchase journal. Tests that loop over
 * cases call Forget and open the scene again for each row, so that counts such as "one query" hold
 * per row.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "PayPanelsFixture.h"
#include "pay/PurchaseJournal.h"
#include "net/HelperFuncs.h"

namespace {

using NetWorkPayC::DepositInfoUI;
using PayTest::Pack4;
using PayTest::PayPanelsFixture;

// Channel buttons are tapped by their place in the layout, not through the panel's pointers, so
// moving or renaming a node there breaks these taps. The last part of each path is the channel's
// name.
class DepositInfoUITest : public PayPanelsFixture {
 protected:
  const char* kPaypal = "GameCanvas/DepositInfoUI/No_Main/Info/Channels/paypal";
  const char* kCashApp = "GameCanvas/DepositInfoUI/No_Main/Info/Channels/cash_app";
  const char* kCredit = "GameCanvas/DepositInfoUI/No_Main/Info/Channels/credit_card";
};

TEST_F(DepositInfoUITest, PriceTextAndTheCoinsItBuys) {
  Build(true);
  w->Frames(1);
  // Trailing zeros are dropped and at most two decimals kept: 10.0 shows no decimals, 9.5 shows
  // one, and 0.049 is rounded up to 0.05.
  const std::pair<double, const char*> prices[] = {{10.0, "$10"}, {9.5, "$9.5"}, {9.99, "$9.99"}, {0.049, "$0.05"}};
  for (auto [amount, text] : prices) {
    auto pack = Pack4();
    pack.amount = amount;
    deposit->Show(pack);
    EXPECT_EQ(deposit->text_amount->text, text) << amount;
  }
  // The coin count is written with a thousands separator and does not follow the price: the last
  // pack shown cost 0.049 and still reads 5,000.
  EXPECT_EQ(w->Find("GameCanvas/DepositInfoUI/No_Main/Info/Amount/Label")->GetComponent<Engine::Text>()->text,
            "5,000 coins for");
}

// Wired from the layout, the channel buttons named after their channels, and hidden until asked.
TEST_F(DepositInfoUITest, WiredFromTheLayoutAndHiddenUntilShown) {
  Build(true);
  w->Frames(1);
  EXPECT_FALSE(deposit->gameObject().activeSelf());
  EXPECT_FALSE(deposit->IsShown());
  EXPECT_EQ(deposit->OnPaypal->gameObject().name, "paypal");
  EXPECT_EQ(deposit->OnCredit->gameObject().name, "credit_card");
  EXPECT_EQ(deposit->OnCashApp->gameObject().name, "cash_app");
  ASSERT_TRUE(deposit->closeBtn && deposit->contactUsBtn);
  deposit->Show(Pack4());
  EXPECT_TRUE(deposit->gameObject().activeSelf());
  // Planted by hand, so that the empty value after the tap proves that closing clears it, not that
  // it was never set.
  deposit->cacheCashOrderNo = "left over";
  w->Step(0.4f);
  Tap(*deposit->closeBtn);
  EXPECT_EQ(deposit->cacheCashOrderNo, "");
  EXPECT_FALSE(deposit->IsShown());
  // IsShown is false right after the tap, while the object itself is given 0.3 seconds to become
  // inactive. Code that needs to know whether the panel is open should ask IsShown, not
  // activeSelf.
  w->Step(0.3f);
  EXPECT_FALSE(deposit->gameObject().activeSelf());
  EXPECT_TRUE(Hits().empty());
}

TEST_F(DepositInfoUITest, BackendPaypalCreatesTheChargeAndOpensItsPage) {
  Open(false);
  Answer("charge/create/", R"({"code":0,"data":{"step":"webview","charge_id":4,"order_id":"BO-7",
      "url":"http://127.0.0.1:1/pay/BO-7","monitor":{"sub_string":["/done","/cancel"]}}})");
  TapAt(kPaypal);
  ASSERT_TRUE(Settle());
  auto hits = HitsTo("charge/create/");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].method, "POST");
  EXPECT_EQ(hits[0].Param("name"), "paypal");
  EXPECT_EQ(hits[0].Param("charge_id"), "4");
  ASSERT_TRUE(CheckoutShown());
  const auto& page = checkout->webViewParams;
  EXPECT_EQ(checkout->commodity.posision, 5000);
  EXPECT_EQ(page.deposite_type, "paypal");
  // On the backend path the server names the order, and its name goes into order_id; order_no and
  // currency stay empty. On the payment centre path order_id is the id the game sent, and order_no
  // is the server's number.
  EXPECT_EQ(page.order_no, "");
  EXPECT_EQ(page.order_id, "BO-7");
  EXPECT_EQ(page.url, "http://127.0.0.1:1/pay/BO-7");
  EXPECT_EQ(page.charge_id, 4);
  EXPECT_EQ(page.sub_string, (std::vector<std::string>{"/done", "/cancel"}));
  EXPECT_EQ(page.currency, "");
  // The answer is held by the class, not only handed to the page, and can still be read once the
  // checkout is open.
  ASSERT_TRUE(DepositInfoUI::chargeCreateResponse);
  EXPECT_EQ(DepositInfoUI::chargeCreateResponse->data.order_id, "BO-7");
  EXPECT_TRUE(deposit->IsShown());
  EXPECT_FALSE(Notified());
}

// A refused charge, one in risk and one with nowhere to open the page all end in the notice
// with the panel left open; nothing is reported as a failed charge.
TEST_F(DepositInfoUITest, BackendRefusalsOnlyNotify) {
  // The risk row ends its period 600 seconds after this moment, so the period is still running
  // whenever the test is run. A fixed time would one day lie in the past.
  const int64_t now = static_cast<int64_t>(std::time(nullptr));  // the server clock starts at the device's
  struct Case {
    const char* name;
    std::string answer;
    bool withCheckout;
  };
  const Case cases[] = {
      {"refused", R"({"code":1000,"message":"no"})", true},
      {"risk",
       R"({"code":0,"data":{"step":"risk_control","order_id":"BO-8","risk_charge_end_time":)" +
           std::to_string(now + 600) + "}}",
       true},
      {"no_checkout", R"({"code":0,"data":{"step":"webview","order_id":"BO-9","url":"http://x/"}})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    Open(false, c.withCheckout);
    Answer("charge/create/", c.answer);
    TapAt(kCashApp);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(HitsTo("charge/create/").back().Param("name"), "cash_app");
    EXPECT_TRUE(Notified());
    EXPECT_FALSE(CheckoutShown());
    EXPECT_TRUE(succeeded.empty() && failed.empty());
    EXPECT_TRUE(deposit->IsShown());
  }
}

TEST_F(DepositInfoUITest, PayCenterPaypalLaunchesAndOpensTheCheckout) {
  Open(true);
  // Two statuses are in play: the outer 1 accepts the launch, and the 0 inside data does not keep
  // the page from opening.
  Answer("payments/paypal", R"({"info":"ok","status":1,"data":{"step":"webview","order_no":"PO-1",
      "url":"http://127.0.0.1:1/checkout/PO-1","status":0,"monitor":{"sub_string":["/end"]}}})");
  TapAt(kPaypal);
  ASSERT_TRUE(Settle());
  auto hits = HitsTo("payments/paypal");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].method, "POST");
  // After the common three, the order's four in this order; then the time and the signature.
  EXPECT_EQ(hits[0].Keys(), (std::vector<std::string>{"nonce", "app_key", "app_user_id", "app_order_id", "amount",
                                                      "callback_url", "currency", "timestamp", "signature"}));
  // The game makes this id itself, so the test can only check its shape and then compare it with
  // the page's. The whole string has to match: for user id 77, "2031-4-7-12-000123-77" fits, and
  // one more character at the end would not.
  const std::string orderId = hits[0].Param("app_order_id");
  EXPECT_TRUE(std::regex_match(orderId, std::regex(R"(\d{4}-\d{1,2}-\d{1,2}-\d+-\d{6}-)" + std::to_string(fd->userId))))
      << orderId;
  // The amount goes out in whole currency units and without decimals: the $50 pack sends 50, not
  // 5000 or 50.00.
  EXPECT_EQ(hits[0].Param("amount"), "50");
  EXPECT_EQ(hits[0].Param("callback_url"), "http://");
  EXPECT_EQ(hits[0].Param("currency"), "USD");
  EXPECT_TRUE(Log().Contains("<color=purple>LaunchPaypalCharge_PayC.order_no => PO-1</color>"));
  ASSERT_TRUE(CheckoutShown());
  const auto& page = checkout->webViewParams;
  EXPECT_EQ(page.order_no, "PO-1");
  EXPECT_EQ(page.order_id, orderId);
  EXPECT_EQ(page.url, "http://127.0.0.1:1/checkout/PO-1");
  EXPECT_EQ(page.charge_id, 4);
  EXPECT_EQ(page.sub_string, std::vector<std::string>{"/end"});
  EXPECT_EQ(page.deposite_type, "paypal");
  EXPECT_EQ(page.currency, "USD");
  // Opening the page does not ask after the order; a query at this point would come before the
  // player could have paid.
  EXPECT_TRUE(HitsTo("client/orders/query").empty());
}

// A launch that is complete at once is confirmed straight away; paid (3) credits the pack and
// closes the panel, still paying (1) or a failed answer counts as failed and leaves it open.
TEST_F(DepositInfoUITest, ImmediateCompletionIsConfirmedByAnOrderQuery) {
  struct Case {
    const char* name;
    std::string query;
    bool paid;
  };
  const Case cases[] = {
      {"paid", R"({"status":1,"data":{"order_no":"PO-2","status":3}})", true},
      {"still_paying", R"({"status":1,"data":{"order_no":"PO-2","status":1}})", false},
      {"failed_envelope", R"({"status":0,"error":{"error_code":4,"error_msg":"unknown order"}})", false},
      // Left over from another request on the connection: not this order's answer.
      {"another_orders_answer", R"({"status":1,"data":{"order_no":"PO-7","status":2}})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    Open(true);
    Answer("payments/paypal", R"({"status":1,"data":{"step":"complete","order_no":"PO-2"}})");
    Answer("client/orders/query", c.query);
    TapAt(kPaypal);
    ASSERT_TRUE(Settle());
    auto queries = HitsTo("client/orders/query");
    // Exactly one query in every row: an answer that is unpaid, refused or about another order is
    // not followed by a second try here.
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].method, "GET");
    EXPECT_EQ(queries[0].Param("order_no"), "PO-2");
    EXPECT_FALSE(CheckoutShown());
    if (c.paid) {
      ASSERT_EQ(succeeded.size(), 1u);
      EXPECT_EQ(succeeded[0].posision, 5000);
      EXPECT_TRUE(failed.empty());
      EXPECT_FALSE(deposit->IsShown());
      EXPECT_FALSE(Notified());
    } else {
      // The failed callback ends this attempt for the screen only. It carries the pack and leaves
      // the panel open, while the journal entry below keeps the order alive.
      ASSERT_EQ(failed.size(), 1u);
      EXPECT_EQ(failed[0].id, 4);
      EXPECT_TRUE(succeeded.empty());
      EXPECT_TRUE(deposit->IsShown());
      EXPECT_TRUE(Notified());
      // None of these says this order failed: it stays pending and is asked after.
      auto entry = NetWorkPayC::PurchaseJournal::Find("PO-2");
      // Find is given the server's number here and the game's own app_order_id in other tests, so
      // an entry has to answer to both.
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->state, NetWorkPayC::PurchaseState::Pending);
    }
  }
}

TEST_F(DepositInfoUITest, AnOrderStillBeingPaidIsLoggedWithItsState) {
  Open(true);
  // The payment centre's path for this button is citcon_cashapp, while the backend is sent the
  // plain channel name cash_app.
  Answer("payments/citcon_cashapp", R"({"status":1,"data":{"step":"complete","order_no":"CO-1"}})");
  Answer("client/orders/query",
         R"({"status":1,"error":{"error_code":12,"error_msg":"pending"},"data":{"order_no":"CO-1","status":1}})");
  TapAt(kCashApp);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Log().Contains("<color=purple>LaunchCashAppCharge_PayC.order_no => CO-1</color>"));
  EXPECT_TRUE(Log().Contains("<color=orange>ConfirmResult: status=1 error_code=12 tips_msg=pending</color>"));
  // The number outlives the failed confirmation and is dropped only when the panel is closed.
  EXPECT_EQ(deposit->cacheCashOrderNo, "CO-1");
  EXPECT_EQ(failed.size(), 1u);
  Tap(*deposit->closeBtn);
  EXPECT_EQ(deposit->cacheCashOrderNo, "");
}

TEST_F(DepositInfoUITest, RefusedLaunchesOnlyNotify) {
  struct Case {
    const char* name;
    int http;
    std::string answer;
    const char* line;
  };
  // A missing status is logged as -1, which tells it apart from a refusal's 0, and its line has no
  // error part. A 500 with an empty body is logged as status 0 with error code 0.
  const Case cases[] = {
      {"refused", 200, R"({"info":"","status":0,"error":{"error_code":7,"error_msg":"closed"}})",
       "<color=orange>LaunchPaypalCharge_PayC: status=0 error_code=7,error_msg=closed</color>"},
      {"no_status", 200, R"({"info":""})", "<color=orange>LaunchPaypalCharge_PayC: status=-1 </color>"},
      {"http_500", 500, "", "LaunchPaypalCharge_PayC: status=0 error_code=0,error_msg="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    Open(true);
    Status("payments/paypal", c.http);
    Answer("payments/paypal", c.answer);
    TapAt(kPaypal);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(HitsTo("payments/paypal").size(), 1u);
    EXPECT_TRUE(Notified());
    EXPECT_TRUE(Log().Contains(c.line)) << Log().Joined();
    EXPECT_TRUE(succeeded.empty() && failed.empty() && !CheckoutShown());
    EXPECT_TRUE(deposit->IsShown());
    // Whether the server made the order is not known: it stays pending, to be asked after.
    auto entry = NetWorkPayC::PurchaseJournal::Find(HitsTo("payments/paypal").at(0).Param("app_order_id"));
    // None of these answers brings an order number, so the entry is looked up by the id in the
    // request. It has to exist whatever the server replies.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, NetWorkPayC::PurchaseState::Pending);
  }
}

// An answer that names another order is not this order's answer: no checkout opens for it.
TEST_F(DepositInfoUITest, ALaunchAnswerAboutAnotherOrderOpensNothing) {
  // The answer would open a page but for its app_order_id. Other launches here leave that field
  // out and are accepted, so a missing id passes and only a different one is refused.
  Open(true);
  Answer("payments/paypal", R"({"status":1,"data":{"step":"webview","order_no":"PO-9","app_order_id":"someone-else",
      "url":"http://127.0.0.1:1/checkout/PO-9","monitor":{"sub_string":["/end"]}}})");
  TapAt(kPaypal);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(CheckoutShown());
  EXPECT_TRUE(Notified());
  auto entry = NetWorkPayC::PurchaseJournal::Find(HitsTo("payments/paypal").at(0).Param("app_order_id"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->state, NetWorkPayC::PurchaseState::Pending);
  EXPECT_EQ(entry->order_no, "") << "PO-9 is not this order's number";
}

TEST_F(DepositInfoUITest, AnUnknownStepOnlyLogs) {
  Open(true);
  // The outer status is 1, so the unknown step alone decides the outcome: an error in the log,
  // with no page, no callback and no order query.
  Answer("payments/paypal", R"({"status":1,"data":{"step":"sideways","order_no":"PO-3"}})");
  TapAt(kPaypal);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(
      Log().ContainsAt(Engine::LogLevel::Error, "paypal 充值不应该出现的步骤 payc_response.data.step = sideways"));
  EXPECT_TRUE(!CheckoutShown() && succeeded.empty() && failed.empty());
  EXPECT_TRUE(HitsTo("client/orders/query").empty());
}

TEST_F(DepositInfoUITest, ASecondPressWhileTheLaunchIsOutIsDropped) {
  Open(true);
  // The delay keeps the first launch unanswered while the second tap lands.
  delayMs = 300;
  Answer("payments/paypal", R"({"status":1,"data":{"step":"webview","order_no":"PO-4","url":"http://x/"}})");
  TapAt(kPaypal);
  TapAt(kPaypal);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(HitsTo("payments/paypal").size(), 1u);
  EXPECT_TRUE(CheckoutShown());
}

// A slow server: the waiting cell covers the panel (its close included), and after a while offers
// a way out. Taking it closes the panel and keeps the order pending; the late answer opens no page.
TEST_F(DepositInfoUITest, ASlowServerOffersAWayOutThatKeepsTheOrderPending) {
  Open(true);
  // Far shorter than the 1.5 second delay below, so the way out appears while the answer is still
  // to come.
  waitting->patienceSeconds = 0.3f;
  delayMs = 1500;
  Answer("payments/paypal", R"({"status":1,"data":{"step":"webview","order_no":"PO-5","url":"http://x/"}})");
  TapAt(kPaypal);
  const auto* cell = waitting->Find("PayC_DepositInfoUI");
  ASSERT_TRUE(cell && cell->wayOut);
  EXPECT_TRUE(cell->obj->activeSelf());
  Tap(*deposit->closeBtn);
  EXPECT_TRUE(deposit->IsShown()) << "the cell holds off the tap";
  ASSERT_TRUE(KorvaneTest::Pump(*w, [&] { return cell->wayOut->activeInHierarchy(); }, 600));
  EXPECT_EQ(cell->text->text, DepositInfoUI::StartingDesc);
  Tap(cell->wayOut->transform());
  EXPECT_FALSE(waitting->HasOpenedUI());
  w->Step(0.4f);
  EXPECT_FALSE(deposit->IsShown());
  // The late answer has to arrive before the next check, or the missing checkout would prove
  // nothing.
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(CheckoutShown()) << "no page pops up after the player left";
  // Found by the server's number, which only the late answer carried: that answer is still
  // recorded although it opens no page.
  auto entry = NetWorkPayC::PurchaseJournal::Find("PO-5");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->state, NetWorkPayC::PurchaseState::Pending);
}

TEST_F(DepositInfoUITest, CreditCardOpensTheFormAndClosesThePanel) {
  Open(true);
  TapAt(kCredit);
  EXPECT_FALSE(deposit->IsShown());
  EXPECT_TRUE(form->IsShown());
  EXPECT_EQ(NetWorkPayC::CreditCardUI::commodity.id, 4);
  // Names the panel that the form's close button brings back.
  EXPECT_EQ(form->backShowUI, "DepositInfoUI");
  EXPECT_TRUE(Hits().empty());
}

TEST_F(DepositInfoUITest, ContactUsOpensTheSupportMailAndStays) {
  Open(true);
  Tap(*deposit->contactUsBtn);
  ASSERT_EQ(openedUrls.size(), 1u);
  // rfind with position 0 tests for a prefix, so whatever follows the user id in the mail's body
  // is left open.
  EXPECT_EQ(
      openedUrls[0].rfind("mailto:help@example.test?subject=Contact us&body=ID%3A" + std::to_string(fd->userId), 0), 0u)
      << openedUrls[0];
  EXPECT_TRUE(deposit->IsShown());
}

}  // namespace
