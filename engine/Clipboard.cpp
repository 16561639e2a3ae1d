/*
 * Sends clipboard text to the installed backend or, without one, to a string in memory. Installing
 * a backend neither copies nor clears that string, so it is readable again once the backend goes.
 */
#include "engine/Clipboard.h"

#include <utility>

namespace Engine {

namespace {
struct ClipboardState {
  Clipboard::Backend backend;
  std::string memory;
};
ClipboardState& State() {
  static ClipboardState s;
  return s;
}
}  // namespace

std::string Clipboard::GetText() {
  auto& s = State();
  return s.backend.get ? s.backend.get() : s.memory;
}

void Clipboard::SetText(const std::string& text) {
  auto& s = State();
  if (s.backend.set)
    s.backend.set(text);
  else
    s.memory = text;
}

void Clipboard::SetBackend(Backend backend) {
  auto& s = State();
  if (backend.get && backend.set)
    s.backend = std::move(backend);
  else
    s.backend = {};
}

}  // namespace Engine
