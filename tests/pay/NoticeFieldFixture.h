#pragma once
// A checked field element as the payment forms lay it out: the text-input widget with its "Text",
// "Title", "Placeholder" and a "Notice" holding "W", "R" and "Text", on a 540 x 960 canvas with
// an event system. Typing goes through the widget one character per frame, like a player.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "pay/NoticeInputField.h"

namespace PayTest {

class NoticeFieldFixture : public ::testing::Test {
 protected:
  Engine::TestWorld w;
  Engine::GameObject* canvas = nullptr;

  void SetUp() override {
    w.CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>();
    canvas = &w.CreateGameObject("Canvas");
    canvas->AddComponent<Engine::RectTransform>();
    canvas->AddComponent<Engine::Canvas>();
  }

  Engine::GameObject& Rect(Engine::Transform& parent, const std::string& name, Engine::Vector2 pos,
                           Engine::Vector2 size) {
    auto& g = w.CreateGameObject(name, &parent);
    g.AddComponent<Engine::RectTransform>().Place({0.5f, 0.5f}, pos, size);
    return g;
  }

  // The element of one field, centred at `y` on the canvas.
  Engine::GameObject& MakeFieldElement(const std::string& name, float y = 0) {
    Engine::World::BuildScope scope(w);
    auto& g = Rect(canvas->transform(), name, {0, y}, {400, 70});
    g.AddComponent<Engine::Image>();
    auto& text = Rect(g.transform(), "Text", {0, 0}, {380, 60}).AddComponent<Engine::Text>();
    Rect(g.transform(), "Title", {0, 50}, {380, 30}).AddComponent<Engine::Text>().text = "title";
    Rect(g.transform(), "Placeholder", {0, 0}, {380, 60}).AddComponent<Engine::Text>();
    auto& notice = Rect(g.transform(), "Notice", {0, -50}, {380, 30});
    Rect(notice.transform(), "W", {-180, 0}, {24, 24}).AddComponent<Engine::Image>();
    Rect(notice.transform(), "R", {-180, 0}, {24, 24}).AddComponent<Engine::Image>();
    Rect(notice.transform(), "Text", {20, 0}, {340, 30}).AddComponent<Engine::Text>();
    auto& input = g.AddComponent<Engine::InputField>();
    input.textComponent = text;
    return g;
  }

  std::unique_ptr<NetWorkPayC::NoticeInputField> MakeField(NetWorkPayC::NIFType mode, const std::string& title = "") {
    auto& element = MakeFieldElement("field" + std::to_string(count_++));
    w.Frames(1);
    return std::make_unique<NetWorkPayC::NoticeInputField>(element, title, mode);
  }

  // One character per frame, as keys arrive.
  void TypeKeys(NetWorkPayC::NoticeInputField& f, const std::string& keys) {
    f.inputField->ActivateInputField();
    for (size_t i = 0; i < keys.size();) {
      size_t n = 1;  // a whole UTF-8 character per key
      while (i + n < keys.size() && (static_cast<unsigned char>(keys[i + n]) & 0xC0) == 0x80) ++n;
      w.input().FeedText(keys.substr(i, n));
      w.Frames(1);
      i += n;
    }
  }
  // All at once, as a paste or the scripted driver's text arrives.
  void TypeAll(NetWorkPayC::NoticeInputField& f, const std::string& text) {
    f.inputField->ActivateInputField();
    w.input().FeedText(text);
    w.Frames(1);
  }
  void Backspace(NetWorkPayC::NoticeInputField& f) {
    f.inputField->ActivateInputField();
    w.input().FeedKey(Engine::Key::Backspace, true);
    w.Frames(1);
    w.input().FeedKey(Engine::Key::Backspace, false);
    w.Frames(1);
  }

  static std::string NoticeText(const NetWorkPayC::NoticeInputField& f) {
    return f.noticePanel && f.noticePanel->text_desc ? f.noticePanel->text_desc->text : std::string("<none>");
  }
  using Mark = NetWorkPayC::NoticeInputField::NoticePanel::Mark;
  static Mark MarkOf(const NetWorkPayC::NoticeInputField& f) {
    return f.noticePanel ? f.noticePanel->mark() : Mark::None;
  }

 private:
  int count_ = 0;
};

}  // namespace PayTest
