#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "PayPanelsFixture.h"
#include "net/AESTool.h"
#include "net/Base64.h"
#include "pay/PurchaseJournal.h"

namespace {

using NetWorkPayC::CreditCardUI;
using PayTest::Pack4;
using PayTest::PayPanelsFixture;
using Mark = NetWorkPayC::NoticeInputField::NoticePanel::Mark;

int ThisYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900.
  return local.tm_year + 1900;
}

class CreditCardUITest : public PayPanelsFixture {
 protected:
  const std::string kCard = "4111111111111111";
  const std::string kCvc = "737";
  // Three years ahead of the clock, so the card has not expired whenever the test runs. In 2026
  // this gives "12/29".
  const std::string kExpiry = "12/" + std::to_string((ThisYear() + 3) % 100);

  // The form open on pack 4, as the deposit panel's card button opens it.
  void OpenForm() {
    Open(true);
    Tap(*deposit->OnCredit);
    w->Step(0.4f);
    // A fatal failure here returns from this helper only; the calling test runs on.
    ASSERT_TRUE(form->IsShown());
  }
  // Types into a field the way the player does: a tap to focus, then the text.
  void Type(NetWorkPayC::NoticeInputField& field, const std::string& text) {
    // The text is fed to the world's input and not to the field, so the focus decides where it
    // lands and has to come first.
    field.inputField->ActivateInputField();
    w->input().FeedText(text);
    w->Frames(1);
  }
  // An empty expiry stands for kExpiry. The e-mail is typed in mixed case on purpose, since the
  // launch test expects it to go out in lower case.
  void FillAll(const std::string& expiry = "") {
    Type(*form->if_cardnumber, kCard);
    Type(*form->if_carddate, expiry.empty() ? kExpiry : expiry);
    Type(*form->if_cardcvc, kCvc);
    Type(*form->if_firstname, "Ann");
    Type(*form->if_lastname, "Lee");
    Type(*form->if_email, "Ann.Lee@Example.com");
    // The confirm button follows the fields by a frame, so one more is run before a test looks at
    // it.
    w->Frames(1);
  }
  bool ConfirmOpen() const { return form->btn_confirm->IsInteractable(); }
  void Confirm() {
    Tap(*form->btn_confirm);
    ASSERT_TRUE(Settle());
  }
  // Wraps the data in an envelope with status 1. The text goes in unquoted and must be valid JSON
  // itself; tests that need a failing envelope call Answer directly.
  void AnswerLaunch(const std::string& data) {
    Answer("payments/credit_card", R"({"info":"","status":1,"data":)" + data + "}");
  }
};

TEST_F(CreditCardUITest, ConfirmOpensOnlyForSixGoodFields) {
  OpenForm();
  EXPECT_FALSE(ConfirmOpen());
  Type(*form->if_cardnumber, kCard);
  Type(*form->if_carddate, kExpiry);
  Type(*form->if_cardcvc, kCvc);
  Type(*form->if_firstname, "Ann");
  Type(*form->if_lastname, "Lee");
  w->Frames(1);
  // Five good fields are not enough. The empty e-mail carries no mark at all, while the filled CVC
  // is already marked right.
  EXPECT_EQ(form->checkCount, 5);
  EXPECT_FALSE(ConfirmOpen());  // the e-mail is still empty
  EXPECT_EQ(form->if_email->noticePanel->mark(), Mark::None);
  EXPECT_EQ(form->if_cardcvc->noticePanel->mark(), Mark::Right);
  // An address without a dot after the @ is marked wrong, unlike the empty field above.
  Type(*form->if_email, "ann@example");
  w->Frames(1);
  EXPECT_FALSE(ConfirmOpen());
  EXPECT_EQ(form->if_email->noticePanel->mark(), Mark::Wrong);
  Type(*form->if_email, ".com");
  w->Frames(1);
  EXPECT_EQ(form->checkCount, 6);
  EXPECT_TRUE(ConfirmOpen());
  // A field made wrong again closes it in the next frame.
  form->if_cardcvc->inputField->SetText("7");
  w->Frames(1);
  EXPECT_FALSE(ConfirmOpen());
  EXPECT_EQ(form->if_cardcvc->noticePanel->mark(), Mark::Wrong);
}

