// korvane-sandbox writes its settings file and its database (both hold the payment secrets)
// only where it was told to: a symbolic link in their place is refused, its target left as it
// was, and a file it makes is its owner's only.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sandbox/SandboxFixture.h"
#include "tools/sandbox/OrderStore.h"
#include "tools/sandbox/SandboxServer.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class SandboxFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target = dir.path / "someone-elses.txt";
    std::ofstream(target) << "keep me\n";
    ::chmod(target.c_str(), 0644);
  }
  // The program's exit status; it stops at once when it refuses (else it would serve on: the
  // time-out ends it).
  int Run(const std::string& flags, std::string& err) {
    const fs::path errFile = dir.path / "err.txt";
    std::string cmd = "timeout 10 " + std::string(KORVANE_BINARY_DIR) + "/korvane-sandbox --port 0 " + flags +
                      " > /dev/null 2> " + errFile.string();
    int rc = std::system(cmd.c_str());
    err = ReadAll(errFile);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  KorvaneTest::SandboxDir dir;
  fs::path target;
};

TEST_F(SandboxFilesTest, ALinkInPlaceOfItsFilesIsRefusedAndItsTargetLeftAlone) {
  struct Case {
    const char* what;
    bool linkTheDatabase;  // else the settings file
    bool dangling;
  };
  const Case cases[] = {
      {"settings file linked to another file", false, false},
      {"settings file linked to nowhere yet", false, true},
      {"database linked to another file", true, false},
      {"database linked to nowhere yet", true, true},
  };
  for (const auto& c : cases) {
    const fs::path link = dir.path / "link";
    const fs::path pointsAt = c.dangling ? dir.path / "made-through-the-link" : target;
    fs::remove(link);
    fs::remove(dir.path / "db.sqlite");
    fs::create_symlink(pointsAt, link);
    const std::string db = c.linkTheDatabase ? link.string() : (dir.path / "db.sqlite").string();
    const std::string settings = c.linkTheDatabase ? (dir.path / "settings.json").string() : link.string();
    std::string err;
    EXPECT_EQ(Run("--db " + db + " --settings-out " + settings, err), 1) << c.what << "\n" << err;
    EXPECT_NE(err.find(link.string() + " is a symbolic link"), std::string::npos) << c.what << "\n" << err;
    EXPECT_EQ(ReadAll(target), "keep me\n") << c.what;
    EXPECT_EQ(ModeOf(target), 0644u) << c.what;
    EXPECT_FALSE(fs::exists(dir.path / "made-through-the-link")) << c.what;
  }
}

TEST_F(SandboxFilesTest, FilesItMakesOrRewritesAreTheOwnersOnly) {
  const fs::path db = dir.path / "db.sqlite", settings = dir.path / "settings.json";
  // A settings file from before, left readable by others, is rewritten and closed to them.
  std::ofstream(settings) << "{}";
  ::chmod(settings.c_str(), 0644);
  Korvane::Sandbox::OrderStore store;
  std::string error;
  ASSERT_TRUE(store.Open(db.string(), error)) << error;
  EXPECT_EQ(ModeOf(db), 0600u);
  ASSERT_TRUE(Korvane::Sandbox::SandboxServer::WriteSettingsFile(settings.string(), {{"isPayCenter", true}}, error))
      << error;
  EXPECT_EQ(ModeOf(settings), 0600u);
  EXPECT_EQ(nlohmann::json::parse(ReadAll(settings)), (nlohmann::json{{"isPayCenter", true}}));
}

}  // namespace
