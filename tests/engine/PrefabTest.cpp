/*
 * Checks that a prefab runs its builder afresh for an instance, under a parent or in the current
 * world, and that an empty prefab yields null. ProbePrefab supplies the shared builder, and Probe
 * records in Awake what the builder had set by then. A TestWorld has to be alive first, because
 * Instantiate is given no world.
 */
#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/Prefab.h"

using namespace Engine;

namespace {

// Records what its fields held when Awake ran.
class Probe : public Component {
 public:
  int value = 0;
  // Starting at -1 tells the failures apart: -1 means Awake never ran, 0 means it ran before the
  // builder set value.
  int seenInAwake = -1;
  void Awake() override { seenInAwake = value; }
};

Prefab ProbePrefab(int value) {
  // Captured by copy, since the builder runs after this function has returned.
  return Prefab("Probe", [value](GameObject& root) {
    root.AddComponent<Probe>().value = value;
    auto& child = root.world().CreateGameObject("child", &root.transform());
    child.transform().localPosition = {1, 2, 0};
  });
}

}  // namespace

TEST(PrefabTest, EmptyPrefabIsNoneAndMakesNothing) {
  TestWorld world;
  Prefab none;
  EXPECT_FALSE(none);
  size_t before = world.objectCount();
  EXPECT_EQ(none.Instantiate(), nullptr);
  EXPECT_EQ(world.objectCount(), before);
}

TEST(PrefabTest, RootIsNamedAfterPrefabAndAwakeSeesBuilderFields) {
  TestWorld world;
  Prefab prefab = ProbePrefab(7);
  EXPECT_TRUE(prefab);
  GameObject* obj = prefab.Instantiate();
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->name, "Probe");
  auto* probe = obj->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->seenInAwake, 7);
  ASSERT_NE(obj->transform().Find("child"), nullptr);
}

TEST(PrefabTest, InstanceUnderParentKeepsBuilderLocalValues) {
  TestWorld world;
  auto& parent = world.CreateGameObject("parent");
  parent.transform().localPosition = {10, 0, 0};
  GameObject* obj = ProbePrefab(1).Instantiate(&parent.transform());
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->transform().parent(), &parent.transform());
  // World x is 10 from the parent plus 1 from the child, with the root at 0.
  EXPECT_EQ(obj->transform().Find("child")->position(), Vector3(11, 2, 0));
}

TEST(PrefabTest, EachInstanceIsItsOwnTree) {
  TestWorld world;
  Prefab prefab = ProbePrefab(3);
  GameObject* a = prefab.Instantiate();
  GameObject* b = Prefab(prefab).Instantiate();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  a->GetComponent<Probe>()->value = 9;
  EXPECT_EQ(b->GetComponent<Probe>()->value, 3);
}
