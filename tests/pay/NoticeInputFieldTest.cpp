/*
 * Puts a payment form field through typing, formatting and checking, and compares the text, caret,
 * notice mark and message that come out. Typed characters pass the kind's filter first; card
 * numbers and expiry dates are then regrouped by a formatter that remembers the last length, and
 * the checks read the finished text and set the notice. Typing goes through the widget frame by
 * frame, while the check tables write the text straight in. Rows that need a clean start get a
 * fresh field, since text, remembered length and notice all live in the field.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <regex>

#include "NoticeFieldFixture.h"
#include "pay/BaseCell.h"
#include "pay/NoticeInputField.h"

namespace {

using NetWorkPayC::NIFType;
using NetWorkPayC::NoticeInputField;
using PayTest::NoticeFieldFixture;
using Mark = NoticeInputField::NoticePanel::Mark;

// The expiry checks depend on the current year, so their rows are built from the clock and not
// from fixed dates alone.
int ThisYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

class NoticeInputFieldTest : public NoticeFieldFixture {};

struct FilterCase {
  NIFType mode;
  const char* typed;
  const char* kept;
};

// Each kind's keystroke filter, typed through the real widget.
TEST_F(NoticeInputFieldTest, EveryKindFiltersItsKeystrokes) {
  // The filter looks at the text so far as well as the character. For Cash, "$1.2.3$" loses its
  // second point and its second "$" and ends as "$1.23"; for ZipCodeUS the sixth digit of "123456"
  // is refused. The bytes \xC3\xA9 are one UTF-8 character, which TypeKeys sends as one key.
  const FilterCase cases[] = {
      {NIFType::Null, "a!1 /\xC3\xA9", "a!1 /\xC3\xA9"},
      {NIFType::MMDDYYYY, "a!1 /", "a!1 /"},
      {NIFType::Password, "pa ss!", "pa ss!"},
      {NIFType::Email, "AbC.d-e_f@G1.COM!# +", "abc.d-e_f@g1.com"},
      {NIFType::CardNumber, "4a-1\xC3\xA9", "41"},
      {NIFType::EnName, "Ann Lee9-\xC3\xA9", "AnnLee"},
      {NIFType::CVC, "12a3 ", "123"},
      {NIFType::Cash, "$1.2.3$", "$1.23"},
      {NIFType::CashNoMark, "1.2.$3", "1.23"},
      {NIFType::Numbers, "+1-2 3", "123"},
      {NIFType::InviteCode, "ab-12c!", "AB12C"},
      {NIFType::PhoneNumber, "+1 (555)", "+1555"},
      {NIFType::ZipCode, "ab 12-C", "ab12C"},
      {NIFType::ZipCodeUS, "123456", "12345"},
      {NIFType::ZipCodeUS, "1a2b", "12"},
      {NIFType::CountryCode, "US 1", "US"},
      {NIFType::State, "New York1", "New York"},
      {NIFType::City, "San Jose-2", "San Jose"},
  };
  for (const auto& c : cases) {
    auto f = MakeField(c.mode);
    TypeKeys(*f, c.typed);
    EXPECT_EQ(f->Value(), c.kept) << "kind " << static_cast<int>(c.mode) << " typed '" << c.typed << "'";
  }
}

// FilterChar takes the kind, the text already there and the new character, and returns the
// character to insert, perhaps in another case, or '\0' to refuse it. After "1.5" another '.' is
// refused because there is one, while '$' passes because there is none yet.
TEST_F(NoticeInputFieldTest, FilterIsAPlainFunction) {
  EXPECT_EQ(NoticeInputField::FilterChar(NIFType::Email, "", 'Q'), 'q');
  EXPECT_EQ(NoticeInputField::FilterChar(NIFType::InviteCode, "", 'q'), 'Q');
  EXPECT_EQ(NoticeInputField::FilterChar(NIFType::Cash, "1.5", '.'), '\0');
  EXPECT_EQ(NoticeInputField::FilterChar(NIFType::Cash, "1.5", '$'), '$');
  EXPECT_EQ(NoticeInputField::FilterChar(NIFType::EnName, "", ' '), '\0');
}

TEST_F(NoticeInputFieldTest, CardNumberGroupsInFoursAsItIsTyped) {
  auto f = MakeField(NIFType::CardNumber);
  TypeKeys(*f, "4111");
  EXPECT_EQ(f->Value(), "4111 ");
  EXPECT_EQ(f->inputField->caretPosition(), 5);
  TypeKeys(*f, "11111");
  EXPECT_EQ(f->Value(), "4111 1111 1");
  // A deletion is left as it is, and typing on groups again.
  Backspace(*f);
  // The first Backspace took the "1" (11 to 10 characters), this one takes the space (10 to 9).
  // The text is now shorter than the remembered length, so the formatter must not put the space
  // back; otherwise the player could never delete past it.
  Backspace(*f);
  EXPECT_EQ(f->Value(), "4111 1111");
  TypeKeys(*f, "2");
  EXPECT_EQ(f->Value(), "4111 1111 2");
  EXPECT_EQ(f->lastLength, 11);

  // Sixteen digits of a Luhn-valid number give the right mark; a pasted number groups the same.
  auto pasted = MakeField(NIFType::CardNumber);
  TypeAll(*pasted, "4111111111111111");
  EXPECT_EQ(pasted->Value(), "4111 1111 1111 1111 ");
  EXPECT_EQ(pasted->ToCardNumber(), "4111111111111111");
  EXPECT_TRUE(pasted->CheckCardNumber(true));
  EXPECT_EQ(MarkOf(*pasted), Mark::Right);
}

TEST_F(NoticeInputFieldTest, CardNumberCaretMovesByTheChangeInLength) {
  // A "2" typed after "41" inside "4111 1111 ": the groups shift and the caret stays after it.
  auto e = NoticeInputField::FormatCardNumber("41211 1111 ", 3, 10);
  EXPECT_EQ(e.text, "4121 1111 1");
  EXPECT_EQ(e.caret, 3);
  EXPECT_EQ(e.lastLength, 11);
  // The fourth digit of a group brings its space, and the caret moves past it.
  auto fourth = NoticeInputField::FormatCardNumber("4111 1111", 9, 8);
  EXPECT_EQ(fourth.text, "4111 1111 ");
  EXPECT_EQ(fourth.caret, 10);
  auto none = NoticeInputField::FormatCardNumber("", 0, 7);
  EXPECT_EQ(none.lastLength, 7);  // an empty text changes nothing
  // Four characters against a remembered nine count as a deletion: the odd grouping stays, yet the
  // memory moves on to 4, so that the next key is measured against the right length.
  auto shorter = NoticeInputField::FormatCardNumber("41 1", 4, 9);
  EXPECT_EQ(shorter.text, "41 1");
  EXPECT_EQ(shorter.lastLength, 4);
  auto eight = NoticeInputField::FormatCardNumber("41111111", 8, 7);
  EXPECT_EQ(eight.text, "4111 1111 ");
  EXPECT_EQ(eight.caret, 10);
}

struct ExpiryCase {
  const char* keys;  // one per frame; "<" is Backspace
  const char* shown;
};

TEST_F(NoticeInputFieldTest, ExpiryIsFormattedMonthFirst) {
  // Some rows traced: in "13" the "3" would make month 13 and is dropped. "5" cannot start a
  // two-digit month and becomes "05/". "12<<5" goes "12/", "12", "1", then refuses the "5" as
  // month 15. "12<" stays "12" because a deletion does not bring the slash back.
  const ExpiryCase cases[] = {
      {"13", "1"},      {"09", "09/"},         {"5", "05/"},      {"1/", "01/"},   {"0/", "0"},   {"/", ""},
      {"12", "12/"},    {"00", "00/"},         {"0927", "09/27"}, {"12<", "12"},   {"12<<5", "1"},
      {"12<<2", "12/"}, {"092027", "09/2027"}, {"1", "1"},        {"0", "0"},
      // The date typed as printed: the "/" after the one put in is taken as that one.
      {"09/", "09/"},   {"03/31", "03/31"},    {"5/29", "05/29"}, {"1/2/", "01/2/"}, {"12/<", "12"},
      {"12</", "12/"},
  };
  for (const auto& c : cases) {
    auto f = MakeField(NIFType::CreditDate);
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '<')
        Backspace(*f);
      else
        TypeKeys(*f, std::string(1, *k));
    }
    EXPECT_EQ(f->Value(), c.shown) << "keys '" << c.keys << "'";
    // The next key goes in at the caret, so after a rewrite the caret has to stand behind the
    // added "0" or "/"; left where it was, the following digit would land inside the text.
    EXPECT_EQ(f->inputField->caretPosition(), f->inputField->length()) << c.keys;
  }
  // Three characters arriving at once get their "/" put in.
  auto f = MakeField(NIFType::CreditDate);
  TypeAll(*f, "123");
  EXPECT_EQ(f->Value(), "12/3");
}

// A fast typist's keys can all land in one frame; each is formatted as if it came alone.
TEST_F(NoticeInputFieldTest, KeysOfOneFrameAreFormattedOneByOne) {
  // In "1331" the "1" goes in, both "3"s are refused as month 13, and the last "1" completes "11"
  // and brings the slash. Taken as one string, the keys would begin with month 13.
  const ExpiryCase cases[] = {{"0331", "03/31"}, {"03/31", "03/31"}, {"531", "05/31"}, {"1331", "11/"}};
  for (const auto& c : cases) {
    auto f = MakeField(NIFType::CreditDate);
    TypeAll(*f, c.keys);
    EXPECT_EQ(f->Value(), c.shown) << "keys '" << c.keys << "'";
  }
  auto card = MakeField(NIFType::CardNumber);
  TypeAll(*card, "41111111");
  EXPECT_EQ(card->Value(), "4111 1111 ");
}

// check points to a member that takes showR, the flag for showing the right mark on a pass.
// message is empty for a row that passes, as the right mark comes without words.
struct CheckCase {
  NIFType mode;
  std::string text;
  bool (NoticeInputField::*check)(bool);
  bool passes;
  std::string message;  // of the wrong mark
};

TEST_F(NoticeInputFieldTest, ChecksWithTheirMessages) {
  const int y = ThisYear();
  const std::string yy = std::to_string(y % 100), last = std::to_string(y - 1);
  const std::string card = "Please enter the correct credit card number";
  const std::string date = "Please enter the correct credit card date";
  const std::string year = "Please enter the correct year";
  const std::string digits = "Please enter 2 or 4 digit year";
  const std::string cvc = "Please enter the correct credit card CVC";
  const std::string email = "Email format is not correct";
  using F = NoticeInputField;
  // The expiry rows show which message goes with which mistake. "1234" has no slash in third
  // place: date. "01/202" has the slash but three year digits: digits. "12/1999" has the right
  // shape but a year out of range: year. A two-digit "99" passes where "1999" fails, so it is not
  // read as 1999.
  const CheckCase cases[] = {
      {NIFType::CardNumber, "4111 1111 1111 1111 ", &F::CheckCardNumber, true, ""},
      {NIFType::CardNumber, "4111 1111 1111 1112", &F::CheckCardNumber, false, card},
      {NIFType::CardNumber, "4222 2222 2222 2", &F::CheckCardNumber, false, card},  // Luhn-valid, 13 digits
      {NIFType::CardNumber, "3614 8900 6479 13", &F::CheckCardNumber, true, ""},    // 14 digits
      {NIFType::CreditDate, "12/" + yy, &F::CheckDateLen7, true, ""},
      {NIFType::CreditDate, "12/" + std::to_string(y), &F::CheckDateLen7, true, ""},
      {NIFType::CreditDate, "12/" + last, &F::CheckDateLen7, false, year},
      {NIFType::CreditDate, "12/1999", &F::CheckDateLen7, false, year},
      {NIFType::CreditDate, "12/2100", &F::CheckDateLen7, false, year},
      {NIFType::CreditDate, "12/99", &F::CheckDateLen7, true, ""},
      {NIFType::CreditDate, "01/202", &F::CheckDateLen7, false, digits},
      {NIFType::CreditDate, "12/3", &F::CheckDateLen7, false, digits},
      {NIFType::CreditDate, "1/2", &F::CheckDateLen7, false, date},
      {NIFType::CreditDate, "1234", &F::CheckDateLen7, false, date},
      {NIFType::CreditDate, "12//9", &F::CheckDateLen7, false, year},
      {NIFType::CreditDate, "12/29", &F::CheckDateLen5, true, ""},
      {NIFType::CreditDate, "12345", &F::CheckDateLen5, false, date},
      {NIFType::CVC, "12", &F::CheckCVC, false, cvc},
      {NIFType::CVC, "123", &F::CheckCVC, true, ""},
      {NIFType::CVC, "1234", &F::CheckCVC, true, ""},
      {NIFType::Email, "john.doe@mail.com", &F::CheckEmail, true, ""},
      {NIFType::Email, "JOHN@MAIL.COM", &F::CheckEmail, true, ""},
      {NIFType::Email, "a@b.co.uk", &F::CheckEmail, true, ""},
      {NIFType::Email, "a@b.c", &F::CheckEmail, false, email},
      {NIFType::Email, "a@b.co.u", &F::CheckEmail, false, email},
      {NIFType::Email, "a@b", &F::CheckEmail, false, email},
      {NIFType::EnName, "", &F::CheckFirstName, false, "Please enter the correct First Name"},
      {NIFType::EnName, "Ann", &F::CheckFirstName, true, ""},
      {NIFType::EnName, "", &F::CheckLastName, false, "Please enter the correct Last Name"},
      {NIFType::Password, "12345", &F::CheckPassword, false, "Password format is not correct"},
      {NIFType::Password, "123456", &F::CheckPassword, true, ""},
  };
  for (const auto& c : cases) {
    auto f = MakeField(c.mode);
    f->SetValueNoNotify(c.text);
    EXPECT_EQ((f.get()->*c.check)(true), c.passes) << c.text;
    EXPECT_EQ(MarkOf(*f), c.passes ? Mark::Right : Mark::Wrong) << c.text;
    EXPECT_EQ(NoticeText(*f), c.message) << c.text;
    // Without showR a pass leaves the notice as it was.
    f->noticePanel->Clear();
    EXPECT_EQ((f.get()->*c.check)(false), c.passes) << c.text;
    EXPECT_EQ(MarkOf(*f), c.passes ? Mark::None : Mark::Wrong) << c.text;
  }
}

struct PlainCheckCase {
  bool (NoticeInputField::*check)();
  const char* message;
};

TEST_F(NoticeInputFieldTest, ChecksThatOnlyWantText) {
  const PlainCheckCase cases[] = {
      {&NoticeInputField::CheckPhoneNumber, "Please enter correct phone number!"},
      {&NoticeInputField::CheckZipCode, "Please enter the correct zip code!"},
      {&NoticeInputField::CheckZipCodeUS, "Please enter the correct zip code!"},
      {&NoticeInputField::CheckCountryCode, "Please enter the correct country!"},
      {&NoticeInputField::CheckCountry, "Please enter the correct country!"},
      {&NoticeInputField::CheckProvince, "Please enter the correct province/state!"},
      {&NoticeInputField::CheckCity, "Please enter the correct town/city!"},
      {&NoticeInputField::CheckAddress, "Please enter correct address!"},
      {&NoticeInputField::CheckBirthday, "Please enter correct birthday!"},
      {&NoticeInputField::CheckDefault, "Please enter correct format!"},
  };
  // An empty field fails and a single "x" passes, even for the phone number or the birthday: these
  // checks ask for some text and do not look at its form.
  for (const auto& c : cases) {
    auto f = MakeField(NIFType::Null);
    EXPECT_FALSE((f.get()->*c.check)());
    EXPECT_EQ(NoticeText(*f), c.message);
    f->noticePanel->Clear();
    f->SetValueNoNotify("x");
    EXPECT_TRUE((f.get()->*c.check)());
    EXPECT_EQ(MarkOf(*f), Mark::None);  // never the right mark
  }
  auto code = MakeField(NIFType::InviteCode);
  // Six characters pass, five and seven do not. Naming std::pair in the first entry is enough, as
  // it fixes the element type for the others.
  for (auto [text, ok] : {std::pair{"ABC12", false}, {"ABC123", true}, {"ABC1234", false}}) {
    code->SetValueNoNotify(text);
    EXPECT_EQ(code->CheckInviteCode(), ok) << text;
  }
  EXPECT_EQ(NoticeText(*code), "Code format is not correct");
  auto cash = MakeField(NIFType::Cash);
  cash->SetValueNoNotify("1");
  EXPECT_FALSE(cash->CheckCash(100));
  cash->SetValueNoNotify("$1");
  EXPECT_TRUE(cash->CheckCash(100));  // the limit plays no part
  auto amount = MakeField(NIFType::CashNoMark);
  // The limit here is a lowest amount and is itself allowed: "5" passes at 5.0, "4.5" does not.
  // ".5" and "1.2.3" fail even at 0.0, so it is their form that is refused.
  for (auto [text, limit, ok] : {std::tuple{"10", 5.0, true},
                                 {"4.5", 5.0, false},
                                 {".5", 0.0, false},
                                 {"", 0.0, false},
                                 {"1.2.3", 0.0, false},
                                 {"5", 5.0, true}}) {
    amount->SetValueNoNotify(text);
    EXPECT_EQ(amount->CheckCashNoMark(limit), ok) << text;
  }
  // The last row passed, yet the message is still that of the failures before it: neither a pass
  // nor SetValueNoNotify resets the notice.
  EXPECT_EQ(NoticeText(*amount), "Please enter the correct amount!");
}

// The hand-written e-mail rule says the same as the pattern it stands for, on a table and on
// random text made of the characters that matter.
TEST_F(NoticeInputFieldTest, EmailRuleMatchesThePattern) {
  const std::regex pattern(R"(^([0-9A-Za-z\-_\.]+)@([0-9a-z]+\.[a-z]{2,3}(\.[a-z]{2})?)$)");
  const char* table[] = {"a@b.co",   "a@b.com",  "a@b.comm",  "a@b.co.uk", "a@b.co.ukk",    "a@b.co.uk.x",
                         "@b.com",   "a@@b.com", "a b@c.com", "a@b-c.com", "a-b_c.d@x1.io", "a@.com",
                         "a@b..com", "a@b.c1",   "a.@b.co",   "a@b.co.",   "a@1.co",        "A@b.co"};
  for (const char* s : table) EXPECT_EQ(NoticeInputField::IsEmail(s), std::regex_match(s, pattern)) << s;
  // A fixed seed gives the same 3000 strings on each run, so a mismatch can be repeated. Lengths
  // run from 0 to 11, the empty string included.
  std::mt19937 rng(5);
  const std::string alphabet = "ab1@.-_A";
  for (int i = 0; i < 3000; ++i) {
    std::string s;
    int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) s += alphabet[rng() % alphabet.size()];
    ASSERT_EQ(NoticeInputField::IsEmail(s), std::regex_match(s, pattern)) << s;
  }
}

TEST_F(NoticeInputFieldTest, NoticeFollowsTheClearSwitch) {
  auto f = MakeField(NIFType::CVC);
  TypeKeys(*f, "1");
  f->CheckCVC(true);
  EXPECT_EQ(MarkOf(*f), Mark::Wrong);
  TypeKeys(*f, "2");
  EXPECT_EQ(MarkOf(*f), Mark::None);  // hidden by the change
  // From here a change leaves the notice alone. "12" is marked wrong by the next check, and typing
  // "3" makes the text valid while the old mark still shows, until a new check replaces it.
  f->InputClearNotice = false;
  f->CheckCVC(true);
  TypeKeys(*f, "3");
  EXPECT_EQ(MarkOf(*f), Mark::Wrong);  // stays until the next check
  EXPECT_TRUE(f->CheckCVC(true));
  EXPECT_EQ(MarkOf(*f), Mark::Right);
}

TEST_F(NoticeInputFieldTest, ElementTextsAndWidgetSettings) {
  auto f = MakeField(NIFType::Email, "Email");
  auto* element = f->elementObject.get();
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->transform().Find("Title")->gameObject().GetComponent<Engine::Text>()->text, "Email");
  auto untitled = MakeField(NIFType::Email, "");
  EXPECT_EQ(untitled->elementObject->transform().Find("Title")->gameObject().GetComponent<Engine::Text>()->text,
            "title");
  f->SetPlaceholderText("you@example.com");
  EXPECT_EQ(element->transform().Find("Placeholder")->gameObject().GetComponent<Engine::Text>()->text,
            "you@example.com");
  EXPECT_FALSE(f->noticePanel->activeSelf());  // hidden from the start

  f->SetValue("a@b.co");
  f->SetValue("");  // an empty text changes nothing
  EXPECT_EQ(f->Value(), "a@b.co");
  f->SetLimitLength(8);
  EXPECT_EQ(f->LimitLength(), 8);
  f->SetReadOnly(true);
  EXPECT_TRUE(f->ReadOnly());
  EXPECT_TRUE(f->CheckModeValue());
  EXPECT_EQ(MarkOf(*f), Mark::None);
  auto name = MakeField(NIFType::EnName);
  // For EnName this runs the first-name check, as the message shows; a last-name field needs
  // CheckLastName called directly.
  EXPECT_FALSE(name->CheckModeValue());
  EXPECT_EQ(NoticeText(*name), "Please enter the correct First Name");
  auto cvc = MakeField(NIFType::CVC);
  cvc->SetValueNoNotify("123");
  // CheckCVC accepts this text and CheckModeValue does not, so one cannot stand in for the other.
  EXPECT_FALSE(cvc->CheckModeValue());
}

// Clearing forgets the text and the formatter's memory, so the next number groups from the start.
TEST_F(NoticeInputFieldTest, ClearEmptiesEverything) {
  auto f = MakeField(NIFType::CardNumber);
  TypeAll(*f, "4111111111111111");
  f->CheckCardNumber(true);
  f->Clear();
  EXPECT_EQ(f->Value(), "");
  // Had the memory stayed at 20, the four digits typed below would count as a deletion and "5500"
  // would get no space.
  EXPECT_EQ(f->lastLength, 0);
  EXPECT_EQ(MarkOf(*f), Mark::None);
  TypeKeys(*f, "5500");
  EXPECT_EQ(f->Value(), "5500 ");
}

TEST_F(NoticeInputFieldTest, ElementWithoutNoticeStillChecks) {
  // Built by hand because MakeFieldElement adds a "Notice". With no such child noticePanel stays
  // null, and the checks must still return their result.
  Engine::GameObject& bare = w.CreateGameObject("bare", &canvas->transform());
  bare.AddComponent<Engine::RectTransform>();
  auto& input = bare.AddComponent<Engine::InputField>();
  w.Frames(1);
  NoticeInputField f(bare, "ignored", NIFType::CVC);
  EXPECT_EQ(f.noticePanel, nullptr);
  input.SetText("12");
  EXPECT_FALSE(f.CheckCVC(true));
  input.SetText("123");
  EXPECT_TRUE(f.CheckCVC(true));
}

TEST_F(NoticeInputFieldTest, BaseCellSwitchesVisibility) {
  auto& element = MakeFieldElement("cell");
  element.SetActive(false);
  NetWorkPayC::BaseCell cell(element);
  EXPECT_TRUE(element.activeSelf());  // made visible
  EXPECT_NE(cell.rectTransform.get(), nullptr);
  cell.SetActiveSelf(false);
  EXPECT_FALSE(cell.activeSelf());
  cell.SetActiveSelf(true);
  EXPECT_TRUE(cell.activeSelf());
  // The cell outlives its element here: afterwards it reports inactive, and a switch must do
  // nothing rather than reach into the destroyed object.
  w.DestroyImmediate(element);
  EXPECT_FALSE(cell.activeSelf());
  cell.SetActiveSelf(true);  // nothing left to switch
}

}  // namespace
