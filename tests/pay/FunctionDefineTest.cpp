/*
 * Tests the component that holds the payment settings, the player's id and the charge callbacks.
 * Scenes are built through MakeDefine, and files live in a temporary folder that goes away with
 * its test. The settings tests follow a file from the search for it, through reading and checking,
 * to the component's fields, and watch that a bad file changes nothing and that no secret shows up
 * in messages. The rest covers the stored id, the server clock and the subscriptions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"
#include "net/ServerTimeTool.h"
#include "pay/FunctionDefine.h"

namespace {

namespace fs = std::filesystem;
using NetWorkPayC::FunctionDefine;

class TempDir {
 public:
  TempDir() {
    // The process id keeps parallel test runs apart, the counter several folders within one run.
    path = fs::temp_directory_path() / ("korvane-pay-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(path);
  }
  ~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path Write(const std::string& name, const std::string& text) const {
    fs::path p = path / name;
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  fs::path path;
  static inline int counter = 0;
};

// The component belongs to the world, so the reference is good only as long as the world lives.
// settingsPath has to be set before the build scope closes, because callers find the settings
// already loaded when this returns.
FunctionDefine& MakeDefine(Engine::World& world, const std::string& settingsPath = "") {
  Engine::World::BuildScope scope(world);
  auto& fd = world.CreateGameObject("PayFramework").AddComponent<FunctionDefine>();
  fd.settingsPath = settingsPath;
  return fd;
}

TEST(FunctionDefine, UserIdIsDrawnOnceAndSurvivesARestart) {
  TempDir dir;
  int first = 0;
  {
    Engine::TestWorld world;
    // The preferences are opened before the component is built, since its id is drawn or read back
    // during the build. No Save is called, so the id has to be on disk once this world is gone.
    world.prefs().Open(dir.path / "prefs.json");
    auto& fd = MakeDefine(world);
    first = fd.userId;
    EXPECT_GE(first, 10000);
    // The range is half open: 10000 can be drawn, 50000 cannot.
    EXPECT_LT(first, 50000);
    EXPECT_EQ(world.prefs().GetInt(FunctionDefine::UserIdKey), first);
  }
  Engine::TestWorld again;
  again.prefs().Open(dir.path / "prefs.json");
  auto& fd = MakeDefine(again);
  EXPECT_EQ(fd.userId, first);
}

TEST(FunctionDefine, StartsTheServerClockAtTheDeviceTime) {
  Engine::TestWorld world;
  // The span is static, so a value left by an earlier test could otherwise pass the check.
  NetWork::ServerTimeTool::serverTimeSpanSeconds = 0;
  MakeDefine(world);
  double now = static_cast<double>(std::time(nullptr));
  EXPECT_NEAR(NetWork::ServerTimeTool::ServerTimeSpanSeconds(), now, 5.0);
}

const char* kSettings = R"({
  "payCenterUrl": "https://pay.example.test/",
  "payCenterAppKey": "app-key-1",
  "payCenterAppSecret": "app-secret-value",
  "isOpenMessageEncrypt": true,
  "messageEncryptKey": "0123456789abcdef",
  "authKey": "auth-secret-value",
  "buildCode": "105",
  "isPayCenter": true,
  "serverEmail": "help@example.test"
})";

TEST(FunctionDefine, SettingsComeFromTheFileAndNoSecretIsLogged) {
  TempDir dir;
  auto file = dir.Write("settings.json", kSettings);
  Engine::TestWorld world;
  // Set up before the component is built, so it hears what is logged while the file is loaded.
  Engine::LogCapture log;
  auto& fd = MakeDefine(world, file.string());
  // The slash at the end of the file's URL is dropped.
  EXPECT_EQ(fd.payCenterUrl, "https://pay.example.test");
  EXPECT_EQ(fd.payCenterAppKey, "app-key-1");
  EXPECT_EQ(fd.payCenterAppSecret, "app-secret-value");
  EXPECT_TRUE(fd.isOpenMessageEncrypt);
  EXPECT_EQ(fd.messageEncryptKey, "0123456789abcdef");
  EXPECT_EQ(fd.authKey, "auth-secret-value");
  EXPECT_EQ(fd.buildCode, "105");
  EXPECT_TRUE(fd.isPayCenter);
  EXPECT_EQ(fd.serverEmail, "help@example.test");
  for (const char* secret : {"app-secret-value", "auth-secret-value", "0123456789abcdef"})
    EXPECT_FALSE(log.Contains(secret)) << secret;
}

TEST(FunctionDefine, BadSettingsFilesChangeNothing) {
  TempDir dir;
  Engine::TestWorld world;
  auto& fd = MakeDefine(world);
  fd.authKey = "kept";
  // wrong-flag.json holds a good authKey beside a bad flag. The key must still read "kept"
  // afterwards, so a file is taken as a whole or not at all.
  const std::pair<const char*, const char*> bad[] = {
      {"wrong-type.json", R"({"authKey": 5})"},
      {"wrong-flag.json", R"({"authKey": "x", "isPayCenter": "yes"})"},
      {"not-json.json", R"({"authKey": )"},
      {"not-object.json", R"(["authKey"])"},
      {"number-beyond-double.json", R"({"authKey": "x", "buildCode": 1e400})"},
  };
  for (auto [name, text] : bad) {
    // A new capture for each file, so every bad file has to leave a log line of its own.
    Engine::LogCapture log;
    EXPECT_FALSE(fd.LoadSettings(dir.Write(name, text))) << name;
    EXPECT_EQ(fd.authKey, "kept") << name;
    EXPECT_FALSE(log.lines().empty()) << name;
  }
  EXPECT_FALSE(fd.LoadSettings(dir.path / "missing.json"));

  Engine::LogCapture log;
  // An unknown key brings a warning and does not spoil the file. Keys the file leaves out keep
  // their earlier values.
  EXPECT_TRUE(fd.LoadSettings(dir.Write("partial.json", R"({"buildCode": "7", "colour": "blue"})")));
  EXPECT_EQ(fd.buildCode, "7");
  EXPECT_EQ(fd.authKey, "kept");
  EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Warning, "unknown setting colour"));
}

TEST(FunctionDefine, ABadSettingsFileIsNamedWithItsKeyButNeverItsValues) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* text;
    const char* says;
  };
  const std::vector<Case> cases{
      {"text.json", R"({"authKey": 5})", "key 'authKey' must be a text"},
      {"flag.json", R"({"authKey": "sekrit-1", "isPayCenter": "yes"})", "key 'isPayCenter' must be true or false"},
      {"broken.json", "{\n  \"authKey\": \"sekrit-2\",\n  \"payCenterAppSecret\": sekrit-3\n}",
       "is not valid JSON (line 3, column 25)"},
      {"list.json", R"(["sekrit-4"])", "must hold one JSON object"},
      {"scheme.json", R"({"payCenterUrl": "ftp://sekrit-5.example"})", "key 'payCenterUrl' must be an http://"},
      {"short-key.json", R"({"isOpenMessageEncrypt": true, "messageEncryptKey": "sekrit-6"})",
       "key 'messageEncryptKey' must be 16, 24 or 32 characters"},
  };
  for (const auto& c : cases) {
    auto file = dir.Write(c.name, c.text);
    NetWorkPayC::DeploymentSettings s;
    s.authKey = "kept";
    std::string error;
    EXPECT_FALSE(FunctionDefine::ReadSettingsFile(file, s, error)) << c.name;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find("sekrit"), std::string::npos) << "no value in the message: " << error;
    // The caller's settings are left as they were when reading fails.
    EXPECT_EQ(s.authKey, "kept") << c.name;
  }
  NetWorkPayC::DeploymentSettings s;
  std::string error;
  EXPECT_FALSE(FunctionDefine::ReadSettingsFile(dir.path / "missing.json", s, error));
  EXPECT_NE(error.find("missing.json cannot be read"), std::string::npos) << error;
}

TEST(FunctionDefine, SettingsCarryTheTestModeToTheScene) {
  Engine::TestWorld world;
  auto& fd = MakeDefine(world);
  NetWorkPayC::DeploymentSettings s;
  s.payCenterUrl = "http://127.0.0.1:9";
  s.isPayCenter = true;
  s.isTestMode = true;
  // Applies settings straight from a struct, without a file, and reads them back both from the
  // fields and through CurrentSettings.
  fd.ApplySettings(s);
  EXPECT_TRUE(fd.isTestMode);
  EXPECT_TRUE(fd.isPayCenter);
  EXPECT_EQ(fd.CurrentSettings().payCenterUrl, "http://127.0.0.1:9");
  EXPECT_TRUE(fd.CurrentSettings().isTestMode);
}

TEST(FunctionDefine, SettingsFileIsFoundOnTheCommandLineOrInTheConfigFolder) {
  TempDir dir;
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  std::string saved = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
  EXPECT_FALSE(FunctionDefine::FindSettingsFile(""));
  auto file = dir.Write("korvane-cubes/settings.json", "{}");
  EXPECT_EQ(FunctionDefine::FindSettingsFile(""), file);
  // A path from the command line wins over the file in the config folder and is returned even
  // though nothing exists there.
  EXPECT_EQ(FunctionDefine::FindSettingsFile("/elsewhere/s.json"), fs::path("/elsewhere/s.json"));
  // The environment belongs to the whole process, so it is restored for later tests. A variable
  // that was not set is removed again, since an empty one is not the same.
  if (oldXdg) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(FunctionDefine, ChargeListsReceiveTheCommodity) {
  Engine::TestWorld world;
  auto& fd = MakeDefine(world);
  NetWork::ChargeMallResponse::Commodity pack;
  pack.id = 5;
  pack.posision = 1200;
  int succeeded = 0, failed = 0;
  {
    // The subscriptions last as long as s and f. The calls after this block reach nobody, so the
    // sums stay at 1200 and 5 instead of doubling.
    auto s = fd.chargeSuccessCallBackParams1.Subscribe([&](const auto& c) { succeeded += c.posision; });
    auto f = fd.chargeFailCallBackParams1.Subscribe([&](const auto& c) { failed += c.id; });
    fd.OnChargeSucc(pack);
    Engine::LogCapture log;
    fd.OnChargeFailed(pack);
    EXPECT_TRUE(log.Contains("OnChargeFailed commondity id = 5"));
  }
  fd.OnChargeSucc(pack);
  fd.OnChargeFailed(pack, 3, "declined", true);
  EXPECT_EQ(succeeded, 1200);
  EXPECT_EQ(failed, 5);
}

}  // namespace
