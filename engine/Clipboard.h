#pragma once
// The system clipboard's text. It goes through a backend (the desktop window's clipboard when
// the SDL backend installs one); without a backend the text is kept in memory.

#include <functional>
#include <string>

namespace Engine {

class Clipboard {
 public:
  struct Backend {
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
  };

  static std::string GetText();
  static void SetText(const std::string& text);
  // A backend needs both halves; an incomplete one goes back to the in-memory clipboard.
  static void SetBackend(Backend backend);
};

}  // namespace Engine
