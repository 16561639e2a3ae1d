/*
 * Checks the engine's process-wide services: opening addresses, version and language, data paths,
 * frame rate and quit flags, system information, clipboard, vibration and permissions. These
 * services hold their state in static settings and environment variables, so a test that changes
 * one has to put it back for the tests after it. Scope guards do that for environment variables
 * and temporary folders, and two fixtures do it for the URL opener and the folder from which
 * system files are read. Inputs are therefore set up first, the static call is made, and the
 * guards undo the setup in reverse order.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Clipboard.h"
#include "engine/Debug.h"
#include "engine/Handheld.h"
#include "engine/Permission.h"
#include "engine/SystemInfo.h"
#include "engine/Version.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Sets (or, with nullopt, clears) an environment variable for one scope.
class ScopedEnv {
 public:
  // Keeps the name as a bare pointer, so the caller's string must outlive the guard; string
  // literals do. The old value is copied into a std::string before setenv runs, because the
  // pointer from getenv may no longer be valid once the variable changes.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // Puts back the saved value, or removes the variable if it was not set before. Guards for the
  // same name may nest: they unwind in reverse order, so an inner LC_ALL guard brings back the
  // outer guard's value.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would run the restoring destructor a second time, possibly after the variable had been
  // given another value.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh folder under the system temp folder, removed at the end.
class TempDir {
 public:
  // Must be created while a test is running, since current_test_info() is null otherwise. The
  // process id and test name keep parallel runs apart, as in
  // "korvane-app-4711-DeviceModelFromFirmwareOrPC". The folder is emptied first in case an earlier
  // process with the same id left one behind.
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / ("korvane-app-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the whole test program.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // Creates the parent folders as needed and replaces a file that is already there, which the
  // tests use to change a value halfway through. The temporary stream is closed at the end of its
  // statement, so the text is on file before the code under test reads it.
  void Write(const fs::path& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative) << text;
  }

 private:
  fs::path path_;
};

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison in the caller.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every test here records opened addresses instead of starting a browser.
class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The opener reads openerAnswer when it is called, not when it is installed, so a test can
    // change the answer after SetUp. It captures the fixture itself and so must not stay installed
    // beyond the fixture's life.
    previous_ = Application::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return openerAnswer;
    });
  }
  void TearDown() override { Application::SetUrlOpener(previous_); }
  std::vector<std::string> opened;
  bool openerAnswer = true;

 private:
  Application::UrlOpener previous_;
};

}  // namespace

TEST_F(OpenUrlTest, OpensWebAndMailAddresses) {
  // Schemes match in either letter case, a one-letter host is enough, and a mailto address may
  // contain plain spaces.
  const std::string accepted[] = {
      "https://pay.example.com/checkout?order=42&x=%20y",
      "http://x",
      "HTTPS://Example.COM/",
      "mailto:support@korvane.example?subject=Coins missing&body=Order 42",
      "MailTo:someone@example.com",
  };
  for (const auto& url : accepted) {
    // A new capture for each address ties a warning to the address that caused it.
    LogCapture logs;
    EXPECT_TRUE(Application::OpenURL(url)) << url;
    EXPECT_FALSE(logs.Contains("refused")) << url;
  }
  EXPECT_EQ(opened, std::vector<std::string>(std::begin(accepted), std::end(accepted)))
      << "each address reaches the opener unchanged, once";
}

TEST_F(OpenUrlTest, RefusesOtherSchemesAndControlCharactersWithAWarning) {
  const std::string refused[] = {
      "file:///etc/passwd",
      "javascript:alert(document.cookie)",
      "http://x\n--arg",
      "https://x\r\nHost: evil",
      std::string("https://x\0y", 11),
      "https://x\x7f",
      "https://x\xc2\x85y",  // NEXT LINE, a control character in UTF-8
      "https://x\ty",
      "ftp://example.com/file",
      "data:text/html,<script>alert(1)</script>",
      " https://x",
      "-https://x",
      "https://",
      "http:/x",
      "mailto:",
      "",
  };
  for (const auto& url : refused) {
    LogCapture logs;
    EXPECT_FALSE(Application::OpenURL(url)) << url;
    EXPECT_TRUE(logs.ContainsAt(LogLevel::Warning, "Application: OpenURL refused")) << url;
    // The refused address may itself contain line breaks, so the captured text must hold neither a
    // carriage return nor a line feed.
    for (const auto& line : logs.lines())
      EXPECT_EQ(line.text.find_first_of("\r\n"), std::string::npos) << "the warning cannot split into lines";
  }
  EXPECT_TRUE(opened.empty()) << "nothing refused reaches the opener";
}

TEST_F(OpenUrlTest, ReportsAnOpenerThatCouldNotStartAHandler) {
  // The address is well formed, so it gets as far as the opener. The single recorded entry shows
  // that the false result comes from the opener's answer and not from a refusal beforehand.
  openerAnswer = false;
  EXPECT_FALSE(Application::OpenURL("https://example.com"));
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(OpenUrlTest, SetUrlOpenerHandsBackTheOneItReplaced) {
  std::vector<std::string> second;
  // The returned function is the fixture's recorder. Putting it back sends the second address to
  // the fixture's list again, and also drops the lambda that refers to the local vector before
  // that vector goes away.
  auto mine = Application::SetUrlOpener([&second](const std::string& u) {
    second.push_back(u);
    return true;
  });
  ASSERT_TRUE(mine);
  Application::OpenURL("https://a.example");
  Application::SetUrlOpener(mine);
  Application::OpenURL("https://b.example");
  EXPECT_EQ(second, std::vector<std::string>{"https://a.example"});
  EXPECT_EQ(opened, std::vector<std::string>{"https://b.example"});
}

// The default opener, pointed at a stand-in "xdg-open" on PATH that writes down its arguments:
// shell syntax in an address stays one plain argument.
TEST_F(OpenUrlTest, DefaultOpenerPassesTheAddressAsOneArgumentWithoutAShell) {
  TempDir dir;
  const fs::path log = dir.path() / "args.txt";
  const fs::path done = dir.path() / "done";
  const fs::path pwned = dir.path() / "pwned";
  // The script writes the argument count and then one line per argument. It creates the "done"
  // file in a later command, so once that file exists the log is complete and can be read.
  dir.Write("bin/xdg-open", "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                log.string() + "'\nprintf done > '" + done.string() + "'\n");
  fs::permissions(dir.path() / "bin/xdg-open", fs::perms::owner_all);
  ScopedEnv path("PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin");

  // The address has the mailto scheme and no control characters, so it passes the checks and
  // reaches the opener. It holds command substitution in both forms, a separator, a pipe, both
  // kinds of quotes and a redirection.
  const std::string url = "mailto:help@korvane.example?subject=$(touch " + pwned.string() + ")&body=a;b `touch " +
                          pwned.string() + "` | 'q' \"d\" > x";
  Application::SetUrlOpener({});  // back to the default
  ASSERT_TRUE(Application::OpenURL(url));
  // The handler is a process of its own and may finish after OpenURL returns. The loop waits at
  // most 1000 times 10 ms, about 10 seconds, and stops as soon as the marker exists.
  for (int i = 0; i < 1000 && !fs::exists(done); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(done)) << "the stand-in handler never ran";
  // The count of 1 followed by the unchanged address shows that its spaces did not split it into
  // several arguments.
  EXPECT_EQ(ReadAll(log), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(pwned)) << "nothing in the address was run";
}

TEST_F(OpenUrlTest, DefaultOpenerWarnsWhenThereIsNoHandler) {
  TempDir dir;  // an empty PATH folder: no xdg-open anywhere
  // Declared after the folder, so PATH is restored before the folder is removed.
  ScopedEnv path("PATH", dir.path().string());
  Application::SetUrlOpener({});
  LogCapture logs;
  EXPECT_FALSE(Application::OpenURL("https://example.com"));
  EXPECT_TRUE(logs.ContainsAt(LogLevel::Warning, "Application: could not start")) << logs.Joined();
}

TEST(ApplicationTest, VersionAndPlatform) {
  EXPECT_EQ(Application::version(), KORVANE_VERSION);
  EXPECT_FALSE(Application::version().empty());
  EXPECT_EQ(Application::platform(), "Linux");
  EXPECT_FALSE(Application::isMobilePlatform());
}

TEST(ApplicationTest, LanguageNamesFromLocales) {
  // The part after "." or "@" does not affect the result, and "ES_es" shows that letter case does
  // not either. Chinese is the one language here whose region matters: CN gives the simplified
  // name, TW and HK the traditional one, and no region the plain one. A code that is not known
  // gives "Unknown" and not English.
  struct Case {
    const char* locale;
    const char* language;
  } cases[] = {
      {"en_US.UTF-8", "English"},
      {"de_DE@euro", "German"},
      {"pt_BR.UTF-8", "Portuguese"},
      {"fr", "French"},
      {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_TW.Big5", "ChineseTraditional"},
      {"zh_HK", "ChineseTraditional"},
      {"zh", "Chinese"},
      {"nb_NO.UTF-8", "Norwegian"},
      {"C", "English"},
      {"C.UTF-8", "English"},
      {"POSIX", "English"},
      {"ES_es", "Spanish"},
      {"xx_YY", "Unknown"},
      {"", "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST(ApplicationTest, SystemLanguageReadsLcAllBeforeLang) {
  ScopedEnv all("LC_ALL", "fr_FR.UTF-8");
  // Cleared so that a value from the tester's own session cannot take part in the result.
  ScopedEnv messages("LC_MESSAGES", std::nullopt);
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  EXPECT_EQ(Application::systemLanguage(), "French");
  {
    ScopedEnv noAll("LC_ALL", "");  // set but empty counts as unset
    EXPECT_EQ(Application::systemLanguage(), "German");
    // LC_MESSAGES ranks between the other two: with LC_ALL out of the way it wins over LANG, which
    // is still German.
    ScopedEnv msg("LC_MESSAGES", "ja_JP.UTF-8");
    EXPECT_EQ(Application::systemLanguage(), "Japanese");
  }
  // The inner guards have ended, so LC_ALL is French again and LC_MESSAGES is unset. Clearing
  // LC_ALL and LANG now leaves none of the three.
  ScopedEnv noAll("LC_ALL", std::nullopt);
  ScopedEnv noLang("LANG", std::nullopt);
  EXPECT_EQ(Application::systemLanguage(), "English") << "no locale at all is the C locale";
}

TEST(ApplicationTest, PersistentDataPathDefaultsToTheXdgDataFolder) {
  // A fixed home folder makes the expected paths the same on every machine.
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(Application::persistentDataPath(), "/data/xdg/korvane-cubes");
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");  // not a valid XDG folder
    EXPECT_EQ(Application::persistentDataPath(), "/home/player/.local/share/korvane-cubes");
  }
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(Application::persistentDataPath(), "/home/player/.local/share/korvane-cubes");
  // An explicit path wins over the environment until it is cleared again. Clearing it here also
  // keeps it from leaking into later tests.
  Application::SetPersistentDataPath("/srv/saves");
  EXPECT_EQ(Application::persistentDataPath(), "/srv/saves");
  Application::SetPersistentDataPath("");
  EXPECT_EQ(Application::persistentDataPath(), "/home/player/.local/share/korvane-cubes");
}

TEST(ApplicationTest, WithoutAUsableHomeVariableSavesGoToTheAccountsHomeNotTheCurrentFolder) {
  // The account database is asked directly, without HOME. The result points to storage that a
  // later call may overwrite, so the expected path is built from it at once.
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_TRUE(pw && pw->pw_dir);
  std::string own = (std::filesystem::path(pw->pw_dir) / ".local" / "share" / "korvane-cubes").string();
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  // Three forms of an unusable HOME: unset, empty and relative. The guard inside the loop restores
  // the real value before the next form is tried.
  for (std::optional<std::string> home : {std::optional<std::string>(), std::optional<std::string>(""),
                                          std::optional<std::string>("relative/home")}) {
    ScopedEnv h("HOME", home);
    EXPECT_EQ(Application::DefaultDataPath(), own) << home.value_or("<unset>");
    EXPECT_EQ(Application::persistentDataPath(), own) << home.value_or("<unset>");
  }
}

TEST(ApplicationTest, FrameRateFocusAndQuitRequest) {
  // An earlier test in this process (a game manager) may have set a rate: restored at the end.
  const int before = Application::targetFrameRate();
  Application::SetTargetFrameRate(-1);
  EXPECT_EQ(Application::targetFrameRate(), -1);
  Application::SetTargetFrameRate(60);
  EXPECT_EQ(Application::targetFrameRate(), 60);
  // Zero is stored as -1, the same value that means no fixed rate, so readers need to handle only
  // one such value.
  Application::SetTargetFrameRate(0);
  EXPECT_EQ(Application::targetFrameRate(), -1) << "no positive rate leaves the pace to the backend";

  EXPECT_TRUE(Application::isFocused());
  Application::SetFocused(false);
  EXPECT_FALSE(Application::isFocused());
  Application::SetFocused(true);

  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  // The request stays set until it is cleared; left in place, it would be seen by later tests in
  // this process.
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::quitRequested());
  Application::SetTargetFrameRate(before);
}

class SystemInfoTest : public ::testing::Test {
 protected:
  // System files are looked up below this root, so "etc/machine-id" in the temporary folder stands
  // for the real one. The folder is a member and already exists when SetUp runs.
  void SetUp() override { SystemInfo::SetFileRoot(dir.path()); }
  void TearDown() override { SystemInfo::SetFileRoot("/"); }
  TempDir dir;
};

TEST_F(SystemInfoTest, DeviceModelFromFirmwareOrPC) {
  EXPECT_EQ(SystemInfo::deviceModel(), "PC") << "no firmware tables";
  dir.Write("sys/class/dmi/id/product_name", "   \n");
  EXPECT_EQ(SystemInfo::deviceModel(), "PC") << "an empty name";
  // The escape character is removed, but the "[2J" after it is printable and stays. The trailing
  // spaces and the line break are trimmed.
  dir.Write("sys/class/dmi/id/product_name", "ThinkPad X1 Carbon\x1b[2J  \n");
  EXPECT_EQ(SystemInfo::deviceModel(), "ThinkPad X1 Carbon[2J") << "trimmed, printable characters only";
}

TEST_F(SystemInfoTest, OperatingSystemFromUname) {
  std::string os = SystemInfo::operatingSystem();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // "Linux " has 6 characters, so a size above 8 asks for at least three more after it.
  EXPECT_EQ(os.rfind("Linux ", 0), 0u) << os;
  EXPECT_GT(os.size(), 8u);
}

TEST_F(SystemInfoTest, UniqueIdentifierIsAKeyedHashOfTheMachineId) {
  const std::string id = "0123456789abcdef0123456789abcdef";
  // The file ends with a line break, as the real one does, and the identifier is expected to be
  // made from the id without it.
  dir.Write("etc/machine-id", id + "\n");
  std::string uid = SystemInfo::deviceUniqueIdentifier();
  // HMAC-SHA256 with the machine id as key over "korvane-cubes".
  EXPECT_EQ(uid, "89fba34112d91cf2705d6018ad4b8f67aa72a71044f3a0225ea7ee46acdb10d8");
  EXPECT_EQ(uid.find(id), std::string::npos) << "the raw machine id never shows";
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), uid) << "stable";

  dir.Write("etc/machine-id", "uninitialized\n");  // not a machine id yet: the D-Bus copy serves
  // This id is tried because the first file does not hold a usable one; the different hash shows
  // that the second file was really read.
  dir.Write("var/lib/dbus/machine-id", "ffffffffffffffffffffffffffffffff\n");
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "3e69c0190c58bef8d5a39ee63a9a685863f57d7692a4e2a6924f43a675e3501a");

  fs::remove(dir.path() / "var/lib/dbus/machine-id");
  // The buffer starts zeroed and the call is told it is one byte shorter, so the text ends in a
  // NUL even if a long host name is cut.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // The first file still holds the unusable text and the second is gone. The host name goes
  // through the same hashing as a machine id, so it does not appear in plain form.
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), SystemInfo::IdentifierFromMachineId(host))
      << "the host name serves last";
  EXPECT_EQ(SystemInfo::IdentifierFromMachineId("  \n"), "");
}

TEST(ClipboardTest, KeepsTextInMemoryOrGoesThroughTheBackend) {
  Clipboard::SetText("order 42");
  EXPECT_EQ(Clipboard::GetText(), "order 42");

  std::string system = "from the desktop";
  // The two functions are the reader and the writer, in that order. They refer to the local
  // string, so the backend must be replaced before this test ends.
  Clipboard::SetBackend({[&system] { return system; }, [&system](const std::string& t) { system = t; }});
  EXPECT_EQ(Clipboard::GetText(), "from the desktop");
  Clipboard::SetText("copied");
  EXPECT_EQ(system, "copied");

  Clipboard::SetBackend({[] { return std::string("half"); }, {}});  // incomplete: back to memory
  // The text from the start of the test is still there: "copied" went to the backend alone and did
  // not replace the text held in memory.
  EXPECT_EQ(Clipboard::GetText(), "order 42");
  Clipboard::SetBackend({});
}

TEST(HandheldTest, VibrateGoesToTheHook) {
  Handheld::Vibrate();  // no hook: nothing happens, nothing breaks
  int buzzes = 0;
  // Returns the hook that was installed before; an empty function converts to false, which shows
  // that there was none.
  auto before = Handheld::SetVibrateHook([&buzzes] { ++buzzes; });
  EXPECT_FALSE(before);
  Handheld::Vibrate();
  Handheld::Vibrate();
  EXPECT_EQ(buzzes, 2);
  // The hook counts in a local variable, so it has to be removed before that variable goes out of
  // scope.
  Handheld::SetVibrateHook({});
  Handheld::Vibrate();
  EXPECT_EQ(buzzes, 2);
}

TEST(PermissionTest, DesktopGrantsAtOnce) {
  EXPECT_TRUE(Permission::HasUserAuthorizedPermission("android.permission.WRITE_EXTERNAL_STORAGE"));
  std::vector<std::string> granted, denied;
  // The first callback is for granted and the second for denied. The lists are checked right after
  // the call without waiting, so the answer must arrive before the call returns.
  Permission::RequestUserPermission("android.permission.CAMERA",
                                    {[&granted](const std::string& n) { granted.push_back(n); },
                                     [&denied](const std::string& n) { denied.push_back(n); }});
  EXPECT_EQ(granted, std::vector<std::string>{"android.permission.CAMERA"});
  EXPECT_TRUE(denied.empty());
  Permission::RequestUserPermission("android.permission.CAMERA");  // no callbacks: fine
}
