// Input as SDL delivers it, on the offscreen driver: pointer events of one frame each at their
// own place and in order, a fast typist's keys one change each, the phone's back key, touch, and
// a game controller (SDL's virtual one, through SDL's controller events) with its rumble.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/sdl/SdlApp.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/haptics/DesktopHaptics.h"

using namespace Engine;

namespace {

// Writes down what the event system told it.
class PointerLog : public Component, public PointerHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(const PointerEventData&) override { log->push_back(gameObject().name + " down"); }
  void OnPointerUp(const PointerEventData&) override { log->push_back(gameObject().name + " up"); }
  void OnPointerClick(const PointerEventData&) override { log->push_back(gameObject().name + " click"); }
};

// Keeps every event the frames handed out, as components see them during the frame.
class EventProbe : public Component {
 public:
  std::vector<InputEvent> seen;
  void Update() override {
    for (const InputEvent& e : world().input().events()) seen.push_back(e);
  }
  bool SawPad(PadButton b, bool down) const {
    for (const auto& e : seen)
      if (e.pad == b && e.kind == (down ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp)) return true;
    return false;
  }
};

class SdlInputTest : public ::testing::Test {
 protected:
  Sdl::SdlApp app;
  TestWorld w;
  GameObject* canvas = nullptr;

  void SetUp() override {
    Sdl::SdlAppConfig cfg;
    cfg.headless = true;
    cfg.audio = false;
    std::string error;
    ASSERT_TRUE(app.Init(cfg, error)) << error;
    app.Attach(w);
    w.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    canvas = &w.CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override { app.Detach(); }

  // One frame as the player's loop runs it: SDL's queue first.
  void Frame() {
    ASSERT_TRUE(app.PumpEvents());
    w.Frames(1);
  }

  GameObject& Box(const std::string& name, Vector2 centre, std::vector<std::string>* log) {
    auto& g = w.CreateGameObject(name, &canvas->transform());
    g.AddComponent<RectTransform>().Place({0, 0}, centre, {100, 100});
    g.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    g.AddComponent<Image>();
    if (log) g.AddComponent<PointerLog>().log = log;
    return g;
  }
};

TEST_F(SdlInputTest, PointerEventsOfOneFrameEachTakeTheirOwnPlace) {
  std::vector<std::string> log;
  Box("A", {100, 200}, &log);
  Box("B", {270, 480}, &log);
  Box("C", {440, 760}, &log);
  Frame();
  // Down at A, up at B, down at C, all before the next frame: three events at three places.
  app.PushPointerButton({100, 200}, true);
  app.PushPointerButton({270, 480}, false);
  app.PushPointerButton({440, 760}, true);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"A down", "A up", "C down"}));
  app.PushPointerButton({440, 760}, false);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"A down", "A up", "C down", "C up", "C click"}));
}

TEST_F(SdlInputTest, TwoQuickClicksInOneFrameClickTwoButtons) {
  std::vector<std::string> log;
  Box("left", {100, 480}, &log);
  Box("right", {440, 480}, &log);
  Frame();
  for (Vector2 at : {Vector2{100, 480}, Vector2{440, 480}}) {
    app.PushPointerMove(at);
    app.PushPointerButton(at, true);
    app.PushPointerButton(at, false);
  }
  // The window system's own pointer motion lands last, somewhere else.
  app.PushPointerMove({270, 900});
  Frame();
  EXPECT_EQ(log,
            (std::vector<std::string>{"left down", "left up", "left click", "right down", "right up", "right click"}));
}

