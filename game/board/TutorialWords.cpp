/*
 * Rewrites the first word of a tutorial message to suit the last input device, leaving the rest
 * untouched.
 */
#include "game/board/TutorialWords.h"

#include <string_view>

#include "engine/Application.h"
#include "engine/Input.h"

namespace Korvane::Managers {

std::string TutorialWords(const std::string& message) {
  constexpr std::string_view kClick = "Click ";
  // Searching backwards from position 0 can match only at the start, so a "Click " further in, or
  // "click ", leaves the message unchanged.
  if (Engine::Application::isMobilePlatform() || message.rfind(kClick, 0) != 0) return message;
  const std::string rest = message.substr(kClick.size());
  switch (Engine::Input::lastDevice()) {
    case Engine::InputDevice::Touch:
      return "Tap " + rest;
    case Engine::InputDevice::Keyboard:
      return "Press Space " + rest;
    case Engine::InputDevice::Gamepad:
      return "Press A " + rest;
    case Engine::InputDevice::Mouse:
      break;
  }
  return message;
}

}  // namespace Korvane::Managers
