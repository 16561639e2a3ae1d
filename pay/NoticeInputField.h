#pragma once
// One text field of a payment form that checks itself: a keystroke filter by input kind, the
// card-number and expiry formatters that run while the player types, and a notice under the
// field with a right or a wrong mark and a message. The filter and the formatters are plain
// functions as well, so they can be exercised without a screen.
//
// The element holds the text-input widget and the children "Title" (text), "Placeholder" (text)
// and, optionally, "Notice" with "W" (wrong mark), "R" (right mark) and "Text" (the message).

#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "pay/BaseCell.h"
#include "pay/NIFType.h"

namespace NetWorkPayC {

class NoticeInputField : public BaseCell {
 public:
  class NoticePanel : public BaseCell {
   public:
    // Wraps the "Notice" element; hidden until a check speaks.
    explicit NoticePanel(Engine::GameObject& element);
    Engine::Ref<Engine::Text> text_desc;
    Engine::Ref<Engine::GameObject> gob_w;
    Engine::Ref<Engine::GameObject> gob_r;

    void Clear();
    void SetW(const std::string& _desc);
    void SetR(const std::string& _desc);
    // What the notice shows now: hidden, right or wrong.
    enum class Mark { None, Right, Wrong };
    Mark mark() const;
  };

  // The result of one formatter step: the new text, where the caret goes, the length to
  // remember for the next change.
  struct FieldEdit {
    std::string text;
    int caret = 0;
    int lastLength = 0;
  };

  NoticeInputField(Engine::GameObject& t, const std::string& _title, NIFType _mode);

  Engine::Ref<Engine::InputField> inputField;
  std::unique_ptr<NoticePanel> noticePanel;  // none when the element has no "Notice"
  NIFType Mode = NIFType::Null;
  int lastLength = 0;
  bool AlwaysCheckError = false;
  bool InputClearNotice = true;  // hide the notice whenever the text changes
  std::string temp_value;        // kept empty: the formatters work on their own copies

  void Init(NIFType _mode);
  void InitMode();

  std::string Value() const;
  // Sets the text as typed (the formatters run).
  void SetValue(const std::string& s);  // an empty text changes nothing
  void SetValueText(const std::string& s);
  // Sets the text without running the formatters.
  void SetValueNoNotify(const std::string& s);
  // Empties the field for good: the text, the formatter's memory and the notice.
  void Clear();
  int LimitLength() const;
  void SetLimitLength(int limit);
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  void SetPlaceholderText(const std::string& _text);
  std::string ToCardNumber() const;
  bool CheckModeValue();

  bool CheckPassword(bool showR);
  bool CheckEmail(bool showR);
  bool CheckCardNumber(bool showR);
  bool CheckDateLen7(bool showR);
  bool CheckDateLen5(bool showR);
  bool CheckFirstName(bool showR);
  bool CheckLastName(bool showR);
  bool CheckCVC(bool showR);
  bool CheckCash(double limit);
  bool CheckCashNoMark(double limit);
  bool CheckInviteCode();
  bool CheckPhoneNumber();
  bool CheckZipCode();
  bool CheckZipCodeUS();
  bool CheckCountryCode();
  bool CheckCountry();
  bool CheckProvince();
  bool CheckCity();
  bool CheckAddress();
  bool CheckBirthday();
  bool CheckDefault();

  void OnValueChanged(const std::string& text);

  // The keystroke filter of a kind: the character to insert (possibly changed) or '\0' to drop
  // it, given the text so far.
  static char FilterChar(NIFType mode, const std::string& text, char ch);
  // Groups of four digits, each complete group followed by a space; deletions are left alone.
  static FieldEdit FormatCardNumber(const std::string& text, int caret, int lastLength);
  // Month first: "5" becomes "05/", "12" becomes "12/", "13" becomes "1", "123" becomes "12/3",
  // and a "/" typed right after the one it put in is taken as that one ("03/" stays "03/").
  static FieldEdit FormatCreditDate(const std::string& text, int caret, int lastLength);
  // The e-mail rule on lower-cased text: name@label.tld with a tld of 2 or 3 letters and an
  // optional .cc of 2 letters. Linear in the text, whatever it holds.
  static bool IsEmail(const std::string& lowerCased);
  // The year after the "/" of an expiry text, with 2000 added to a year of 99 or less; -1 when
  // the part after the "/" is not a number.
  static int ExpiryYear(const std::string& expiry);

 private:
  // Wrong mark with `message` and false when `ok` is false; the right mark when asked for.
  bool Report(bool ok, bool showR, const char* message);
  int CharCount() const;
  Engine::Subscription changed_;
};

}  // namespace NetWorkPayC
