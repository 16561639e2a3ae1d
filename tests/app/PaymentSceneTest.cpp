// The payment objects of the game scene: built with the sandbox's settings and reaching it over
// HTTP, the user id saved, the game manager listening to the charge callbacks, the waiting
// indicator drawn through the real renderer (the picture is kept as waiting-indicator.png in
// the build folder); and the game itself refusing a bad settings file.

#include <SDL.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/GameRun.h"
#include "app/PaymentSetup.h"
#include "engine/Application.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/sdl/PngFile.h"
#include "engine/sdl/SdlApp.h"
#include "game/managers/GameManager.h"
#include "net/HttpManager.h"
#include "net/LoopbackServer.h"
#include "pay/FunctionDefine.h"
#include "pay/LaunchPaypalRequest.h"
#include "pay/LaunchPaypalResponse.h"
#include "pay/PayCenterManager.h"
#include "pay/WaittingUI.h"
#include "scenes/PlayScene.h"
#include "scenes/Scenes.h"

namespace {

namespace fs = std::filesystem;
using NetWorkPayC::FunctionDefine;

// Pixels of a saved picture.
struct Picture {
  explicit Picture(const std::string& path) {
    SDL_Surface* raw = Engine::Sdl::LoadPng(path.c_str());
    if (!raw) return;
    s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
  }
  ~Picture() {
    if (s) SDL_FreeSurface(s);
  }
  // Mean brightness (0..255) of a box given in pixels from the top left.
  double Brightness(int x0, int y0, int w, int h) const {
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        sum += (p[0] + p[1] + p[2]) / 3.0;
      }
    return sum / (w * h);
  }
  // Pixels near white in a box: glyphs of white text.
  int White(int x0, int y0, int w, int h) const {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        n += p[0] > 215 && p[1] > 215 && p[2] > 215;
      }
    return n;
  }
  SDL_Surface* s = nullptr;
};

class PaymentSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("korvane-payscene-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "data");
    ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    std::string error;
    ASSERT_TRUE(payments.Prepare("", (base / "data").string(), error)) << error;

    Engine::Sdl::SdlAppConfig cfg;
    cfg.headless = true;
    cfg.audio = false;
    ASSERT_TRUE(app.Init(cfg, error)) << error;
    app.Attach(w);
    Engine::Resources::SetRoot(fs::path(KORVANE_SOURCE_DIR) / "resources");
    Engine::Application::SetPersistentDataPath((base / "data").string());
    Korvane::App::SceneSetup setup;
    setup.payments = std::make_shared<const NetWorkPayC::DeploymentSettings>(payments.settings());
    {
      Engine::World::BuildScope scope(w);
      Korvane::App::BuildPlayScene(w, setup);
    }
    w.Frames(2);
  }
  void TearDown() override {
    app.Detach();
    payments.Stop();
    Engine::Application::SetPersistentDataPath("");
    Engine::Resources::SetRoot({});
    ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(base);
  }

  fs::path base;
  Korvane::App::PaymentSetup payments;
  Engine::Sdl::SdlApp app;
  Engine::TestWorld w;
};

TEST_F(PaymentSceneTest, TheSceneCarriesThePaymentObjectsAndTheyReachTheSandbox) {
  auto fd = FunctionDefine::Instance;
  ASSERT_TRUE(fd);
  EXPECT_EQ(fd->payCenterUrl, payments.settings().payCenterUrl);
  EXPECT_TRUE(fd->isTestMode) << "the deposit panel reads this to say payments are in test mode";
  EXPECT_TRUE(fd->isPayCenter);
  EXPECT_GE(fd->userId, 10000);
  EXPECT_LT(fd->userId, 50000);
  EXPECT_EQ(w.prefs().GetInt(FunctionDefine::UserIdKey), fd->userId) << "saved";
  ASSERT_TRUE(NetWorkPayC::WaittingUI::Instance);
  ASSERT_TRUE(NetWork::HttpManager::Instance);
  ASSERT_TRUE(NetWorkPayC::PayCenterManager::Instance);
  EXPECT_EQ(NetWork::HttpManager::GSAPIURL, fd->payCenterUrl + "/api");
  EXPECT_EQ(NetWorkPayC::PayCenterManager::APIURL, fd->payCenterUrl + "/api/v1");

  // The game manager hears how a purchase ended.
  auto* game = Korvane::Managers::GameManager::InstanceIfAny();
  ASSERT_NE(game, nullptr);
  const int coins = game->GetCurrentCoins();
  NetWork::ChargeMallResponse::Commodity pack;
  pack.id = 1;
  pack.posision = 500;
  fd->OnChargeSucc(pack);
  EXPECT_EQ(game->GetCurrentCoins(), coins + 500);
  fd->OnChargeFailed(pack);
  EXPECT_EQ(game->GetCurrentCoins(), coins + 500);

  // A launch through the scene's own sender, answered by the sandbox over HTTP.
  std::vector<std::string> answers;
  auto launch = std::make_shared<NetWorkPayC::LaunchPaypalRequest>(
      [&answers](const std::string& text) { answers.push_back(text); });
  launch->AddParam("app_order_id", "scene-order-1");
  launch->AddParam("amount", 5.0);
  launch->AddParam("callback_url", "http://");
  launch->AddParam("currency", "USD");
  launch->SetWaitName("DepositInfoUI");
  launch->Post();
  ASSERT_TRUE(KorvaneTest::Pump(w, [&] { return !answers.empty(); }));
  auto answer = NetWorkPayC::PayCenterResponse::ToObject<NetWorkPayC::LaunchPaypalResponse>(answers[0]);
  EXPECT_FALSE(answer->IsFailed()) << answers[0];
  EXPECT_EQ(answer->data.step, "webview");
  EXPECT_FALSE(NetWorkPayC::WaittingUI::Instance->HasOpenedUI()) << "the indicator went with the answer";
}

