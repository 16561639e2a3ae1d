// The game's command line: values after the option or an '=', refusals in one line before
// anything starts, and the same --help and --version in every program of the game.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/CommandLine.h"
#include "engine/Version.h"

using Korvane::App::Options;
using Korvane::App::ParseOptions;

namespace {

TEST(CommandLineTest, AValueFollowsItsOptionOrAnEqualsSign) {
  // Both spellings go through the same checks, so a difference between them fails here. The folder
  // "/d=1" holds an '=' of its own: in "--data-dir=/d=1" a cut at the last '=' would leave "1" as
  // the value.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--seed", "5", "--fixed-dt", "0.5", "--scene", "Game", "--log-level", "info",
                                 "--data-dir", "/d=1"},
        std::vector<std::string>{"--seed=5", "--fixed-dt=0.5", "--scene=Game", "--log-level=info", "--data-dir=/d=1"}}) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(args, o, error)) << error;
    EXPECT_EQ(o.seed, 5u);
    // An option that was never set reads as 0 here and fails the comparison with 0.5.
    EXPECT_FLOAT_EQ(o.fixedDt.value_or(0), 0.5f);
    EXPECT_EQ(o.firstScene, "Game");
    EXPECT_EQ(o.logLevel, "info");
    EXPECT_EQ(o.dataDir, "/d=1") << "only the first '=' splits";
  }
}

TEST(CommandLineTest, BadCommandLinesAreRefusedNamingWhatIsWrong) {
  // Each case needs at least one word, since the failure messages print args[0]. "--headless=yes"
  // is split into "--headless" and "yes"; the switch takes no value, so "yes" is left over and is
  // the word refused.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--seed=five"}, "--seed needs a whole number, not 'five'"},
      {{"--seed"}, "--seed needs a value"},
      {{"--fixed-dt=0"}, "--fixed-dt needs seconds between 0 and 1, not '0'"},
      {{"--scene", "Bogus"}, "--scene needs Splash, Game or Dev, not 'Bogus'"},
      {{"--log-level=loud"}, "--log-level needs info, warning, error or off, not 'loud'"},
      {{"--headless=yes"}, "unknown option 'yes'"},
      {{"--bogus"}, "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(ParseOptions(c.args, o, error)) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
  }
}

// The output and exit status of a command.
struct Ran {
  // Stays -1 when the command could not be started or did not exit normally, so it can't pass for
  // a real exit code of 0 or 2.
  int status = -1;
  std::string out;
};
// Joins stderr to stdout, so the exact comparisons of the output also catch stray warnings. The
// pipe is read to its end before pclose waits; a program with much to print would otherwise be cut
// off.
Ran RunCommand(const std::string& cmd) {
  Ran r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(CommandLineTest, EveryProgramAnswersHelpAndVersionAlike) {
  std::vector<std::string> programs = {"korvane-cubes", "korvane-levels", "korvane-sandbox"};
#ifdef KORVANE_HAVE_WEBVIEW
  programs.push_back("korvane-webview");
#endif
  for (const std::string& name : programs) {
    // The path goes through a shell, so the commands below put it in single quotes to keep a
    // folder name with spaces in one piece.
    const std::string path = std::string(KORVANE_BINARY_DIR) + "/" + name;
    Ran v = RunCommand("'" + path + "' --version");
    EXPECT_EQ(v.status, 0) << name << "\n" << v.out;
    EXPECT_EQ(v.out, name + " " + KORVANE_VERSION + "\n") << name;
    Ran h = RunCommand("'" + path + "' --help");
    EXPECT_EQ(h.status, 0) << name << "\n" << h.out;
    // Leaving out the first letter accepts both "Usage: " and "usage: ".
    EXPECT_NE(h.out.find("sage: " + name), std::string::npos) << name << "\n" << h.out;
    EXPECT_NE(h.out.find("--version"), std::string::npos) << name << "\n" << h.out;
  }
}

// A scene that does not exist is refused before the window, the sound or the payment sandbox
// start: one line, at once.
TEST(CommandLineTest, AnUnknownSceneIsRefusedBeforeAnythingStarts) {
  // Without DISPLAY the program has no X display to open, and the refusal must still come out the
  // same, with status 2.
  Ran r = RunCommand("env -u DISPLAY '" + std::string(KORVANE_BINARY_DIR) + "/korvane-cubes' --scene Bogus");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(r.out, "korvane-cubes: --scene needs Splash, Game or Dev, not 'Bogus' (korvane-cubes --help lists the "
                   "options)\n");
}

TEST(CommandLineTest, TheSplitLeavesOtherWordsAlone) {
  // Only a word with "--", a name and an '=' is cut, at its first '='. "--=" has no name and stays
  // whole, while "--k=" yields an empty value rather than none.
  EXPECT_EQ(Engine::CommandLine::Split({"a=b", "-x=1", "--=", "--k=", "--k=v=w"}),
            (std::vector<std::string>{"a=b", "-x=1", "--=", "--k", "", "--k", "v=w"}));
}

}  // namespace
