// Where the game's payment settings come from: a settings file that names a server, or the
// built-in sandbox (with a file's other choices kept), and a bad file that stops the game.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/PaymentSetup.h"
#include "engine/Debug.h"
#include "sandbox/SandboxFixture.h"

namespace {

using Korvane::App::PaymentSetup;
namespace fs = std::filesystem;

// The user's config folder points at an empty temporary folder for the test's length.
class PaymentSetupTest : public ::testing::Test {
 protected:
  // Keeps the old XDG_CONFIG_HOME as a copy in a string, because the pointer from getenv may no
  // longer be valid once setenv has run. hadConfig_ tells an unset variable from an empty one, so
  // TearDown can remove it instead of leaving it set to "".
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) oldConfig_ = old;
    ::setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
    data = (dir.path / "data").string();
    // Only the data folder is created. The config folder stays absent until a test writes into it,
    // so by default no settings file can be found there.
    fs::create_directories(data);
  }
  void TearDown() override {
    if (hadConfig_) {
      ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  // Parent folders are made first because ofstream does not create them. The stream is a temporary
  // that closes at the end of its statement, so the text is on disk before the path is returned.
  fs::path Write(const fs::path& relative, const std::string& text) {
    fs::path p = dir.path / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p;
  }
  // A launch signed with the settings' own keys, sent to their server.
  nlohmann::json LaunchWith(const NetWorkPayC::DeploymentSettings& s) {
    httplib::Client c(s.payCenterUrl);
    c.set_connection_timeout(2, 0);
    // The nonce and order id are drawn anew for each call, and the timestamp is the current time,
    // so no launch repeats an earlier one.
    KorvaneTest::Params p{{"nonce", Korvane::Sandbox::WireCodec::RandomText(16)},
                          {"app_key", s.payCenterAppKey},
                          {"app_user_id", "12345"},
                          {"timestamp", std::to_string(::time(nullptr))},
                          {"app_order_id", Korvane::Sandbox::WireCodec::RandomText(12)},
                          {"amount", "5"},
                          {"currency", "USD"}};
    auto r = c.Post("/api/v1/payments/paypal", KorvaneTest::SignedPayCenterForm(p, s.payCenterAppSecret));
    // No reply gives a null value. A body that is not JSON gives a discarded value, since the
    // false argument turns parse exceptions off.
    return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
  }

  // A fixture object is built for each test, so no test sees another's files.
  KorvaneTest::SandboxDir dir;
  std::string data;

 private:
  bool hadConfig_ = false;
  std::string oldConfig_;
};

// Two runs share one data folder. The first lives in an inner block so that it is destroyed before
// the second prepares, while its settings are copied outside the block for the comparison at the
// end.
TEST_F(PaymentSetupTest, WithoutASettingsFileTheSandboxServesInTestMode) {
  NetWorkPayC::DeploymentSettings first;
  {
    PaymentSetup setup;
    std::string error;
    ASSERT_TRUE(setup.Prepare("", data, error)) << error;
    ASSERT_TRUE(setup.sandboxRunning());
    first = setup.settings();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the port open.
    EXPECT_EQ(first.payCenterUrl.rfind("http://127.0.0.1:", 0), 0u) << first.payCenterUrl;
    EXPECT_TRUE(first.isTestMode);
    EXPECT_TRUE(first.isPayCenter) << "the card form needs the payment centre";
    EXPECT_FALSE(first.payCenterAppSecret.empty());
    EXPECT_FALSE(first.authKey.empty());
    EXPECT_EQ(LaunchWith(first).value("status", -1), 1) << "the settings fit the server they name";

    struct stat st {};
    ASSERT_EQ(stat(PaymentSetup::SandboxDatabase(data).c_str(), &st), 0) << "kept in the data folder";
    // The mask drops the file type bits; 0600 means that only the owner may read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    setup.Stop();
    EXPECT_FALSE(setup.sandboxRunning());
    httplib::Client gone(first.payCenterUrl);
    gone.set_connection_timeout(1, 0);
    EXPECT_FALSE(gone.Get("/")) << "stopped with the game";
  }
  PaymentSetup again;
  std::string error;
  ASSERT_TRUE(again.Prepare("", data, error)) << error;
  EXPECT_EQ(again.settings().payCenterAppSecret, first.payCenterAppSecret) << "the secrets stay with the data";
  EXPECT_EQ(again.settings().authKey, first.authKey);
}

// The first pass hands the path to Prepare; the second passes an empty one, so the file must be
// found through the config folder.
TEST_F(PaymentSetupTest, AFileThatNamesAServerTurnsTheSandboxOff) {
  for (bool onCommandLine : {true, false}) {
    fs::path file = onCommandLine ? Write("given.json", R"({"payCenterUrl": "https://pay.example.test/", "authKey": "a"})")
                                  : Write("config/korvane-cubes/settings.json",
                                          R"({"payCenterUrl": "https://pay.example.test/", "authKey": "a"})");
    PaymentSetup setup;
    std::string error;
    ASSERT_TRUE(setup.Prepare(onCommandLine ? file.string() : "", data, error)) << error;
    EXPECT_FALSE(setup.sandboxRunning());
    // The slash that ends the URL in the file is gone from the settings.
    EXPECT_EQ(setup.settings().payCenterUrl, "https://pay.example.test");
    EXPECT_EQ(setup.settings().authKey, "a");
    EXPECT_FALSE(setup.settings().isTestMode);
    EXPECT_FALSE(fs::exists(PaymentSetup::SandboxDatabase(data)));
    // Removed so that the next pass can take its settings only from the file it writes itself.
    fs::remove(file);
  }
}

TEST_F(PaymentSetupTest, AFileWithoutAServerKeepsItsChoicesOnTheSandbox) {
  fs::path file = Write("backend.json", R"({"isPayCenter": false, "isOpenMessageEncrypt": true,
    "messageEncryptKey": "0123456789abcdef", "authKey": "not-used", "serverEmail": "help@example.test"})");
  PaymentSetup setup;
  std::string error;
  ASSERT_TRUE(setup.Prepare(file.string(), data, error)) << error;
  ASSERT_TRUE(setup.sandboxRunning());
  const auto& s = setup.settings();
  EXPECT_FALSE(s.isPayCenter);
  EXPECT_TRUE(s.isOpenMessageEncrypt);
  EXPECT_EQ(s.serverEmail, "help@example.test");
  EXPECT_NE(s.authKey, "not-used") << "the sandbox's keys sign for the sandbox";
  // The file's key has 16 characters, so a length of 32 shows that it was replaced too.
  EXPECT_EQ(s.messageEncryptKey.size(), 32u);
  EXPECT_TRUE(s.isTestMode);
}

TEST_F(PaymentSetupTest, ABadOrMissingFileIsAnErrorAndStartsNothing) {
  struct Case {
    std::string flag;
    const char* says;
  };
  // The first file can be read but holds a number where a boolean belongs; the second path is
  // never written.
  const std::vector<Case> cases{{Write("bad.json", R"({"isPayCenter": 1})").string(), "key 'isPayCenter'"},
                                {(dir.path / "nowhere.json").string(), "cannot be read"}};
  for (const auto& c : cases) {
    PaymentSetup setup;
    std::string error;
    EXPECT_FALSE(setup.Prepare(c.flag, data, error)) << c.flag;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(c.flag), std::string::npos) << "names the file: " << error;
    EXPECT_FALSE(setup.sandboxRunning());
  }
}

TEST_F(PaymentSetupTest, ASandboxThatCannotKeepItsDataLeavesPurchasesOffButTheGameOn) {
  // A folder cannot be created beneath a regular file, whatever the user's rights, so this failure
  // also occurs when the tests run as root.
  std::ofstream(dir.path / "blocker") << "a file, not a folder";
  // Must exist before Prepare runs, or the warning would be logged before anything captures it.
  Engine::LogCapture log;
  PaymentSetup setup;
  std::string error;
  // Prepare succeeds here, unlike with a bad settings file, so its result alone does not tell
  // whether the sandbox runs.
  EXPECT_TRUE(setup.Prepare("", (dir.path / "blocker" / "data").string(), error)) << error;
  EXPECT_FALSE(setup.sandboxRunning());
  EXPECT_TRUE(setup.settings().payCenterUrl.empty());
  EXPECT_FALSE(setup.settings().isTestMode);
  EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Warning, "the built-in payment sandbox cannot start")) << log.Joined();
}

}  // namespace
