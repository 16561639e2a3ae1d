#include <gtest/gtest.h>

#include "engine/FixedStep.h"

using namespace Engine;

namespace {
struct Recorder : Component {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void Awake() override { log->push_back(tag + ".Awake"); }
  void Start() override { log->push_back(tag + ".Start"); }
  void Update() override { log->push_back(tag + ".Update"); }
  void OnDestroy() override { log->push_back(tag + ".OnDestroy"); }
};
}  // namespace

TEST(ObjectTest, LifecycleOrderAcrossFirstFrames) {
  TestWorld w;
  std::vector<std::string> log;
  auto& go = w.CreateGameObject("a");
  {
    World::BuildScope scope(w);
    auto& r = go.AddComponent<Recorder>();
    r.log = &log;  // set after AddComponent, visible to Awake because of the build scope
    r.tag = "a";
  }
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake"}));
  w.Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.Start", "a.Update", "a.Update"}));
}

TEST(ObjectTest, RefReadsNoneAfterDestroyAtEndOfFrame) {
  TestWorld w;
  auto& go = w.CreateGameObject("doomed");
  Ref<GameObject> ref(go);
  Ref<Transform> tref(go.transform());
  w.Destroy(go);
  EXPECT_TRUE(ref);  // still there until the frame ends
  w.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(tref);
  EXPECT_EQ(w.objectCount(), 0u);
}

TEST(ObjectTest, DestroyImmediateTakesChildrenAndRunsOnDestroyOnce) {
  TestWorld w;
  std::vector<std::string> log;
  auto& parent = w.CreateGameObject("p");
  auto& child = w.CreateGameObject("c", &parent.transform());
  Ref<Recorder> childRef;
  {
    World::BuildScope scope(w);
    auto& rp = parent.AddComponent<Recorder>();
    rp.log = &log;
    rp.tag = "p";
    auto& rc = child.AddComponent<Recorder>();
    rc.log = &log;
    rc.tag = "c";
    childRef = Ref<Recorder>(rc);
  }
  log.clear();
  w.DestroyImmediate(parent);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(log, (std::vector<std::string>{"p.OnDestroy", "c.OnDestroy"}));
  w.DestroyImmediate(parent);  // twice is harmless
  w.Frames(1);
  EXPECT_EQ(log.size(), 2u);
}

TEST(ObjectTest, TransformWorldPositionAndFindByPath) {
  TestWorld w;
  auto& root = w.CreateGameObject("root");
  root.transform().localPosition = {10, 0, 0};
  root.transform().localScale = {2, 2, 2};
  root.transform().localRotation = Quaternion::Euler(0, 0, 90);
  auto& guide = w.CreateGameObject("guide", &root.transform());
  auto& bottom = w.CreateGameObject("BottomPoint", &guide.transform());
  bottom.transform().localPosition = {1, 0, 0};
  Vector3 p = bottom.transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_EQ(root.transform().Find("guide/BottomPoint"), &bottom.transform());
  EXPECT_EQ(root.transform().Find("guide/Missing"), nullptr);
  bottom.transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(bottom.transform().position().x, 0, 1e-4);
  EXPECT_NEAR(bottom.transform().InverseTransformPoint(bottom.transform().position()).magnitude(), 0, 1e-4);
}
