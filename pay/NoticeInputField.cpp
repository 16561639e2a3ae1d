#include "pay/NoticeInputField.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/GameObject.h"
#include "pay/CreditCard.h"

namespace NetWorkPayC {

namespace {

// Plain range tests hold for any char value, whereas std::isdigit is undefined for a negative
// char, such as a UTF-8 byte where char is signed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Counts UTF-8 characters by leaving out continuation bytes, whose top bits are 10: "é" is two
// bytes but adds 1.
int CodePoints(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

int CurrentYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 125 means 2025.
  return local.tm_year + 1900;
}

Engine::GameObject* Child(Engine::GameObject& parent, const char* path) {
  Engine::Transform* t = parent.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

Engine::Text* TextOf(Engine::GameObject& parent, const char* path) {
  Engine::GameObject* obj = Child(parent, path);
  return obj ? obj->GetComponent<Engine::Text>() : nullptr;
}

}  // namespace

// --- notice ------------------------------------------------------------------------------------

NoticeInputField::NoticePanel::NoticePanel(Engine::GameObject& element) : BaseCell(element) {
  text_desc = TextOf(element, "Text");
  gob_w = Child(element, "W");
  gob_r = Child(element, "R");
}

// Hides the whole element but leaves the W and R marks as they were, which is why mark() has to
// test the panel's own state before it looks at them.
void NoticeInputField::NoticePanel::Clear() { SetActiveSelf(false); }

void NoticeInputField::NoticePanel::SetW(const std::string& _desc) {
  SetActiveSelf(true);
  if (auto* w = gob_w.get()) w->SetActive(true);
  if (auto* r = gob_r.get()) r->SetActive(false);
  if (auto* t = text_desc.get()) t->text = _desc;
}

// Mirrors SetW: one mark goes on and the other off, so a notice that changes its verdict does not
// show both. An empty text also wipes the message of an earlier failure.
void NoticeInputField::NoticePanel::SetR(const std::string& _desc) {
  SetActiveSelf(true);
  if (auto* w = gob_w.get()) w->SetActive(false);
  if (auto* r = gob_r.get()) r->SetActive(true);
  if (auto* t = text_desc.get()) t->text = _desc;
}

NoticeInputField::NoticePanel::Mark NoticeInputField::NoticePanel::mark() const {
  if (!activeSelf()) return Mark::None;
  if (auto* w = gob_w.get(); w && w->activeSelf()) return Mark::Wrong;
  if (auto* r = gob_r.get(); r && r->activeSelf()) return Mark::Right;
  return Mark::None;
}

// --- field -------------------------------------------------------------------------------------

NoticeInputField::NoticeInputField(Engine::GameObject& t, const std::string& _title, NIFType _mode) : BaseCell(t) {
  if (!_title.empty())
    if (auto* title = TextOf(t, "Title")) title->text = _title;
  Init(_mode);
}

// Can be called again to change the kind. Old listeners are removed first, or a second call would
// run OnValueChanged twice per change; this also drops listeners that other code put on the
// widget. The new listener captures this, so the field must outlive its subscription.
void NoticeInputField::Init(NIFType _mode) {
  InputClearNotice = true;
  Engine::GameObject* element = elementObject.get();
  inputField = element ? element->GetComponent<Engine::InputField>() : nullptr;
  if (auto* f = inputField.get()) {
    f->onValueChanged.RemoveAllListeners();
    changed_ = f->onValueChanged.Subscribe([this](const std::string& text) { OnValueChanged(text); });
  }
  noticePanel.reset();
  if (element)
    if (Engine::GameObject* notice = Child(*element, "Notice")) {
      noticePanel = std::make_unique<NoticePanel>(*notice);
      noticePanel->Clear();
    }
  Mode = _mode;
  InitMode();
}

// The filter copies the kind at this moment. Assigning Mode alone switches the formatter in
// OnValueChanged but leaves the old filter in place, so a change of kind has to go through Init or
// InitMode.
void NoticeInputField::InitMode() {
  auto* f = inputField.get();
  if (!f) return;
  f->onValidateInput = nullptr;
  switch (Mode) {
    case NIFType::Null:
    case NIFType::MMDDYYYY:
    case NIFType::Password:
      break;
    case NIFType::ZipCodeUS:
      // The US zip code relies on the widget's own integer type and 5-character limit in place of
      // a filter function.
      f->contentType = Engine::InputField::ContentType::IntegerNumber;
      f->characterLimit = 5;
      break;
    default: {
      NIFType mode = Mode;
      f->onValidateInput = [mode](const std::string& text, int, char ch) { return FilterChar(mode, text, ch); };
      break;
    }
  }
}

// Works on one character at a time, so it restricts the alphabet and not the order; whether the
// whole text makes sense is left to the checks. Email turns 'A' into 'a', while InviteCode turns
// 'a' into 'A'.
char NoticeInputField::FilterChar(NIFType mode, const std::string& text, char ch) {
  switch (mode) {
    case NIFType::Email:
      if (ch >= 'A' && ch <= 'Z') return static_cast<char>(ch - 'A' + 'a');
      return IsDigit(ch) || IsLetter(ch) || ch == '-' || ch == '.' || ch == '@' || ch == '_' ? ch : '\0';
    case NIFType::CardNumber:
      return IsDigit(ch) || ch == ' ' ? ch : '\0';
    case NIFType::CreditDate:
      return IsDigit(ch) || ch == '/' ? ch : '\0';
    case NIFType::EnName:
    case NIFType::CountryCode:
      return IsLetter(ch) ? ch : '\0';
    case NIFType::CVC:
    case NIFType::Numbers:
      return IsDigit(ch) ? ch : '\0';
    case NIFType::Cash:
      // The amount kinds are the ones that look at the text so far: with "$5.2" in the field,
      // another '.' or '$' is dropped but a digit still goes in.
      if (ch == '.' || ch == '$') return text.find(ch) == std::string::npos ? ch : '\0';
      return IsDigit(ch) ? ch : '\0';
    case NIFType::CashNoMark:
      if (ch == '.') return text.find('.') == std::string::npos ? ch : '\0';
      return IsDigit(ch) ? ch : '\0';
    case NIFType::InviteCode:
      if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch - 'a' + 'A');
      return IsDigit(ch) || IsLetter(ch) ? ch : '\0';
    case NIFType::PhoneNumber:
      return IsDigit(ch) || ch == '+' ? ch : '\0';
    case NIFType::ZipCode:
      return IsDigit(ch) || IsLetter(ch) ? ch : '\0';
    case NIFType::State:
    case NIFType::City:
      return IsLetter(ch) || ch == ' ' ? ch : '\0';
    case NIFType::Null:
    case NIFType::MMDDYYYY:
    case NIFType::Password:
    case NIFType::ZipCodeUS:
      return ch;
  }
  return ch;
}

// Strips the spaces and groups the digits afresh, so a digit inserted in the middle shifts the
// later groups correctly. Typing the fourth digit of "4111" with lastLength 3 gives "4111 " and a
// new lastLength of 5.
NoticeInputField::FieldEdit NoticeInputField::FormatCardNumber(const std::string& text, int caret, int lastLength) {
  const int length = static_cast<int>(text.size());
  if (text.empty()) return {text, caret, lastLength};
  // Without this test the space could not be deleted: backspace on "4111 " leaves "4111", which
  // would at once become "4111 " again. Here length 4 is not above lastLength 5, so the text stays
  // and 4 is remembered.
  if (length <= lastLength) return {text, caret, length};  // a deletion
  std::string digits;
  digits.reserve(text.size());
  for (char c : text)
    if (c != ' ') digits += c;
  std::string out;
  out.reserve(digits.size() + digits.size() / 4 + 1);
  for (size_t i = 0; i < digits.size(); ++i) {
    out += digits[i];
    if (i % 4 == 3) out += ' ';
  }
  const int newLength = static_cast<int>(out.size());
  // Keeps the caret at the same distance from the end of the text: "41111" with the caret at 5
  // becomes "4111 1" with the caret at 5 - 5 + 6 = 6. The clamp holds it inside the new text.
  return {out, std::clamp(caret - length + newLength, 0, newLength), newLength};
}

NoticeInputField::FieldEdit NoticeInputField::FormatCreditDate(const std::string& text, int caret, int lastLength) {
  std::string out = text;
  int outCaret = caret;
  switch (text.size()) {
    case 0:
      return {text, caret, lastLength};
    case 1:
      if (text[0] == '/') {
        out.clear();
        outCaret = 0;
      } else if (text[0] >= '2' && text[0] <= '9') {
        out = std::string("0") + text[0] + "/";
        outCaret = 3;
      }
      break;
    case 2:
      if (text[1] == '/') {
        out = text[0] == '0' ? std::string("0") : std::string("0") + text;
      } else if (lastLength == 1 && IsDigit(text[0]) && IsDigit(text[1])) {
        int month = (text[0] - '0') * 10 + (text[1] - '0');
        out = month >= 13 ? text.substr(0, 1) : text + "/";
      }
      outCaret = static_cast<int>(out.size());
      break;
    case 3:
      if (text[2] != '/') out = text.substr(0, 2) + "/" + text.substr(2);
      outCaret = static_cast<int>(out.size());
      break;
    case 4:
      // The "/" it put in, typed once more by a player who types the date as printed: that
      // "/" is taken as the one already there.
      if (lastLength == 3 && text[2] == '/' && text[3] == '/') {
        out = text.substr(0, 3);
        outCaret = 3;
      }
      break;
    default:
      break;
  }
  return {out, outCaret, static_cast<int>(out.size())};
}

// Cuts at the first '@'. A second one would fall into the domain, where neither the label test nor
// the letter tests let it through.
bool NoticeInputField::IsEmail(const std::string& s) {
  // ^([0-9A-Za-z\-_\.]+)@([0-9a-z]+\.[a-z]{2,3}(\.[a-z]{2})?)$
  size_t at = s.find('@');
  if (at == std::string::npos || at == 0) return false;
  for (size_t i = 0; i < at; ++i) {
    char c = s[i];
    if (!(IsDigit(c) || IsLetter(c) || c == '-' || c == '_' || c == '.')) return false;
  }
  // The domain: a label of digits and lower-case letters, then ".tld", then maybe ".cc".
  std::string domain = s.substr(at + 1);
  size_t dot = domain.find('.');
  if (dot == std::string::npos || dot == 0) return false;
  for (size_t i = 0; i < dot; ++i)
    if (!(IsDigit(domain[i]) || IsLower(domain[i]))) return false;
  std::string rest = domain.substr(dot + 1);
  auto letters = [](const std::string& part, size_t lo, size_t hi) {
    if (part.size() < lo || part.size() > hi) return false;
    return std::all_of(part.begin(), part.end(), IsLower);
  };
  // For "mail.co.uk" the rest is "co.uk", tested as "co" and "uk"; a further dot would end up in
  // the last part and fail its letter test.
  size_t dot2 = rest.find('.');
  if (dot2 == std::string::npos) return letters(rest, 2, 3);
  return letters(rest.substr(0, dot2), 2, 3) && letters(rest.substr(dot2 + 1), 2, 2);
}

// "12/27" and "12/2027" both give 2027. The limit of four digits also keeps the number well inside
// the range atoi can return.
int NoticeInputField::ExpiryYear(const std::string& expiry) {
  size_t slash = expiry.find('/');
  if (slash == std::string::npos) return -1;
  std::string year = expiry.substr(slash + 1);
  if (year.empty() || year.size() > 4 || !std::all_of(year.begin(), year.end(), IsDigit)) return -1;
  int y = std::atoi(year.c_str());
  return y <= 99 ? y + 2000 : y;
}

std::string NoticeInputField::Value() const {
  auto* f = inputField.get();
  return f ? f->text() : std::string();
}

void NoticeInputField::SetValue(const std::string& s) {
  if (!s.empty()) SetValueText(s);
}

void NoticeInputField::SetValueText(const std::string& s) {
  if (auto* f = inputField.get()) f->SetText(s);
}

void NoticeInputField::SetValueNoNotify(const std::string& s) {
  if (auto* f = inputField.get()) f->SetTextWithoutNotify(s);
}

// The text is replaced without the change event, so OnValueChanged does not run; the remembered
// length and the notice must therefore be reset here by hand.
void NoticeInputField::Clear() {
  if (auto* f = inputField.get()) {
    f->SetTextWithoutNotify("");
    f->SetCaretPosition(0);
  }
  lastLength = 0;
  temp_value.clear();
  if (noticePanel) noticePanel->Clear();
}

int NoticeInputField::LimitLength() const {
  auto* f = inputField.get();
  return f ? f->characterLimit : 0;
}

void NoticeInputField::SetLimitLength(int limit) {
  if (auto* f = inputField.get()) f->characterLimit = limit;
}

bool NoticeInputField::ReadOnly() const {
  auto* f = inputField.get();
  return f && f->readOnly;
}

void NoticeInputField::SetReadOnly(bool readOnly) {
  if (auto* f = inputField.get()) f->readOnly = readOnly;
}

void NoticeInputField::SetPlaceholderText(const std::string& _text) {
  if (Engine::GameObject* element = elementObject.get())
    if (auto* t = TextOf(*element, "Placeholder")) t->text = _text;
}

// Undoes the grouping of FormatCardNumber: "4111 1111 " gives "41111111".
std::string NoticeInputField::ToCardNumber() const {
  std::string out = Value();
  out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
  return out;
}

// Has a check for Email and EnName; for another kind it returns false and leaves the notice alone.
bool NoticeInputField::CheckModeValue() {
  if (Mode == NIFType::Email) return CheckEmail(false);
  if (Mode == NIFType::EnName) return CheckFirstName(false);
  return false;
}

int NoticeInputField::CharCount() const { return CodePoints(Value()); }

// A pass without showR leaves the notice as it stands. The verdict is returned even when the
// element has no notice, so the checks work without one.
bool NoticeInputField::Report(bool ok, bool showR, const char* message) {
  if (noticePanel) {
    if (!ok)
      noticePanel->SetW(message);
    else if (showR)
      noticePanel->SetR("");
  }
  return ok;
}

// Counts characters and not bytes, so six accented letters are enough even though they take twelve
// bytes in UTF-8.
bool NoticeInputField::CheckPassword(bool showR) {
  return Report(CharCount() >= 6, showR, "Password format is not correct");
}

// Lower-cases a copy first because IsEmail accepts lower-case domains; text set by code has not
// been through the keystroke filter.
bool NoticeInputField::CheckEmail(bool showR) {
  return Report(IsEmail(Lower(Value())), showR, "Email format is not correct");
}

bool NoticeInputField::CheckCardNumber(bool showR) {
  std::string number = ToCardNumber();
  return Report(number.size() >= 14 && CreditCard::IsLuhnValid(number), showR,
                "Please enter the correct credit card number");
}

// Tests the shape before the number: five characters fit "12/27" and seven fit "12/2027", while
// "12/202" is refused for its year length. The current year still passes, and 2099 is the last one
// accepted.
bool NoticeInputField::CheckDateLen7(bool showR) {
  std::string v = Value();
  if (v.size() < 4 || v.find('/') == std::string::npos)
    return Report(false, showR, "Please enter the correct credit card date");
  if (v.size() != 5 && v.size() != 7) return Report(false, showR, "Please enter 2 or 4 digit year");
  int year = ExpiryYear(v);
  if (year < 0 || year > 2099 || year < CurrentYear()) return Report(false, showR, "Please enter the correct year");
  return Report(true, showR, "");
}

bool NoticeInputField::CheckDateLen5(bool showR) {
  std::string v = Value();
  return Report(v.size() >= 5 && v.find('/') != std::string::npos, showR, "Please enter the correct credit card date");
}

bool NoticeInputField::CheckFirstName(bool showR) {
  return Report(!Value().empty(), showR, "Please enter the correct First Name");
}

bool NoticeInputField::CheckLastName(bool showR) {
  return Report(!Value().empty(), showR, "Please enter the correct Last Name");
}

bool NoticeInputField::CheckCVC(bool showR) {
  return Report(CharCount() >= 3, showR, "Please enter the correct credit card CVC");
}

bool NoticeInputField::CheckCash(double /*limit*/) {
  return Report(CharCount() >= 2, false, "Please enter the correct amount!");
}

// strtod must consume the whole text, so "5x" fails. With a limit of 5, "5.50" passes and "4.99"
// does not; ".5" is refused for its leading point.
bool NoticeInputField::CheckCashNoMark(double limit) {
  std::string v = Value();
  bool ok = !v.empty() && v[0] != '.' && std::count(v.begin(), v.end(), '.') <= 1;
  if (ok) {
    char* end = nullptr;
    double amount = std::strtod(v.c_str(), &end);
    ok = end == v.c_str() + v.size() && amount >= limit;
  }
  return Report(ok, false, "Please enter the correct amount!");
}

bool NoticeInputField::CheckInviteCode() { return Report(CharCount() == 6, false, "Code format is not correct"); }
// From here to CheckDefault the checks ask just for a text that is not empty and differ only in
// their message; they do not show the right mark.
bool NoticeInputField::CheckPhoneNumber() {
  return Report(!Value().empty(), false, "Please enter correct phone number!");
}
bool NoticeInputField::CheckZipCode() { return Report(!Value().empty(), false, "Please enter the correct zip code!"); }
bool NoticeInputField::CheckZipCodeUS() {
  return Report(!Value().empty(), false, "Please enter the correct zip code!");
}
bool NoticeInputField::CheckCountryCode() {
  return Report(!Value().empty(), false, "Please enter the correct country!");
}
bool NoticeInputField::CheckCountry() { return Report(!Value().empty(), false, "Please enter the correct country!"); }
bool NoticeInputField::CheckProvince() {
  return Report(!Value().empty(), false, "Please enter the correct province/state!");
}
bool NoticeInputField::CheckCity() { return Report(!Value().empty(), false, "Please enter the correct town/city!"); }
bool NoticeInputField::CheckAddress() { return Report(!Value().empty(), false, "Please enter correct address!"); }
bool NoticeInputField::CheckBirthday() { return Report(!Value().empty(), false, "Please enter correct birthday!"); }
bool NoticeInputField::CheckDefault() { return Report(!Value().empty(), false, "Please enter correct format!"); }

// Runs after the widget has taken the new text. The length remembered is that of the formatted
// text, because that is what the next change will be compared with.
void NoticeInputField::OnValueChanged(const std::string& text) {
  if (InputClearNotice && noticePanel) noticePanel->Clear();
  auto* f = inputField.get();
  if (!f) return;
  FieldEdit edit;
  if (Mode == NIFType::CardNumber)
    edit = FormatCardNumber(text, f->caretPosition(), lastLength);
  else if (Mode == NIFType::CreditDate)
    edit = FormatCreditDate(text, f->caretPosition(), lastLength);
  else
    return;
  lastLength = edit.lastLength;
  if (edit.text != text) {
    // Not through the change event again: the formatted text needs no second pass.
    f->SetTextWithoutNotify(edit.text);
    f->SetCaretPosition(edit.caret);
  } else if (edit.caret != f->caretPosition()) {
    f->SetCaretPosition(edit.caret);
  }
}

}  // namespace NetWorkPayC
