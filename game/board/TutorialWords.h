#pragma once
// The tutorial's messages in the words of the input in use: "Tap" on a touch screen, "Click"
// with a mouse, and the key or pad button to press with the keyboard or a pad ("Press Space To
// Select The Block"). On a phone they stay as written.

#include <string>

namespace Korvane::Managers {

std::string TutorialWords(const std::string& message);

}  // namespace Korvane::Managers
