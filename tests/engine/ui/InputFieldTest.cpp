/*
 * Checks an input field through two routes: text, keys and pointer moves fed to the world's input,
 * which count when a frame runs, and direct calls such as ProcessKey, which act at once. A shared
 * fixture builds one field in the middle of the canvas, with a text and a placeholder under it,
 * and logs the value changes. Fed text and keys reach the field only while it has the focus, so
 * tests tap or activate it first. Derived fixtures reuse that field for a table of filter cases
 * and for the clipboard keys.
 */
#include <gtest/gtest.h>

#include "engine/Clipboard.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "UiFixture.h"

using namespace Engine;
using UiTest::UiFixture;

namespace {

class InputFieldTest : public UiFixture {
 protected:
  // Borrowed from the objects under the canvas; SetUp points all three at new ones for each test.
  InputField* field = nullptr;
  Text* shown = nullptr;
  Text* hint = nullptr;
  // The values onValueChanged reported, in order, so a test can count the edits as well as see the
  // last result.
  std::vector<std::string> changes;
  // Kept as a member so the handle lasts through the test body and not just through SetUp.
  Subscription sub;

  void SetUp() override {
    UiFixture::SetUp();
    auto& g = MakeRect("field", canvas->transform(), {270, 480}, {300, 60});
    g.AddComponent<Image>();
    shown = &MakeRect("Text", g.transform(), {150, 30}, {280, 50}).AddComponent<Text>();
    hint = &MakeRect("Placeholder", g.transform(), {150, 30}, {280, 50}).AddComponent<Text>();
    hint->text = "Your name";
    {
      // Both references are set before the scope closes, and the first frame runs only after that.
      World::BuildScope scope(w);
      field = &g.AddComponent<InputField>();
      field->textComponent = *shown;
      field->placeholder = *hint;
    }
    sub = field->onValueChanged.Subscribe([this](const std::string& s) { changes.push_back(s); });
    w.Frames(1);
  }