TEST_F(PaymentSceneTest, TheWaitingIndicatorIsDrawnOverTheScreen) {
  auto shot = [&](const std::string& name) {
    w.Frames(2);
    std::string path = (base / name).string();
    EXPECT_TRUE(app.SaveScreenshot(path));
    return path;
  };
  const std::string plain = shot("plain.png");
  auto ui = NetWorkPayC::WaittingUI::Instance;
  ASSERT_TRUE(ui);
  ui->Show("PayC_DepositInfoUI", nullptr, "");
  const std::string quiet = shot("quiet.png");
  ui->Show("PayC_DepositInfoUI", nullptr, "Connecting to the shop");
  const std::string waiting = shot("waiting.png");
  std::error_code ec;
  fs::copy_file(waiting, fs::path(KORVANE_BINARY_DIR) / "waiting-indicator.png", fs::copy_options::overwrite_existing,
                ec);

  Picture a(plain), b(quiet), c(waiting);
  ASSERT_TRUE(a.s && b.s && c.s);
  const int wdt = c.s->w, hgt = c.s->h;
  // The backdrop dims the screen around the panel.
  EXPECT_LT(c.Brightness(10, 10, wdt / 4, hgt / 6), a.Brightness(10, 10, wdt / 4, hgt / 6) - 10);
  // The line of text below the spinner is drawn: white glyphs that the empty indicator lacks.
  const int tx = wdt / 2 - wdt / 4, ty = hgt / 2 - hgt / 40, tw = wdt / 2, th = hgt / 20;
  EXPECT_GT(c.White(tx, ty, tw, th), b.White(tx, ty, tw, th) + 40);
  ui->Hide("PayC_DepositInfoUI");
  Picture d(shot("after.png"));
  EXPECT_NEAR(d.Brightness(10, 10, wdt / 4, hgt / 6), a.Brightness(10, 10, wdt / 4, hgt / 6), 3) << "hidden again";
}

// The game itself: a bad settings file ends it at start with exit status 2 and a message that
// names the file and the key, never a value.
class SettingsExitTest : public KorvaneTest::GameRunTest {};
INSTANTIATE_TEST_SUITE_P(Headless, SettingsExitTest, ::testing::Values(KorvaneTest::RunMode::Headless),
                         KorvaneTest::ModeName);

TEST_P(SettingsExitTest, ABadSettingsFileStopsTheGameAtStart) {
  struct Case {
    const char* file;
    const char* text;  // nullptr: the file is not there
    const char* says;
  };
  const std::vector<Case> cases{
      {"type.json", R"({"payCenterAppSecret": 17})", "key 'payCenterAppSecret' must be a text"},
      {"json.json", R"({"authKey": "sekrit-value" "isPayCenter": true})", "is not valid JSON (line 1"},
      {"missing.json", nullptr, "cannot be read"},
  };
  for (const auto& c : cases) {
    fs::path file = dir / c.file;
    if (c.text) std::ofstream(file) << c.text;
    std::string err;
    int rc = RunScript("wait 1\nquit\n", &err, "--settings " + file.string());
    EXPECT_EQ(rc, 2) << c.file << ": " << Tail(err);
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(err.find("sekrit"), std::string::npos) << err;
  }
}

TEST_P(SettingsExitTest, WithoutSettingsTheGameServesItsOwnSandbox) {
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  std::string err;
  int rc = RunScript("wait 4\nexpect-log Payments: test mode, the built-in payment sandbox serves at http://127.0.0.1:\n"
                     "quit\n",
                     &err);
  ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(rc, 0) << Tail(err);
  auto prefs = nlohmann::json::parse(KorvaneTest::ReadFile(dir / "data" / "prefs.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  EXPECT_GE(prefs.value("Grimwharf_UserId", 0), 10000) << "the user id is made and saved";
  EXPECT_TRUE(fs::exists(dir / "data" / "payment-sandbox.db"));
}

}  // namespace
