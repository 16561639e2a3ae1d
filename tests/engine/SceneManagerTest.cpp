/*
 * Checks loading scenes by name, with each scene built by a function registered on the world. The
 * fixture registers two scenes, and the second counts the Awake calls of its marker, which shows
 * how often it was built. Outside a frame a load takes effect before the call returns, while one
 * asked for from an Update waits for the end of that frame. In both cases the old roots go away
 * unless they are flagged to stay.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/SceneManager.h"

using namespace Engine;

namespace {

// Asks for the load from inside Update, on one chosen frame, and keeps the answer so the test can
// read it afterwards. The default of -1 matches no frame.
struct Loader : Component {
  std::string scene;
  int loadOnFrame = -1;
  bool answer = false;
  void Update() override {
    if (Time::frameCount() == loadOnFrame) answer = SceneManager::LoadScene(scene);
  }
};

struct Marker : Component {
  int* awakes = nullptr;
  void Awake() override {
    if (awakes) ++*awakes;
  }
};

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.scenes().Register("Splash", [](World& world) { world.CreateGameObject("splashRoot"); });
    w.scenes().Register("Game", [this](World& world) {
      auto& root = world.CreateGameObject("gameRoot");
      world.CreateGameObject("board", &root.transform());
      auto& m = root.AddComponent<Marker>();
      // AddComponent has already returned here, so the count works only if Awake is held back
      // until after this assignment. Run earlier, it would find a null pointer and count nothing.
      m.awakes = &gameAwakes;  // set inside the build: Awake must see it
    });
  }
  TestWorld w;
  int gameAwakes = 0;
};

TEST_F(SceneManagerTest, LoadDestroysRootsExceptDontDestroyOnLoadAndBuildsTheScene) {
  ASSERT_TRUE(w.scenes().Load("Splash"));
  auto& keeper = w.CreateGameObject("keeper");
  keeper.dontDestroyOnLoad = true;
  auto& keptChild = w.CreateGameObject("keptChild", &keeper.transform());
  auto& doomedParent = w.CreateGameObject("doomed");
  auto& doomedChild = w.CreateGameObject("doomedChild", &doomedParent.transform());
  doomedChild.dontDestroyOnLoad = true;  // only a root's flag counts
  // Refs turn false when their object is destroyed, so both the survivors and the destroyed can be
  // tested after the load.
  Ref<GameObject> splash(w.Find("splashRoot")), kept(keeper), child(keptChild), gone(doomedChild);
  ASSERT_TRUE(splash);

  EXPECT_TRUE(SceneManager::LoadScene("Game"));  // outside a frame: at once
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "Game");
  EXPECT_FALSE(splash);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(child);
  EXPECT_NE(w.Find("gameRoot/board"), nullptr);
  // Awake has run by the time the load returns, with no frame in between.
  EXPECT_EQ(gameAwakes, 1);
}

TEST_F(SceneManagerTest, LoadAskedForInsideAFrameHappensAtItsEnd) {
  ASSERT_TRUE(w.scenes().Load("Splash"));
  auto& loaderObj = w.CreateGameObject("loader");
  auto& loader = loaderObj.AddComponent<Loader>();
  loader.scene = "Game";
  loader.loadOnFrame = 2;
  // The loader must survive the load it asks for, because its answer is read after the frame.
  loaderObj.dontDestroyOnLoad = true;
  struct Watcher : Component {
    std::vector<std::string> seen;  // what the rest of the asking frame saw
    void Update() override {
      if (Time::frameCount() == 2) {
        seen.push_back(SceneManager::GetActiveSceneName());
        seen.push_back(world().Find("splashRoot") ? "splash there" : "splash gone");
      }
    }
  };
  auto& watcherObj = w.CreateGameObject("watcher");
  watcherObj.dontDestroyOnLoad = true;
  auto& watcher = watcherObj.AddComponent<Watcher>();

  // The load is asked for on the second of these frames and carried out before Frames returns. The
  // watcher still saw the old name and the old object during that frame.
  w.Frames(2);
  EXPECT_TRUE(loader.answer);
  EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Splash", "splash there"}));
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "Game");
  EXPECT_EQ(w.Find("splashRoot"), nullptr);
  EXPECT_NE(w.Find("gameRoot"), nullptr);
  EXPECT_EQ(gameAwakes, 1);
  w.Frames(2);
  EXPECT_EQ(gameAwakes, 1);  // loaded once
}

TEST_F(SceneManagerTest, UnregisteredSceneGivesFalseWithAnErrorLine) {
  ASSERT_TRUE(w.scenes().Load("Splash"));
  LogCapture log;
  // This name was not registered in SetUp, so the load is refused before the current scene is
  // touched.
  EXPECT_FALSE(SceneManager::LoadScene("Gmae"));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Gmae")) << log.Joined();
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "Splash");
  EXPECT_NE(w.Find("splashRoot"), nullptr);  // nothing was torn down
}

}  // namespace
