// The game keeps the art and sounds it makes by code in its data folder: the second start
// paints nothing and shows the very same screen, every picture of the game has a name and size
// of its own (or it could come back as another), and a cache another build wrote is not used.

#include <gtest/gtest.h>

#include <regex>

#include "app/GameApp.h"
#include "app/GameRun.h"
#include "engine/AssetCache.h"
#include "engine/FixedStep.h"
#include "engine/SceneManager.h"
#include "engine/render/Texture.h"
#include "scenes/Scenes.h"

using namespace KorvaneTest;

namespace {

class MadeAssetsTest : public GameRunTest {
 protected:
  // What the run said it painted and read back, from its log.
  std::pair<int, int> PaintedAndRead() {
    std::smatch m;
    std::string log = ReadFile(dir / "data" / "korvane-cubes.log");
    static const std::regex line(R"(Assets: (\d+) pictures painted and (\d+) read)");
    std::string last;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
      last = it->str();
    if (last.empty() || !std::regex_search(last, m, line)) return {-1, -1};
    return {std::stoi(m[1]), std::stoi(m[2])};
  }
};

TEST_P(MadeAssetsTest, TheSecondStartPaintsNothingAndShowsTheSameScreen) {
  const std::string script = "wait 0.5\nscreenshot first.png\nquit\n";
  std::string err;
  ASSERT_EQ(RunScript(script, &err), 0) << err;
  auto [painted, read] = PaintedAndRead();
  EXPECT_GT(painted, 5) << "the home screen's art was painted";
  ASSERT_TRUE(fs::exists(dir / "data" / "made-assets.cache"));
  fs::rename(dir / "shots" / "first.png", dir / "first.png");

  ASSERT_EQ(RunScript("wait 0.5\nscreenshot first.png\nquit\n", &err), 0) << err;
  auto [paintedAgain, readAgain] = PaintedAndRead();
  EXPECT_EQ(paintedAgain, 0);
  EXPECT_GE(readAgain, painted);
  EXPECT_EQ(ReadFile(dir / "first.png"), ReadFile(dir / "shots" / "first.png")) << "the same pixels";
}

TEST_P(MadeAssetsTest, ACacheOfAnotherBuildIsPaintedOver) {
  // A cache whose entries a build of other art would have made: never shown.
  {
    Engine::AssetCache other;
    other.Claim("texture/cube_star/128x128");
    other.Open(dir / "data" / "made-assets.cache", "another-build");
    other.Add("texture/cube_star/128x128", std::vector<uint32_t>(128 * 128, 0xFF0000FFu));
  }
  std::string err;
  ASSERT_EQ(RunScript("wait 0.5\nscreenshot home.png\nquit\n", &err), 0) << err;
  EXPECT_GT(PaintedAndRead().first, 5);
  EXPECT_EQ(PaintedAndRead().second, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, MadeAssetsTest, ::testing::Values(RunMode::Headless), ModeName);

TEST(MadeAssets, EveryPictureAndSoundOfTheGameHasAKeyOfItsOwn) {
  Engine::TestWorld w;
  Korvane::App::SceneSetup setup;
  Korvane::App::RegisterScenes(w, setup);
  for (const char* scene : {"Splash", "Game"}) {
    ASSERT_TRUE(Engine::SceneManager::LoadScene(scene));
    w.Frames(2);
  }
  EXPECT_EQ(Engine::AssetCache::Shared().ClaimedTwice(), std::vector<std::string>{});
}

TEST(MadeAssets, TheBuildIsNamed) {
  std::string id = Korvane::App::GameSession::BuildId();
  EXPECT_GE(id.size(), 16u) << "a build id names what the cache holds";
  EXPECT_EQ(id, Korvane::App::GameSession::BuildId());
}

}  // namespace
