/*
 * Checks that the first object to wake becomes its type's Instance and that later ones remove
 * themselves. The tests create objects in a TestWorld, run a frame so that pending destruction
 * happens, then compare Instance, the awake counters and name lookups. They also cover scene
 * changes, inactive objects and a new object taking the place of a destroyed one.
 */
#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/SceneManager.h"
#include "ui/InstanceMonoBase.h"

using namespace Engine;
using Korvane::Utils::InstanceMonoBase;

namespace {

struct PaySettings : InstanceMonoBase<PaySettings> {
  int awakes = 0;
  // Counts over all objects of the type, including destroyed ones that can no longer be asked. It
  // outlives a test, so SetUp clears it.
  inline static int totalAwakes = 0;
  // Runs for the object that becomes the Instance; a duplicate's awakes stays 0.
  void _Awake() override {
    ++awakes;
    ++totalAwakes;
  }
};

// Another derived class keeps an Instance of its own.
struct Spinner : InstanceMonoBase<Spinner> {};

class InstanceMonoBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { PaySettings::totalAwakes = 0; }
  TestWorld w;
};

TEST_F(InstanceMonoBaseTest, SecondObjectDestroysItselfAndTheFirstStays) {
  auto& first = w.CreateGameObject("FunctionDefine").AddComponent<PaySettings>();
  EXPECT_EQ(PaySettings::Instance.get(), &first);
  EXPECT_EQ(first.awakes, 1);
  EXPECT_TRUE(first.gameObject().dontDestroyOnLoad);

  auto& dupObj = w.CreateGameObject("FunctionDefine (2)");
  // The child shows whether the whole object is destroyed or just the extra component.
  w.CreateGameObject("child", &dupObj.transform());
  auto& dup = dupObj.AddComponent<PaySettings>();
  // The Ref turns false when its object is destroyed, whereas the plain reference dup must not be
  // used after the frame below.
  Ref<GameObject> dupRef(dupObj);
  EXPECT_EQ(dup.awakes, 0);
  EXPECT_EQ(PaySettings::Instance.get(), &first);
  w.Frames(1);
  EXPECT_FALSE(dupRef);  // the whole object went
  EXPECT_EQ(w.Find("child"), nullptr);
  EXPECT_EQ(PaySettings::Instance.get(), &first);
  EXPECT_EQ(PaySettings::totalAwakes, 1);
  EXPECT_EQ(Spinner::Instance, nullptr);
}

TEST_F(InstanceMonoBaseTest, DuplicatesInOneSceneBuild) {
  w.scenes().Register("Game", [](World& world) {
    world.CreateGameObject("a").AddComponent<PaySettings>();
    world.CreateGameObject("b").AddComponent<PaySettings>();
  });
  ASSERT_TRUE(w.scenes().Load("Game"));
  w.Frames(1);
  ASSERT_TRUE(PaySettings::Instance);
  // "a" was created first, so it keeps the place and "b" goes.
  EXPECT_EQ(PaySettings::Instance->gameObject().name, "a");
  EXPECT_EQ(w.Find("b"), nullptr);
  EXPECT_EQ(PaySettings::totalAwakes, 1);
}

TEST_F(InstanceMonoBaseTest, InstanceUnderARootSurvivesASceneChange) {
  w.scenes().Register("Game", [](World& world) { world.CreateGameObject("gameRoot"); });
  auto& root = w.CreateGameObject("Canvas");
  auto& holder = w.CreateGameObject("WaittingUI", &root.transform());
  holder.AddComponent<PaySettings>();
  ASSERT_TRUE(w.scenes().Load("Game"));
  EXPECT_TRUE(PaySettings::Instance);
  // The instance sits on a child, so finding the full path shows that its root was kept through
  // the load as well.
  EXPECT_NE(w.Find("Canvas/WaittingUI"), nullptr);
}

TEST_F(InstanceMonoBaseTest, InstanceReadsNoneOnceDestroyed) {
  auto& obj = w.CreateGameObject("FunctionDefine");
  obj.AddComponent<PaySettings>();
  ASSERT_TRUE(PaySettings::Instance);
  w.Destroy(obj);
  w.Frames(1);
  EXPECT_FALSE(PaySettings::Instance);
  EXPECT_EQ(PaySettings::Instance.get(), nullptr);
  // With the old one gone, a new object takes the place instead of destroying itself.
  auto& again = w.CreateGameObject("FunctionDefine").AddComponent<PaySettings>();
  // Gives the new object a frame in which it would vanish if it were still taken for a duplicate.
  w.Frames(1);
  EXPECT_EQ(PaySettings::Instance.get(), &again);
  EXPECT_EQ(again.awakes, 1);
}

TEST_F(InstanceMonoBaseTest, InactiveObjectWaitsUntilItWakes) {
  auto& obj = w.CreateGameObject("sleeping");
  // Switched off before the component is added, so waking waits for SetActive(true), which then
  // wakes it at once without a frame.
  obj.SetActive(false);
  auto& s = obj.AddComponent<PaySettings>();
  EXPECT_FALSE(PaySettings::Instance);
  obj.SetActive(true);
  EXPECT_EQ(PaySettings::Instance.get(), &s);
  EXPECT_EQ(s.awakes, 1);
}

}  // namespace