// The card goes out once, with the order's parameters in their order; a two-digit and a
// four-digit year send the same year and month.
TEST_F(CreditCardUITest, LaunchCarriesTheCardInOrder) {
  const int year = ThisYear() + 3;
  for (const std::string& expiry : {"03/" + std::to_string(year % 100), "03/" + std::to_string(year)}) {
    SCOPED_TRACE(expiry);
    // Each round starts afresh, so the single hit counted below belongs to this spelling of the
    // year.
    Forget();
    OpenForm();
    // A step the form does not know ends the flow after the launch, which leaves just the one
    // request to look at.
    AnswerLaunch(R"({"step":"nothing_to_do","order_no":"CC-0"})");
    FillAll(expiry);
    ASSERT_TRUE(ConfirmOpen());
    Confirm();
    auto hits = HitsTo("payments/credit_card");
    ASSERT_EQ(hits.size(), 1u);
    // The whole key list is compared in order, with the signature at the end, so an added, missing
    // or moved parameter fails here.
    EXPECT_EQ(hits[0].Keys(),
              (std::vector<std::string>{"nonce", "app_key", "app_user_id", "app_order_id", "amount", "callback_url",
                                        "currency", "country", "card_number", "cvc", "year", "month", "first_name",
                                        "last_name", "email", "white_list", "timestamp", "signature"}));
    EXPECT_EQ(hits[0].Param("amount"), "50");
    EXPECT_EQ(hits[0].Param("callback_url"), "http://");
    EXPECT_EQ(hits[0].Param("currency"), "USD");
    EXPECT_EQ(hits[0].Param("country"), "US");
    EXPECT_EQ(hits[0].Param("card_number"), kCard);
    EXPECT_EQ(hits[0].Param("cvc"), kCvc);
    // In 2026 both "03/29" and "03/2029" have to arrive as year 2029 and month 03; the month keeps
    // its leading zero.
    EXPECT_EQ(hits[0].Param("year"), std::to_string(year));
    EXPECT_EQ(hits[0].Param("month"), "03");
    EXPECT_EQ(hits[0].Param("first_name"), "Ann");
    EXPECT_EQ(hits[0].Param("last_name"), "Lee");
    EXPECT_EQ(hits[0].Param("email"), "ann.lee@example.com");
    EXPECT_EQ(hits[0].Param("white_list"), "");
    // An unknown step does nothing more.
    EXPECT_TRUE(HitsTo("client/orders/query").empty());
    EXPECT_TRUE(succeeded.empty() && failed.empty());
  }
}

struct StepCase {
  const char* name;
  std::string launch;  // the launch answer's data
  std::string query;   // the order query's answer ("" = no query expected)
  bool paid;
  bool failure;  // failure callbacks and notice
  bool open;     // the form stays open for another try
};

