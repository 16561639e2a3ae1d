/*
 * Keeps the process-wide settings of the running program and answers questions about its
 * surroundings: folders, language, platform and version. The accessors read and write one shared
 * state object without a lock, so callers have to stay on one thread. Folder lookups try an
 * environment variable first, then the home folder, and build paths without creating anything on
 * disk. An address to open passes a scheme and control-character check, then goes to the installed
 * opener or, when there is none, to a separate system process that a detached thread waits for.
 */
#include "engine/Application.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Debug.h"
#include "engine/Version.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the handler
// inherits the game's environment.
extern char** environ;

namespace Engine {

namespace {

struct AppState {
  // Empty means no choice was made, and the default folder is worked out on each request.
  std::string dataPath;
  int targetFrameRate = -1;
  bool focused = true;
  bool quitRequested = false;
  // Empty means that addresses go to OpenWithSystemHandler.
  Application::UrlOpener opener;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
AppState& State() {
  static AppState s;
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // of 0x80 and above would be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only s is lowered, so the prefix has to be given in lower case already.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

// C0 controls, DEL, and the C1 controls as UTF-8 (C2 80..C2 9F): a handler could read any of
// them as the end of the address or the start of another argument.
bool HasControlCharacter(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7f) return true;
    // The second byte counts only after C2, because 80..9F also ends ordinary letters: C4 80
    // passes, and so does C2 A9, whose second byte lies above the range.
    if (b == 0xc2 && i + 1 < s.size()) {
      auto n = static_cast<unsigned char>(s[i + 1]);
      if (n >= 0x80 && n <= 0x9f) return true;
    }
  }
  return false;
}

// For the warning line: control characters shown as \xNN, so a refused address cannot forge
// log lines, and a long one is cut.
std::string Printable(std::string_view s) {
  // Counted in input bytes before escaping. A newline becomes the four characters \x0a, so the
  // result can reach 803 characters with the dots.
  constexpr size_t kMax = 200;
  std::string out;
  for (char c : s.substr(0, kMax)) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f)
      out += fmt::format("\\x{:02x}", b);
    else
      out += c;
  }
  if (s.size() > kMax) out += "...";
  return out;
}

// An environment folder counts only as an absolute path: relative XDG paths are invalid by
// the base-directory rules and are ignored.
std::optional<std::filesystem::path> AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  // Unset, empty and relative all give the same nothing, so callers need just one fallback.
  if (!v || !*v) return std::nullopt;
  std::filesystem::path p(v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<std::filesystem::path> HomeDir() {
  if (auto home = AbsoluteEnv("HOME")) return home;
  // Without HOME the account's own record still knows the home folder.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    std::filesystem::path p(pw->pw_dir);
    if (p.is_absolute()) return p;
  }
  return std::nullopt;
}

}  // namespace

// The fallback has to be a relative path: joining an absolute one with operator/ would drop the
// home folder.
std::string Application::BaseDirectory(const char* variable, const char* homeFallback) {
  if (auto xdg = AbsoluteEnv(variable)) return (*xdg / "korvane-cubes").string();
  if (auto home = HomeDir()) return (*home / homeFallback / "korvane-cubes").string();
  return {};
}

std::string Application::DefaultDataPath() { return BaseDirectory("XDG_DATA_HOME", ".local/share"); }

std::string Application::DefaultConfigPath() { return BaseDirectory("XDG_CONFIG_HOME", ".config"); }

std::string Application::version() { return KORVANE_VERSION; }

std::string Application::platform() {
#if defined(__APPLE__)
  return "macOS";
#elif defined(_WIN32)
  return "Windows";
#else
  return "Linux";
#endif
}

