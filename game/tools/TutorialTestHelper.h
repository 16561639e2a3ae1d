#pragma once
// Keyboard checks of the tutorial and the toasts for developers: T reports whether the tutorial
// can run, Y and L show the two toasts, U hands the first tube to the tutorial's selection
// handler. A small overlay lists the keys.

#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Input.h"

namespace Korvane::Utils {

class TutorialTestHelper : public Engine::Component {
 public:
  static constexpr const char* kTestToast = "Test Toast Message";
  static constexpr const char* kLevel2Message = "Only Same Color Block Can Be Placed On Top Of Each Other";

  Engine::Key testTutorialKey = Engine::Key::T;
  Engine::Key testToastKey = Engine::Key::Y;
  Engine::Key testTubeSelectionKey = Engine::Key::U;
  Engine::Key testLevel2MessageKey = Engine::Key::L;

  void Update() override;
  void OnGUI() override;

  void TestTutorial();
  void TestToast();
  void TestTubeSelection();
  void TestLevel2Message();

  // The overlay's title and lines, with the keys filled in.
  static constexpr const char* kOverlayTitle = "Tutorial Test Helper";
  std::array<std::string, 4> OverlayLines() const;

 private:
  void ShowToast(const char* message, float duration);
};

}  // namespace Korvane::Utils