TEST_F(CreditCardUITest, EveryStepOfTheAnswer) {
  const StepCase cases[] = {
      {"refused", R"({"step":"wait_form","order_no":"CC-1","status":2})", "", false, true, true},
      {"complete_paid", R"({"step":"complete","order_no":"CC-2"})", R"({"status":1,"data":{"status":3}})", true, false,
       false},
      {"complete_unpaid", R"({"step":"complete","order_no":"CC-3"})", R"({"status":1,"data":{"status":2}})", false,
       true, true},
      // Nothing known of a card that may be charged: no PAY offered again, the order stays pending.
      {"complete_failed_query", R"({"step":"complete","order_no":"CC-4"})", R"({"status":0})", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    OpenForm();
    AnswerLaunch(c.launch);
    if (!c.query.empty()) Answer("client/orders/query", c.query);
    FillAll();
    Confirm();
    auto queries = HitsTo("client/orders/query");
    EXPECT_EQ(queries.size(), c.query.empty() ? 0u : 1u);
    if (!queries.empty()) {
      EXPECT_EQ(queries[0].method, "GET");
    }
    EXPECT_EQ(succeeded.size(), c.paid ? 1u : 0u);
    EXPECT_EQ(failed.size(), c.failure ? 1u : 0u);
    EXPECT_EQ(Notified(), c.failure);
    EXPECT_EQ(form->IsShown(), c.open);
    w->Step(0.4f);
    // A paid order closes the form for good: no way back to the deposit panel.
    EXPECT_FALSE(deposit->IsShown());
    if (c.paid) {
      EXPECT_EQ(succeeded[0].posision, 5000);
    }
  }
}

TEST_F(CreditCardUITest, AnUnpaidOrderIsLoggedWithItsState) {
  OpenForm();
  AnswerLaunch(R"({"step":"complete","order_no":"CC-5"})");
  Answer("client/orders/query", R"({"status":1,"data":{"status":1}})");
  FillAll();
  Confirm();
  // The answer holds no error object, which leaves both error parts of the line empty.
  EXPECT_TRUE(Log().Contains("<color=orange>ConfirmResult: status=1 error_code= tips_msg=</color>"));
}

TEST_F(CreditCardUITest, AFailedLaunchStillQueriesItsOrder) {
  OpenForm();
  Answer("payments/credit_card",
         R"({"status":0,"error":{"error_code":9,"error_msg":"busy"},"data":{"order_no":"CC-6"}})");
  Answer("client/orders/query", R"({"status":1,"data":{"status":3}})");
  FillAll();
  Confirm();
  ASSERT_EQ(HitsTo("client/orders/query").size(), 1u);
  EXPECT_EQ(HitsTo("client/orders/query")[0].Param("order_no"), "CC-6");
  EXPECT_EQ(succeeded.size(), 1u);

  // Without an order number (a refusal that names none, or an HTTP error after the card was
  // charged) the order is not written off but asked after by our own order id.
  struct Case {
    const char* name;
    int http;
    bool paid;
  };
  const Case cases[] = {{"refused, paid", 200, true}, {"refused, unknown", 200, false}, {"500, paid", 500, true},
                        {"502, paid", 502, true},     {"503, paid", 503, true},       {"504, unknown", 504, false}};
  int caseNumber = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    OpenForm();
    // Each case's order has a number of its own, as a server's orders do.
    const std::string number = "CC-6b" + std::to_string(++caseNumber);
    Answer("payments/credit_card", R"({"status":0,"error":{"error_code":9,"error_msg":"busy"}})");
    if (c.http != 200) Status("payments/credit_card", c.http);
    if (c.paid)
      Answer("client/orders/query", R"({"status":1,"data":{"order_no":")" + number + R"(","status":3}})");
    FillAll();
    Confirm();
    auto queries = HitsTo("client/orders/query");
    ASSERT_EQ(queries.size(), 1u);
    const std::string appOrderId = HitsTo("payments/credit_card").at(0).Param("app_order_id");
    EXPECT_EQ(queries[0].Param("app_order_id"), appOrderId);
    EXPECT_EQ(queries[0].Param("order_no"), "<absent>");
    EXPECT_EQ(succeeded.size(), c.paid ? 1u : 0u) << "a paid order is credited";
    auto entry = NetWorkPayC::PurchaseJournal::Find(appOrderId);
    ASSERT_TRUE(entry);
    // Crediting is the game's (not in this scene); unknown stays pending, named for support.
    EXPECT_EQ(entry->state, NetWorkPayC::PurchaseState::Pending);
    EXPECT_EQ(entry->order_no, c.paid ? number : "") << "the number the lost answer never brought";
    // Not known: the form goes, so PAY is not offered again for a card that may be charged.
    EXPECT_FALSE(form->IsShown());
  }
}

TEST_F(CreditCardUITest, AHostedPageGetsTheOrderAndItsScripts) {
  OpenForm();
  const std::string iv = "0123456789abcdef";
  // Sealed as the payment centre seals it: the script's Base64, encrypted.
  const std::string sealed =
      NetWork::AESTool(kAppSecret, iv).Encrypt(NetWork::Base64::Encode("function all(){document.forms[0].submit();}"));
  // An empty result would mean that the encryption failed, and the script check below would then
  // fail for the wrong reason.
  ASSERT_FALSE(sealed.empty());
  // A helper's content is the IV, a '#' and the sealed text. The second helper must be left out,
  // so a single script reaches the page.
  AnswerLaunch(R"({"step":"webview","order_no":"CC-7","url":"http://127.0.0.1:1/3ds/CC-7",
      "monitor":{"sub_string":["/3ds/done"]},"helpers":[{"sub_string":"/3ds","content":")" +
               iv + "#" + sealed + R"("},{"sub_string":"","content":"x#y"}]})");
  FillAll();
  Confirm();
  ASSERT_TRUE(CheckoutShown());
  const auto& page = checkout->webViewParams;
  EXPECT_EQ(page.deposite_type, "credit_card");
  EXPECT_EQ(page.charge_id, 4);
  // order_id is the id the game made up and sent with the launch; order_no is the one the payment
  // centre answered with. The page needs both.
  EXPECT_EQ(page.order_id, HitsTo("payments/credit_card")[0].Param("app_order_id"));
  EXPECT_EQ(page.order_no, "CC-7");
  EXPECT_EQ(page.url, "http://127.0.0.1:1/3ds/CC-7");
  EXPECT_EQ(page.currency, "USD");
  EXPECT_EQ(page.sub_string, std::vector<std::string>{"/3ds/done"});
  ASSERT_EQ(page.javascripts.size(), 1u);
  EXPECT_EQ(page.javascripts[0].sub_string, "/3ds");
  EXPECT_EQ(page.javascripts[0].script, "function all(){document.forms[0].submit();}");
  EXPECT_TRUE(form->IsShown());  // behind the page
}

