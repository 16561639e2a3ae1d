// The card form with the keyboard alone, against a payment centre on loopback: a key a frame as
// a person types, Tab from field to field, the expiry typed as printed on the card, and Return
// to pay; a Return while the form is not ready moves on instead of paying.

#include <gtest/gtest.h>

#include <ctime>

#include "PayPanelsFixture.h"

namespace {

using PayTest::PayPanelsFixture;

std::string ExpiryAsPrinted() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return "03/" + std::to_string((local.tm_year + 1900 + 4) % 100);
}

class CreditCardKeyboardTest : public PayPanelsFixture {
 protected:
  void OpenForm() {
    Open(true);
    Tap(*deposit->OnCredit);
    w->Step(0.4f);
    ASSERT_TRUE(form->IsShown());
  }
  void Key(Engine::Key k, bool shift = false) {
    auto& in = w->input();
    if (shift) in.FeedKey(Engine::Key::LeftShift, true);
    in.FeedKey(k, true);
    w->Frames(1);
    in.FeedKey(k, false);
    if (shift) in.FeedKey(Engine::Key::LeftShift, false);
    w->Frames(1);
  }
  // One key a frame.
  void Keys(const std::string& text) {
    for (char c : text) {
      w->input().FeedText(std::string(1, c));
      w->Frames(1);
    }
  }
  Engine::GameObject* Focused() { return Engine::EventSystem::current()->selectedGameObject(); }
  bool Has(NetWorkPayC::NoticeInputField& f) { return Focused() == &f.inputField->gameObject(); }
};

TEST_F(CreditCardKeyboardTest, TabAndReturnBuyThePack) {
  OpenForm();
  Answer("payments/credit_card", R"({"info":"","status":1,"data":{"step":"complete","order_no":"CC-K1"}})");
  Answer("client/orders/query", R"({"status":1,"data":{"status":3}})");
  Key(Engine::Key::Tab);
  ASSERT_TRUE(Has(*form->if_cardnumber));
  Keys("4242424242424242");
  EXPECT_EQ(form->if_cardnumber->Value(), "4242 4242 4242 4242 ");
  Key(Engine::Key::Tab);
  ASSERT_TRUE(Has(*form->if_carddate));
  const std::string expiry = ExpiryAsPrinted();
  Keys(expiry);
  EXPECT_EQ(form->if_carddate->Value(), expiry);
  Key(Engine::Key::Tab);
  Keys("737");
  Key(Engine::Key::Tab);
  Keys("Ann");
  // Return before the form is ready moves on to the next field and sends nothing.
  Key(Engine::Key::Return);
  ASSERT_TRUE(Has(*form->if_lastname));
  Keys("Lee");
  Key(Engine::Key::Tab);
  ASSERT_TRUE(Has(*form->if_email));
  Keys("ann@example.com");
  w->Frames(1);
  EXPECT_EQ(form->checkCount, 6);
  EXPECT_TRUE(form->btn_confirm->IsInteractable());
  EXPECT_TRUE(HitsTo("payments/credit_card").empty());
  // An impatient second Return while the card is on its way sends nothing more.
  delayMs = 300;
  Key(Engine::Key::Return);
  Key(Engine::Key::Return);
  ASSERT_TRUE(Settle());
  auto launches = HitsTo("payments/credit_card");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].Param("card_number"), "4242424242424242");
  EXPECT_EQ(launches[0].Param("month"), "03");
  EXPECT_EQ(launches[0].Param("year"), "20" + expiry.substr(3));
  ASSERT_EQ(succeeded.size(), 1u);
  EXPECT_FALSE(form->IsShown());
}

TEST_F(CreditCardKeyboardTest, ReturnOnAnyFieldPaysOnceAllSixPass) {
  OpenForm();
  Answer("payments/credit_card", R"({"info":"","status":1,"data":{"step":"nothing_to_do","order_no":"CC-K2"}})");
  Key(Engine::Key::Tab);
  for (const std::string& text : {std::string("4242424242424242"), ExpiryAsPrinted(), std::string("737"),
                                  std::string("Ann"), std::string("Lee"), std::string("ann@example.com")}) {
    Keys(text);
    Key(Engine::Key::Tab);
  }
  // Past the last field: the pay button, then round to the card number again.
  EXPECT_EQ(Focused(), &form->btn_confirm->gameObject());
  Key(Engine::Key::Tab, true);
  ASSERT_TRUE(Has(*form->if_email));
  for (int i = 0; i < 4; ++i) Key(Engine::Key::Tab, true);
  ASSERT_TRUE(Has(*form->if_carddate));
  Key(Engine::Key::Return);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(HitsTo("payments/credit_card").size(), 1u);
  // The caret and selection keys edit as on a desktop: Home, Shift+End, and typing over it.
  ASSERT_TRUE(form->IsShown());
  form->if_firstname->inputField->ActivateInputField();
  Key(Engine::Key::Home);
  Key(Engine::Key::End, true);
  Keys("Bo");
  EXPECT_EQ(form->if_firstname->Value(), "Bo");
}

}  // namespace