TEST_F(SdlInputTest, KeysTypedInOneFrameAreOneChangeEach) {
  auto& g = Box("field", {270, 480}, nullptr);
  auto& text = w.CreateGameObject("Text", &g.transform());
  text.AddComponent<RectTransform>().Place({0, 0}, {50, 50}, {90, 90});
  InputField* field = nullptr;
  {
    World::BuildScope scope(w);
    field = &g.AddComponent<InputField>();
    field->textComponent = text.AddComponent<Text>();
  }
  std::vector<std::string> changes;
  auto sub = field->onValueChanged.Subscribe([&](const std::string& s) { changes.push_back(s); });
  Frame();
  app.PushPointerButton({270, 480}, true);
  app.PushPointerButton({270, 480}, false);
  Frame();
  ASSERT_TRUE(field->isFocused());
  for (const char* key : {"0", "3", "3", "1"}) app.PushText(key);
  app.PushKey(Key::Backspace, true);
  app.PushText("2");
  Frame();
  EXPECT_EQ(changes, (std::vector<std::string>{"0", "03", "033", "0331", "033", "0332"}));
  EXPECT_EQ(field->text(), "0332");
}

TEST_F(SdlInputTest, ThePhonesBackKeyAndTouchAreTold) {
  Frame();
  EXPECT_EQ(w.input().lastDevice(), InputDevice::Mouse);
  app.PushKey(Key::AcBack, true);
  Frame();
  EXPECT_TRUE(w.input().GetKey(Key::AcBack));
  EXPECT_EQ(w.input().lastDevice(), InputDevice::Keyboard);
  // A finger's press as SDL reports it: a mouse event from the touch device.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = SDL_GetWindowID(app.window());
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.x = 10;
  e.button.y = 10;
  SDL_PushEvent(&e);
  Frame();
  EXPECT_EQ(w.input().lastDevice(), InputDevice::Touch);
}

TEST_F(SdlInputTest, APadsButtonsAndStickArriveThroughSdlsControllerEvents) {
  auto& probe = w.CreateGameObject("probe").AddComponent<EventProbe>();
  std::string error;
  ASSERT_TRUE(app.AttachVirtualPad(error)) << error;
  Frame();  // SDL tells that the pad was added, and it is opened as a controller
  app.PushPadButton(PadButton::A, true);
  Frame();
  EXPECT_TRUE(probe.SawPad(PadButton::A, true));
  EXPECT_TRUE(w.input().GetPadButton(PadButton::A));
  EXPECT_EQ(w.input().lastDevice(), InputDevice::Gamepad);
  app.PushPadButton(PadButton::A, false);
  Frame();
  EXPECT_FALSE(w.input().GetPadButton(PadButton::A));
  // The stick pushed right is the d-pad's right: one press, released when it comes back.
  probe.seen.clear();
  app.PushPadStick(1, 0);
  Frame();
  app.PushPadStick(0.7f, 0);  // still pushed
  Frame();
  EXPECT_TRUE(w.input().GetPadButton(PadButton::DpadRight));
  app.PushPadStick(0, 1);  // straight up
  Frame();
  EXPECT_FALSE(w.input().GetPadButton(PadButton::DpadRight));
  EXPECT_TRUE(w.input().GetPadButton(PadButton::DpadUp));
  std::vector<std::pair<PadButton, bool>> presses;
  for (const auto& e : probe.seen)
    if (e.kind == InputEvent::Kind::PadDown || e.kind == InputEvent::Kind::PadUp)
      presses.emplace_back(e.pad, e.kind == InputEvent::Kind::PadDown);
  EXPECT_EQ(presses, (std::vector<std::pair<PadButton, bool>>{
                         {PadButton::DpadRight, true}, {PadButton::DpadRight, false}, {PadButton::DpadUp, true}}));
}

TEST_F(SdlInputTest, HapticsRumbleThePad) {
  std::string error;
  ASSERT_TRUE(app.AttachVirtualPad(error)) << error;
  Frame();
  Platform::Haptics::DesktopHaptics haptics([this](float s, int ms) { app.Rumble(s, ms); });
  haptics.PlayImpact(Platform::Haptics::Impact::Light);
  haptics.Vibrate();
  EXPECT_EQ(app.virtualPadRumbles(), 2);
}

}  // namespace