// The browser takes the checkout; coming back to the game queries the order once, however the
// return is told (focus and resume both arrive on a desktop).
TEST_F(CreditCardUITest, BackFromTheBrowserQueriesTheOrderOnce) {
  OpenForm();
  AnswerLaunch(R"({"step":"browser","order_no":"CC-8","url":"https://127.0.0.1:1/bank/CC-8"})");
  Answer("client/orders/query", R"({"status":1,"data":{"status":3}})");
  FillAll();
  Confirm();
  // The flag goes up when the browser is opened and has to be down again once the return has been
  // handled. It is static, so it outlives a single form.
  EXPECT_TRUE(CreditCardUI::IsBrowserMode);
  EXPECT_EQ(openedUrls, std::vector<std::string>{"https://127.0.0.1:1/bank/CC-8"});
  // Opening the browser alone asks nothing; the query waits for the return.
  EXPECT_TRUE(HitsTo("client/orders/query").empty());
  // Leaving and coming back are each told twice, by focus and by pause. Two return signals must
  // still give one query and one credit.
  w->SendApplicationFocus(false);
  w->SendApplicationPause(true);
  w->SendApplicationPause(false);
  w->SendApplicationFocus(true);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(CreditCardUI::IsBrowserMode);
  ASSERT_EQ(HitsTo("client/orders/query").size(), 1u);
  EXPECT_EQ(HitsTo("client/orders/query")[0].Param("order_no"), "CC-8");
  EXPECT_EQ(succeeded.size(), 1u);
}

// Focus gained without having been lost is no return from the browser: nothing is asked.
TEST_F(CreditCardUITest, AFocusGainWithoutALossIsNoReturn) {
  OpenForm();
  AnswerLaunch(R"({"step":"browser","order_no":"CC-11","url":"https://127.0.0.1:1/bank/CC-11"})");
  FillAll();
  Confirm();
  ASSERT_TRUE(CreditCardUI::IsBrowserMode);
  w->SendApplicationFocus(true);
  w->SendApplicationPause(false);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(HitsTo("client/orders/query").empty());
  EXPECT_TRUE(CreditCardUI::IsBrowserMode) << "still waiting for the player to come back";
}

// No browser to open the bank's page in: the player is told, and the order asked after at once.
TEST_F(CreditCardUITest, ABrowserThatCannotOpenIsToldAndTheOrderAskedAfter) {
  OpenForm();
  Engine::Application::SetUrlOpener([](const std::string&) { return false; });
  AnswerLaunch(R"({"step":"browser","order_no":"CC-12","url":"https://127.0.0.1:1/bank/CC-12"})");
  Answer("client/orders/query", R"({"status":1,"data":{"status":1}})");
  FillAll();
  Confirm();
  EXPECT_FALSE(CreditCardUI::IsBrowserMode);
  EXPECT_TRUE(Notified());
  EXPECT_TRUE(Log().Contains("the browser could not be opened"));
  ASSERT_EQ(HitsTo("client/orders/query").size(), 1u);
  EXPECT_EQ(HitsTo("client/orders/query")[0].Param("order_no"), "CC-12");
  EXPECT_TRUE(succeeded.empty());
}

TEST_F(CreditCardUITest, ClosingGoesBackToTheDepositPanelWithThePack) {
  OpenForm();
  EXPECT_FALSE(deposit->IsShown());
  // The close button brings the deposit panel back with the same pack; CloseUI, called further
  // down, closes the form without that.
  Tap(*form->closeBtn);
  EXPECT_FALSE(form->IsShown());
  EXPECT_TRUE(deposit->IsShown());
  EXPECT_EQ(deposit->commodity.id, 4);
  EXPECT_EQ(deposit->text_amount->text, "$50");
  // Closed by the web checkout at the end of an order: no way back.
  deposit->CloseUI();
  form->Show(Pack4());
  form->CloseUI();
  EXPECT_FALSE(deposit->IsShown());
}

TEST_F(CreditCardUITest, FieldsAreEmptiedWhenShownAndWhenHidden) {
  OpenForm();
  FillAll();
  Tap(*form->closeBtn);
  // Both the stored value and the text on screen are checked, as clearing one does not prove the
  // other.
  for (auto* f : {form->if_cardnumber.get(), form->if_carddate.get(), form->if_cardcvc.get(), form->if_firstname.get(),
                  form->if_lastname.get(), form->if_email.get()}) {
    EXPECT_EQ(f->Value(), "");
    EXPECT_EQ(f->inputField->textComponent->text, "");
  }
  // Filled while the form is hidden, so the clearing on hide cannot account for the empty field
  // after Show.
  form->if_cardcvc->inputField->SetText("99");
  form->Show(Pack4());
  EXPECT_EQ(form->if_cardcvc->Value(), "");
  w->Frames(1);
  // A cleared field goes back to no mark instead of being marked wrong for being empty.
  EXPECT_EQ(form->if_cardcvc->noticePanel->mark(), Mark::None);
  EXPECT_TRUE(form->btn_confirm->gameObject().activeSelf());
}

TEST_F(CreditCardUITest, TheCvcHintOpensAndFolds) {
  OpenForm();
  Engine::Transform* hint = form->tf_floatCVC.get();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->gameObject().activeSelf());
  TapAt("GameCanvas/CreditCardUI/No_Main/ScrollView/Content/InputField_CVC/Title/HelpBtn");
  EXPECT_TRUE(hint->gameObject().activeSelf());
  EXPECT_TRUE(form->gob_ClickCVC->activeSelf());
  // The hint is fully open 0.35 s after the tap. It is still there at 2.35 s and gone at 2.65 s,
  // which leaves room for the opening, the two seconds of waiting and the folding.
  w->Step(0.35f);
  EXPECT_NEAR(hint->localScale.y, 1, 1e-4);
  w->Step(2.0f);
  EXPECT_TRUE(hint->gameObject().activeSelf());  // still waiting out its two seconds
  w->Step(0.3f);
  EXPECT_FALSE(hint->gameObject().activeSelf());
  EXPECT_FALSE(form->gob_ClickCVC->activeSelf());

  // A tap anywhere folds it at once.
  TapAt("GameCanvas/CreditCardUI/No_Main/ScrollView/Content/InputField_CVC/Title/HelpBtn");
  w->Step(0.4f);
  Tap(*form->gob_ClickCVC->GetComponent<Engine::Button>());
  // Far less than the two seconds of waiting, so only the tap can have folded the hint by now.
  w->Step(0.25f);
  EXPECT_FALSE(hint->gameObject().activeSelf());
  EXPECT_FALSE(form->gob_ClickCVC->activeSelf());
}

// The card number, expiry and CVC reach the payment centre and nothing else: not the log, not the
// saved files.
TEST_F(CreditCardUITest, CardDataIsNeitherLoggedNorSaved) {
  OpenForm();
  AnswerLaunch(R"({"step":"complete","order_no":"CC-9"})");
  // The order is paid, so the data has gone through the launch, the query and the success callback
  // before the search begins.
  Answer("client/orders/query", R"({"status":1,"data":{"status":3}})");
  FillAll();
  Confirm();
  ASSERT_EQ(succeeded.size(), 1u);
  // Writes the preferences out, so the walk over the data folder sees what would be kept on disk.
  w->prefs().Save();
  std::string everything = Log().Joined();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir())) {
    std::ifstream in(entry.path(), std::ios::binary);
    everything += std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The number is looked for as typed, grouped in fours and as a grouped fragment, since a display
  // form could leak as well as the raw one.
  for (const std::string& secret : {kCard, std::string("4111 1111 1111 1111"), std::string("1111 1111"), kExpiry})
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  // Three digits may turn up by chance in a timestamp or a nonce, so the CVC is searched for as a
  // parameter and as a quoted value.
  EXPECT_EQ(everything.find("cvc=" + kCvc), std::string::npos);
  EXPECT_EQ(everything.find("\"" + kCvc + "\""), std::string::npos);
  // Also proves that the launch was logged at all; with an empty log the searches above would pass
  // without meaning anything.
  EXPECT_TRUE(Log().Contains("payments/credit_card"));  // the request's line names the path only
}

}  // namespace