// Cuts the text at its separators and compares in lower case: "zh_TW.UTF-8" gives code "zh" and
// region "tw", hence ChineseTraditional. With no separator the whole text is the code and the
// region is empty. Only Chinese looks at the region.
std::string Application::LanguageFromLocale(std::string_view locale) {
  std::string_view lang = locale.substr(0, locale.find_first_of("_.@-"));
  std::string_view rest = lang.size() < locale.size() ? locale.substr(lang.size() + 1) : std::string_view{};
  std::string region = Lower(rest.substr(0, rest.find_first_of(".@")));
  std::string code = Lower(lang);
  if (code == "c" || code == "posix") return "English";
  if (code == "zh") {
    if (region == "cn" || region == "sg" || region == "hans") return "ChineseSimplified";
    if (region == "tw" || region == "hk" || region == "mo" || region == "hant") return "ChineseTraditional";
    return "Chinese";
  }
  // Codes must be lower case to match. The size must equal the number of rows: a spare, empty row
  // would match an empty code and return an empty name in place of "Unknown".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 46> kNames{{
      {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},     {"be", "Belarusian"},
      {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},      {"da", "Danish"},
      {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},   {"fo", "Faroese"},
      {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},     {"el", "Greek"},
      {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hi", "Hindi"},      {"hu", "Hungarian"},
      {"is", "Icelandic"},     {"id", "Indonesian"},    {"in", "Indonesian"}, {"it", "Italian"},
      {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},    {"lt", "Lithuanian"},
      {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},  {"pl", "Polish"},
      {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},    {"sr", "SerboCroatian"},
      {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},
      {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},       {"tr", "Turkish"},
      {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
  }};
  for (const auto& [c, name] : kNames)
    if (c == code) return std::string(name);
  return "Unknown";
}

std::string Application::systemLanguage() {
  // The first variable that is not empty decides, even if its language turns out to be "Unknown";
  // later ones are not tried.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return LanguageFromLocale(v);
  return "English";  // no locale set at all is the C locale
}

std::string Application::persistentDataPath() {
  const std::string& set = State().dataPath;
  return set.empty() ? DefaultDataPath() : set;
}

void Application::SetPersistentDataPath(std::string path) { State().dataPath = std::move(path); }

int Application::targetFrameRate() { return State().targetFrameRate; }
// Zero and negative values all become -1, so readers have a single "no wish" value to test.
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps > 0 ? fps : -1; }

bool Application::isFocused() { return State().focused; }
void Application::SetFocused(bool focused) { State().focused = focused; }

// Only raises a flag, which stays up until ClearQuitRequest lowers it.
void Application::Quit() { State().quitRequested = true; }
bool Application::quitRequested() { return State().quitRequested; }
void Application::ClearQuitRequest() { State().quitRequested = false; }

bool Application::IsOpenableURL(std::string_view url) {
  if (HasControlCharacter(url)) return false;
  for (std::string_view scheme : {"http://", "https://", "mailto:"})
    if (StartsWithNoCase(url, scheme)) return url.size() > scheme.size();
  return false;
}

bool Application::OpenURL(const std::string& url) {
  if (!IsOpenableURL(url)) {
    Debug::LogWarning("Application: OpenURL refused \"{0}\": only http, https and mailto addresses are opened",
                      Printable(url));
    return false;
  }
  const UrlOpener& opener = State().opener;
  return opener ? opener(url) : OpenWithSystemHandler(url);
}

// The returned opener can be passed back later to undo the change, including an empty one when the
// default was in use.
Application::UrlOpener Application::SetUrlOpener(UrlOpener opener) {
  return std::exchange(State().opener, std::move(opener));
}

bool Application::OpenWithSystemHandler(const std::string& url) {
  // Checked again because this method is public and can be reached without OpenURL.
  if (!IsOpenableURL(url)) return false;
#if defined(__APPLE__)
  const char* program = "open";
#else
  const char* program = "xdg-open";
#endif
  // Both strings must outlive the spawn call, since argv only points into them; the closing null
  // ends the list.
  std::string prog(program), arg(url);
  std::vector<char*> argv{prog.data(), arg.data(), nullptr};
  // The handler must not read the game's terminal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so the message is made from rc and not from
  // errno.
  if (rc != 0) {
    Debug::LogWarning("Application: could not start {0}: {1}", program, std::strerror(rc));
    return false;
  }
  // Reap the handler when it ends, so no zombie stays behind; nobody waits for the result.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the handler has ended, so EINTR tries again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // Tells only that the process was started, not that the address was opened.
  return true;
}

}  // namespace Engine