  // The text waits in the input until the frame runs, so the field has to be focused by then to
  // get it.
  void Type(const std::string& s) {
    w.input().FeedText(s);
    w.Frames(1);
  }
  // Down and up fall in separate frames, so the hold has ended on return and a second Press of the
  // same key is a new press, not a repeat.
  void Press(Key k) {
    w.input().FeedKey(k, true);
    w.Frames(1);
    w.input().FeedKey(k, false);
    w.Frames(1);
  }
};

TEST_F(InputFieldTest, TapFocusesAndTypingGoesIn) {
  Type("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  Tap({270, 480});
  EXPECT_TRUE(field->isFocused());
  // The text fed before the tap was dropped, not kept for later: only these letters show up.
  Type("Ann");
  EXPECT_EQ(field->text(), "Ann");
  EXPECT_EQ(shown->text, "Ann");
  EXPECT_EQ(field->caretPosition(), 3);
  // Each keystroke is a change, even when the three came in one frame.
  EXPECT_EQ(changes, (std::vector<std::string>{"A", "An", "Ann"}));
  Tap({10, 10});  // elsewhere
  EXPECT_FALSE(field->isFocused());
}

// No frame runs between these steps: gaining focus, losing it and SetText each switch the
// placeholder at once.
TEST_F(InputFieldTest, PlaceholderShowsOnlyWhenEmptyAndUnfocused) {
  EXPECT_TRUE(hint->enabled);
  field->ActivateInputField();
  EXPECT_FALSE(hint->enabled);
  field->DeactivateInputField();
  EXPECT_TRUE(hint->enabled);
  field->SetText("x");
  EXPECT_FALSE(hint->enabled);
}

TEST_F(InputFieldTest, CaretMovesAndEditsInPlace) {
  field->ActivateInputField();
  Type("abcd");
  Press(Key::LeftArrow);
  Press(Key::LeftArrow);
  EXPECT_EQ(field->caretPosition(), 2);
  Type("X");
  EXPECT_EQ(field->text(), "abXcd");
  // The caret is at 3, after the X, so Backspace takes the X and leaves the caret at 2; Delete
  // then takes the c after it.
  Press(Key::Backspace);
  EXPECT_EQ(field->text(), "abcd");
  Press(Key::Delete);
  EXPECT_EQ(field->text(), "abd");
  Press(Key::Home);
  Press(Key::Backspace);  // nothing before the caret
  EXPECT_EQ(field->text(), "abd");
  Press(Key::End);
  EXPECT_EQ(field->caretPosition(), 3);
}

// The caret and selection keys of a desktop text field: Ctrl moves and deletes by words, Shift
// selects with any move.
TEST_F(InputFieldTest, CtrlGoesByWordsAndShiftSelects) {
  field->ActivateInputField();
  // The words start at 0, 4 and 9 and the text is 14 long. Going left from 9 to 4 passes the
  // double space and the word in one jump.
  Type("ann lee  smith");
  field->ProcessKey(Key::LeftArrow, false, true);
  EXPECT_EQ(field->caretPosition(), 9);
  field->ProcessKey(Key::LeftArrow, false, true);
  EXPECT_EQ(field->caretPosition(), 4);
  field->ProcessKey(Key::RightArrow, true, true);  // Ctrl+Shift: select to the word's end
  EXPECT_EQ(field->SelectedText(), "lee");
  // The fixed end stays at 4 while the caret goes from 7 to 0, so the selection turns over to the
  // other side and "lee" drops out of it.
  field->ProcessKey(Key::Home, true, false);
  EXPECT_EQ(field->SelectedText(), "ann ");
  field->ProcessKey(Key::End, false, false);
  EXPECT_FALSE(field->hasSelection());
  // Only the word goes and the two spaces before it stay. In the same way Ctrl+Delete below takes
  // "ann" and leaves the space after it.
  field->ProcessKey(Key::Backspace, false, true);
  EXPECT_EQ(field->text(), "ann lee  ");
  field->ProcessKey(Key::Home, false, false);
  field->ProcessKey(Key::Delete, false, true);
  EXPECT_EQ(field->text(), " lee  ");
}

TEST_F(InputFieldTest, CaretCountsCharactersNotBytes) {
  field->ActivateInputField();
  Type("h\xC3\xA9llo");  // "héllo"
  EXPECT_EQ(field->length(), 5);
  Press(Key::Home);
  // Two steps put the caret after 2 characters but 3 bytes, as é takes two bytes in UTF-8.
  // Deleting a single byte would leave a broken character.
  Press(Key::RightArrow);
  Press(Key::RightArrow);
  Press(Key::Backspace);  // removes the é whole
  EXPECT_EQ(field->text(), "hllo");
}

TEST_F(InputFieldTest, SelectionIsReplacedByTyping) {
  field->ActivateInputField();
  Type("hello");
  field->SelectAll();
  Type("yo");
  EXPECT_EQ(field->text(), "yo");
  field->ProcessKey(Key::LeftArrow, true, false);  // shift: select one to the left
  EXPECT_TRUE(field->hasSelection());
  // With a selection Backspace removes just that, here the "o", and nothing more before it.
  Press(Key::Backspace);
  EXPECT_EQ(field->text(), "y");
}

TEST_F(InputFieldTest, CharacterLimitStopsTypingAndCutsSetText) {
  field->characterLimit = 4;
  field->ActivateInputField();
  Type("123456");
  EXPECT_EQ(field->text(), "1234");
  field->SetText("abcdefg");
  EXPECT_EQ(field->text(), "abcd");
  // With a selection the new characters replace it, so the limit still lets them in.
  field->SelectAll();
  Type("zz");
  EXPECT_EQ(field->text(), "zz");
}

// One row of the table. The content type and the keystroke filter are set independently of each
// other.
struct FilterCase {
  const char* name;
  InputField::ContentType type;
  bool upperFilter;  // a keystroke filter that upper-cases letters and drops '!'
  const char* typed;
  const char* expected;
};

// Takes the field from the base fixture, so each row starts with a new, empty one.
class InputFilterTest : public InputFieldTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(InputFilterTest, KeepsOnlyWhatTheRulesAllow) {
  const FilterCase& c = GetParam();
  field->contentType = c.type;
  if (c.upperFilter)
    field->onValidateInput = [](const std::string&, int, char ch) -> char {
      // A zero char drops the keystroke. Any other result is what goes in, so a filter can rewrite
      // a character as well as refuse it.
      if (ch == '!') return '\0';
      return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    };
  field->ActivateInputField();
  Type(c.typed);
  EXPECT_EQ(field->text(), c.expected);
}

using CT = InputField::ContentType;
// The row names become test names, so they must be unique and hold only letters, digits and
// underscores. In the integer row "-12-3a4" keeps its leading minus but loses the second one and
// the letter. The two-byte é is dropped once a filter is set, while a standard field without a
// filter takes it whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputFilterTest,
    ::testing::Values(FilterCase{"standard_takes_all", CT::Standard, false, "a1 -!", "a1 -!"},
                      FilterCase{"integer_digits_and_leading_minus", CT::IntegerNumber, false, "-12-3a4", "-1234"},
                      FilterCase{"decimal_one_point", CT::DecimalNumber, false, "1.2.3", "1.23"},
                      FilterCase{"pin_digits_only", CT::Pin, false, "-12a3", "123"},
                      FilterCase{"alphanumeric", CT::Alphanumeric, false, "ab_1 2", "ab12"},
                      FilterCase{"filter_changes_and_drops", CT::Standard, true, "hi!x", "HIX"},
                      FilterCase{"filter_sees_no_multibyte", CT::Standard, true, "a\xC3\xA9", "A"},
                      FilterCase{"control_characters_dropped", CT::Standard, false, "a\tb\x01", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputFieldTest, FilterSeesTheTextAndPositionSoFar) {
  std::vector<std::pair<std::string, int>> seen;
  // The filter runs before the character goes in: for "ab" it gets an empty text at 0, then "a" at
  // 1.
  field->onValidateInput = [&](const std::string& text, int pos, char ch) {
    seen.emplace_back(text, pos);
    return ch;
  };
  field->ActivateInputField();
  Type("ab");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, int>{"", 0}));
  EXPECT_EQ(seen[1], (std::pair<std::string, int>{"a", 1}));
}

TEST_F(InputFieldTest, PasswordShowsAsterisks) {
  field->contentType = CT::Password;
  field->ActivateInputField();
  Type("s3cret");
  // The field keeps the real value; only the text on screen is masked, with one asterisk for each
  // character.
  EXPECT_EQ(field->text(), "s3cret");
  EXPECT_EQ(shown->text, "******");
}

TEST_F(InputFieldTest, ReadOnlyFocusesButNeverChanges) {
  field->SetText("fixed");
  // Forgets whatever the SetText above logged, so that only edits to the read-only field would
  // count.
  changes.clear();
  field->readOnly = true;
  Tap({270, 480});
  EXPECT_TRUE(field->isFocused());
  Type("more");
  Press(Key::Backspace);
  EXPECT_EQ(field->text(), "fixed");
  EXPECT_TRUE(changes.empty());
}

TEST_F(InputFieldTest, ReturnSubmitsAndEndsEditing) {
  std::string submitted, ended;
  // Both handles stay in scope until the last check, so the callbacks are in place when Return
  // comes.
  auto s1 = field->onSubmit.Subscribe([&](const std::string& s) { submitted = s; });
  auto s2 = field->onEndEdit.Subscribe([&](const std::string& s) { ended = s; });
  field->ActivateInputField();
  Type("go");
  Press(Key::Return);
  EXPECT_EQ(submitted, "go");
  EXPECT_EQ(ended, "go");
  EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldTest, NonInteractableFieldDoesNotFocus) {
  field->interactable = false;
  Tap({270, 480});
  EXPECT_FALSE(field->isFocused());
}

// A held Backspace deletes once, waits the repeat delay, then repeats until it is let go.
TEST_F(InputFieldTest, HeldEditingKeyRepeatsAfterTheDelay) {
  field->ActivateInputField();
  Type(std::string(40, 'x'));
  w.input().FeedKey(Key::Backspace, true);
  w.Frames(1);
  EXPECT_EQ(field->length(), 39);
  w.Step(0.4f);  // still inside the delay
  EXPECT_EQ(field->length(), 39);
  w.Step(0.6f);  // 0.1 s past the delay and 0.5 s of repeats at 0.05 s
  // Counted from 39, so the first deletion is left out. Half a second at 0.05 s gives 10 repeats,
  // or 11 with one right at the end of the delay; the range allows for frame rounding.
  EXPECT_GE(39 - field->length(), 10);
  EXPECT_LE(39 - field->length(), 12);
  w.input().FeedKey(Key::Backspace, false);
  int left = field->length();
  w.Step(0.5f);
  EXPECT_EQ(field->length(), left);

  // A tap shorter than the delay never repeats; an arrow repeats like Backspace.
  Press(Key::Backspace);
  EXPECT_EQ(field->length(), left - 1);
  Press(Key::End);
  w.input().FeedKey(Key::LeftArrow, true);
  // The delay, four repeat intervals and a little spare: one move at once and then the repeats, 6
  // moves at most.
  w.Step(0.5f + 0.05f * 4 + 0.01f);
  w.input().FeedKey(Key::LeftArrow, false);
  w.Frames(1);
  EXPECT_GE(field->length() - field->caretPosition(), 4);
  EXPECT_LE(field->length() - field->caretPosition(), 6);
}

TEST_F(InputFieldTest, LosingFocusStopsTheRepeat) {
  field->ActivateInputField();
  Type("abcdef");
  w.input().FeedKey(Key::Backspace, true);
  w.Frames(1);
  field->DeactivateInputField();
  field->ActivateInputField();  // focus back with the key still held: no repeat from before
  // Twice the delay. A hold carried over from before would make about ten repeats in the second
  // half and empty the field.
  w.Step(1.0f);
  w.input().FeedKey(Key::Backspace, false);
  w.Frames(1);
  EXPECT_EQ(field->text(), "abcde");
}

class InputFieldClipboardTest : public InputFieldTest {
 protected:
  // Control goes down a frame before the key and comes up after it, so it is held through both
  // frames of Press.
  void Ctrl(Key k) {
    w.input().FeedKey(Key::LeftControl, true);
    w.Frames(1);
    Press(k);
    w.input().FeedKey(Key::LeftControl, false);
    w.Frames(1);
  }
  // Starts at from and steps right with Shift, so from is the fixed end and the caret stops at to.
  // It needs from below to, or nothing is selected. Select(1, 3) on "abcd" takes "bc".
  void Select(int from, int to) {
    field->SetCaretPosition(from);
    for (int i = from; i < to; ++i) field->ProcessKey(Key::RightArrow, true, false);
  }
};

TEST_F(InputFieldClipboardTest, PasteIsTypedThroughTheFiltersAndTheLimit) {
  field->contentType = InputField::ContentType::Pin;
  field->characterLimit = 16;
  field->ActivateInputField();
  // The first sixteen digits fill the field. The spaces, the line break and the dash are filtered
  // out without using up the limit, and the 9999 comes too late.
  Clipboard::SetText("4111 1111\n1111-1111 9999");
  Ctrl(Key::V);
  EXPECT_EQ(field->text(), "4111111111111111");
  EXPECT_EQ(changes.size(), 16u);  // typed a character at a time, each through the filters
  // A paste over a selection replaces it.
  Select(0, 4);
  Clipboard::SetText("5500");
  // The field is full at 16 characters, so these four fit only because the selected four make
  // room.
  Ctrl(Key::V);
  EXPECT_EQ(field->text(), "5500111111111111");
  // V without Ctrl types nothing by itself (letters arrive as text input).
  Press(Key::V);
  EXPECT_EQ(field->text(), "5500111111111111");
}

TEST_F(InputFieldClipboardTest, CopyAndCutTakeTheSelection) {
  field->ActivateInputField();
  Type("abcd");
  Clipboard::SetText("old");
  Ctrl(Key::C);  // nothing selected: the clipboard keeps its text
  EXPECT_EQ(Clipboard::GetText(), "old");
  Select(1, 3);
  EXPECT_EQ(field->SelectedText(), "bc");
  Ctrl(Key::C);
  EXPECT_EQ(Clipboard::GetText(), "bc");
  EXPECT_EQ(field->text(), "abcd");
  // Copying left the selection in place, so the cut takes the same "bc" and the caret ends where
  // the selection began.
  Ctrl(Key::X);
  EXPECT_EQ(field->text(), "ad");
  EXPECT_EQ(field->caretPosition(), 1);
}

TEST_F(InputFieldClipboardTest, PasswordsAreNeverCopiedAndReadOnlyFieldsNeverChange) {
  field->contentType = InputField::ContentType::Password;
  field->ActivateInputField();
  Type("s3cret");
  Clipboard::SetText("old");
  field->SelectAll();
  Ctrl(Key::C);
  Ctrl(Key::X);
  EXPECT_EQ(Clipboard::GetText(), "old");
  EXPECT_EQ(field->text(), "s3cret");

  // What counts is the content type when the key comes: the same text can be copied once the field
  // is a standard one.
  field->contentType = InputField::ContentType::Standard;
  field->readOnly = true;
  field->SelectAll();
  Ctrl(Key::X);  // copies, cuts nothing
  EXPECT_EQ(Clipboard::GetText(), "s3cret");
  EXPECT_EQ(field->text(), "s3cret");
  Clipboard::SetText("zz");
  Ctrl(Key::V);
  EXPECT_EQ(field->text(), "s3cret");
}

// Without fonts every character is 15.4 units wide, so "abcd" is centred from x = 239.2 in the
// text's rectangle and the boundary after "ab" is at the field's centre.
TEST_F(InputFieldTest, TapPlacesTheCaretAndDragSelects) {
  field->SetText("abcd");
  Tap({270, 480});
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(field->caretPosition(), 2);
  Tap({125, 480});  // left of the text
  EXPECT_EQ(field->caretPosition(), 0);
  Tap({257, 480});  // nearer the boundary after "a" than after "ab"
  EXPECT_EQ(field->caretPosition(), 1);

  auto& in = w.input();
  in.FeedMousePosition({270, 480});
  in.FeedMouseButton(0, true);
  w.Frames(1);
  // The press fixed one end of the selection after "ab". This point is past the end of the text at
  // x = 300.8, so the other end stops at 4 and "cd" is selected.
  in.FeedMousePosition({400, 482});
  w.Frames(1);
  in.FeedMousePosition({401, 482});
  w.Frames(1);
  in.FeedMouseButton(0, false);
  w.Frames(1);
  EXPECT_EQ(field->SelectedText(), "cd");
  Type("Z");
  EXPECT_EQ(field->text(), "abZ");
}

}  // namespace
