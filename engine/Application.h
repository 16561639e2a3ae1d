#pragma once
// The running application: version, platform, language, data folder, frame-rate wish, focus,
// quit request and opening addresses in the system's handlers. Process-wide state, kept on the
// main thread like the rest of the frame.

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Application {
 public:
  // The build's version (KORVANE_VERSION), e.g. "1.0.0".
  static std::string version();
  // Our own platform name: "Linux", "macOS" or "Windows".
  static std::string platform();
  static bool isMobilePlatform() { return false; }

  // The player's language as an English name ("English", "German", "ChineseSimplified", ...),
  // from LC_ALL, then LC_MESSAGES, then LANG; "Unknown" for a language we have no name for.
  static std::string systemLanguage();
  // The language name of one locale text such as "pt_BR.UTF-8"; "C" and "POSIX" read as English.
  static std::string LanguageFromLocale(std::string_view locale);

  // Where saved files live: the app's own choice when set, else $XDG_DATA_HOME/korvane-cubes,
  // else ~/.local/share/korvane-cubes. An empty path goes back to the default.
  static std::string persistentDataPath();
  static void SetPersistentDataPath(std::string path);
  // The default alone: $XDG_DATA_HOME/korvane-cubes when XDG_DATA_HOME is an absolute path,
  // else ~/.local/share/korvane-cubes ($HOME when absolute, else the account's home folder);
  // empty when there is no home folder at all.
  static std::string DefaultDataPath();
  // The game's folder under one of the base directories: $<variable>/korvane-cubes when the
  // variable is an absolute path (the rules say a relative one is ignored), else
  // <home>/<homeFallback>/korvane-cubes; empty without a home folder. Saves use XDG_DATA_HOME
  // (.local/share), the settings file XDG_CONFIG_HOME (.config).
  static std::string BaseDirectory(const char* variable, const char* homeFallback);
  // $XDG_CONFIG_HOME/korvane-cubes, else ~/.config/korvane-cubes, by the same rules.
  static std::string DefaultConfigPath();

  // Frames per second the game asks for; -1 leaves the pace to the backend.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Whether the window has the input focus; the backend reports changes.
  static bool isFocused();
  static void SetFocused(bool focused);

  // Asks the backend to close the game after the current frame.
  static void Quit();
  static bool quitRequested();
  static void ClearQuitRequest();

  // Hands an address to the system: the browser for http and https, the mail application for
  // mailto. Anything else, and any address holding control characters, is refused with a
  // warning line. True when the address was handed on.
  static bool OpenURL(const std::string& url);
  static bool IsOpenableURL(std::string_view url);

  // What OpenURL hands checked addresses to; true when it started a handler. The default starts
  // "xdg-open" with the address as its own argument, never through a shell. Tests and the
  // scripted driver put a recorder here. Returns the opener it replaced; an empty one restores
  // the default.
  using UrlOpener = std::function<bool(const std::string& url)>;
  static UrlOpener SetUrlOpener(UrlOpener opener);
  static bool OpenWithSystemHandler(const std::string& url);
};

}  // namespace Engine
