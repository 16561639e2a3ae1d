// Typing with a pad: A on a field brings up the on-screen keyboard, its keys type through the
// field's own filter, Done moves on along the form, the back key goes back to the field, and the
// keyboard goes away with the form.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/FocusChain.h"
#include "engine/ui/InputField.h"
#include "engine/ui/OnScreenKeyboard.h"
#include "engine/ui/Text.h"

using namespace Engine;
using UiTest::UiFixture;

namespace {

class OnScreenKeyboardTest : public UiFixture {
 protected:
  InputField* number = nullptr;
  InputField* name = nullptr;
  GameObject* form = nullptr;
  OnScreenKeyboard* osk = nullptr;
  Button* keyOne = nullptr;
  Button* keyA = nullptr;
  int unused = 0;

  void SetUp() override {
    UiFixture::SetUp();
    form = &MakeRect("form", canvas->transform(), {270, 700}, {500, 400});
    form->AddComponent<Image>();
    number = &Field("number", {250, 300});
    number->onValidateInput = [](const std::string&, int, char ch) { return ch >= '0' && ch <= '9' ? ch : '\0'; };
    name = &Field("name", {250, 200});
    auto& chain = form->AddComponent<FocusChain>();
    chain.members = {&number->gameObject(), &name->gameObject()};

    auto& pad = MakeCanvas("PadKeyboard", 10);
    auto& panel = MakeRect("padKeyboard", pad.transform(), {270, 480}, {540, 960});
    panel.AddComponent<Image>();  // lies over the screen
    World::BuildScope scope(w);
    osk = &panel.AddComponent<OnScreenKeyboard>();
    keyOne = &Key("key_1", panel, {100, 200});
    keyA = &Key("key_a", panel, {200, 200});
    osk->keys = {keyOne, keyA};
    osk->characters = {"1", "a"};
    osk->shift = &Key("shift", panel, {100, 100});
    osk->backspace = &Key("backspace", panel, {200, 100});
    osk->done = &Key("done", panel, {300, 100});
    osk->close = &Key("close", panel, {400, 300});
    auto& preview = MakeRect("preview", panel.transform(), {270, 300}, {300, 50}).AddComponent<Text>();
    preview.raycastTarget = false;
    osk->preview = preview;
  }
  InputField& Field(const std::string& n, Vector2 at) {
    auto& g = MakeRect(n, form->transform(), at, {300, 50});
    g.AddComponent<Image>();
    auto& text = MakeRect("Text", g.transform(), {150, 25}, {280, 40}).AddComponent<Text>();
    text.raycastTarget = false;
    World::BuildScope scope(w);
    auto& f = g.AddComponent<InputField>();
    f.textComponent = text;
    return f;
  }
  Button& Key(const std::string& n, GameObject& panel, Vector2 at) {
    auto& b = MakeButton(n, panel.transform(), at, &unused, {80, 60});
    auto& label = MakeRect("Text", b.transform(), {40, 30}, {80, 60}).AddComponent<Text>();
    label.text = n;
    label.raycastTarget = false;
    return b;
  }
  void Pad(PadButton b) {
    w.input().FeedPadButton(b, true);
    w.Frames(1);
    w.input().FeedPadButton(b, false);
    w.Frames(1);
  }
  GameObject* focused() { return EventSystem::current()->selectedGameObject(); }
};

TEST_F(OnScreenKeyboardTest, APadTypesIntoTheFormThroughTheKeyboard) {
  w.Frames(1);
  EXPECT_FALSE(osk->isOpen());
  Pad(PadButton::DpadDown);  // shows the focus: the form's first field
  ASSERT_EQ(focused(), &number->gameObject());
  Pad(PadButton::A);
  ASSERT_TRUE(osk->isOpen());
  EXPECT_EQ(osk->target(), number);
  EXPECT_EQ(focused(), &keyOne->gameObject());
  Pad(PadButton::A);
  Pad(PadButton::A);
  Pad(PadButton::DpadRight);
  Pad(PadButton::A);  // a letter: the number field's filter drops it
  EXPECT_EQ(number->text(), "11");
  EXPECT_EQ(osk->preview->text, "11");
  // Up from the keys finds nothing but the keyboard: the form behind it is out of reach.
  Pad(PadButton::DpadUp);
  EXPECT_NE(focused(), &number->gameObject());
  osk->Backspace();
  EXPECT_EQ(number->text(), "1");
  osk->done->Press();
  EXPECT_FALSE(osk->isOpen());
  EXPECT_EQ(focused(), &name->gameObject());  // on along the form
  Pad(PadButton::A);
  ASSERT_TRUE(osk->isOpen());
  EXPECT_EQ(osk->target(), name);
  osk->ToggleShift();
  EXPECT_EQ(keyA->gameObject().GetComponentInChildren<Text>()->text, "A");
  EXPECT_EQ(keyOne->gameObject().GetComponentInChildren<Text>()->text, "key_1");  // not a letter
  keyA->Press();
  osk->ToggleShift();
  keyA->Press();
  EXPECT_EQ(name->text(), "Aa");
  // The back key closes the keyboard first, and goes back to the field.
  Pad(PadButton::B);
  EXPECT_FALSE(osk->isOpen());
  EXPECT_EQ(focused(), &name->gameObject());
  EXPECT_EQ(number->text(), "1");
}

TEST_F(OnScreenKeyboardTest, OnlyAPadBringsItUpAndItGoesWithTheForm) {
  w.Frames(1);
  w.input().FeedKey(Key::Tab, true);
  w.Frames(1);
  w.input().FeedKey(Key::Tab, false);
  w.input().FeedKey(Key::Return, true);
  w.Frames(1);
  w.input().FeedKey(Key::Return, false);
  EXPECT_FALSE(osk->isOpen());  // a keyboard types for itself
  Pad(PadButton::A);
  ASSERT_TRUE(osk->isOpen());
  form->SetActive(false);
  w.Frames(1);
  EXPECT_FALSE(osk->isOpen());
  EXPECT_FALSE(osk->gameObject().activeSelf());
  keyOne->Press();  // nothing to type into
  EXPECT_EQ(number->text(), "");
}

}  // namespace
