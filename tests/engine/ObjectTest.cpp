/*
 * Checks the object model: the order of component callbacks, destruction and the references that
 * notice it, transforms and hierarchy, lookups and application events. Small components record or
 * count their callbacks, and the tests step the world frame by frame to see when each one arrives.
 * Awake comes with activation, while Start and Update wait for a frame. Objects are owned by the
 * world, so the tests hold plain references to them and use Ref where an object may disappear.
 */
#include <gtest/gtest.h>

#include "engine/FixedStep.h"

using namespace Engine;

namespace {
// Writes "tag.Callback" lines to a log shared between components, which makes the order across
// objects visible. The callbacks use the log pointer unchecked, so it must be set before Awake
// runs; hence the build scopes below.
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
  std::vector<std::string> log;  // outlives the world, whose teardown runs OnDestroy
  TestWorld w;
  auto& go = w.CreateGameObject("a");
  {
    World::BuildScope scope(w);
    auto& r = go.AddComponent<Recorder>();
    r.log = &log;  // set after AddComponent, visible to Awake because of the build scope
    r.tag = "a";
  }
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake"}));
  // The first frame runs Start and then Update, the second runs Update alone.
  w.Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.Start", "a.Update", "a.Update"}));
}

TEST(ObjectTest, RefReadsNoneAfterDestroyAtEndOfFrame) {
  TestWorld w;
  auto& go = w.CreateGameObject("doomed");
  Ref<GameObject> ref(go);
  // The transform goes together with its object, so a reference to it must turn empty as well.
  Ref<Transform> tref(go.transform());
  w.Destroy(go);
  EXPECT_TRUE(ref);  // still there until the frame ends
  w.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(tref);
  EXPECT_EQ(w.objectCount(), 0u);
}

TEST(ObjectTest, DestroyImmediateTakesChildrenAndRunsOnDestroyOnce) {
  std::vector<std::string> log;  // outlives the world, whose teardown runs OnDestroy
  TestWorld w;
  auto& parent = w.CreateGameObject("p");
  auto& child = w.CreateGameObject("c", &parent.transform());
  Ref<Recorder> childRef;
  {
    // One scope covers both objects, so neither wakes before its log is set.
    World::BuildScope scope(w);
    auto& rp = parent.AddComponent<Recorder>();
    rp.log = &log;
    rp.tag = "p";
    auto& rc = child.AddComponent<Recorder>();
    rc.log = &log;
    rc.tag = "c";
    childRef = Ref<Recorder>(rc);
  }
  // Drops the two Awake lines, leaving just the destruction to compare.
  log.clear();
  // No frame is needed: the references and the log are checked directly after the call. The
  // parent's OnDestroy comes before the child's.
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
  // From the inside out: (1, 0, 0) scaled by 2 is (2, 0, 0), the quarter turn about z makes it (0,
  // 2, 0), and the root's position moves it to (10, 2, 0). The guide in between adds nothing.
  Vector3 p = bottom.transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_EQ(root.transform().Find("guide/BottomPoint"), &bottom.transform());
  EXPECT_EQ(root.transform().Find("guide/Missing"), nullptr);
  // Takes a world position, so the parents' scale, rotation and offset have to be undone to find
  // the local one.
  bottom.transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(bottom.transform().position().x, 0, 1e-4);
  EXPECT_NEAR(bottom.transform().InverseTransformPoint(bottom.transform().position()).magnitude(), 0, 1e-4);
}

namespace {
// Counts callbacks where their order doesn't matter. Pauses and focus losses count one direction
// only: resuming or regaining focus adds nothing.
struct Counter : Component {
  int awakes = 0, starts = 0, updates = 0, pauses = 0, focusLosses = 0;
  void Awake() override { ++awakes; }
  void Start() override { ++starts; }
  void Update() override { ++updates; }
  void OnApplicationPause(bool paused) override { pauses += paused ? 1 : 0; }
  void OnApplicationFocus(bool focused) override { focusLosses += focused ? 0 : 1; }
};
// A transform type of its own, used to see what happens when one is added to an object that
// already has a plain transform.
struct Marker : Transform {};
}  // namespace

TEST(ObjectTest, InactiveObjectWakesWhenActivatedAndDisabledComponentStartsLater) {
  TestWorld w;
  auto& parent = w.CreateGameObject("parent");
  parent.SetActive(false);
  auto& child = w.CreateGameObject("child", &parent.transform());
  auto& c = child.AddComponent<Counter>();
  // The child's own flag stays on; it is inactive because its parent is.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  w.Frames(1);
  EXPECT_EQ(c.awakes, 0);
  // Awake runs inside SetActive, without waiting for a frame.
  parent.SetActive(true);
  EXPECT_EQ(c.awakes, 1);
  // Disabling holds back Start and Update but not Awake, which has already run. Two frames pass
  // without either.
  c.enabled = false;
  w.Frames(2);
  EXPECT_EQ(c.starts, 0);
  EXPECT_EQ(c.updates, 0);
  c.enabled = true;
  w.Frames(1);
  EXPECT_EQ(c.starts, 1);
  EXPECT_EQ(c.updates, 1);
  parent.SetActive(false);
  parent.SetActive(true);
  EXPECT_EQ(c.awakes, 1);  // Awake never runs twice
}

TEST(ObjectTest, SiblingOrderAndReparenting) {
  TestWorld w;
  auto& row = w.CreateGameObject("row");
  auto& a = w.CreateGameObject("a", &row.transform());
  auto& b = w.CreateGameObject("b", &row.transform());
  auto& c = w.CreateGameObject("c", &row.transform());
  EXPECT_EQ(c.transform().GetSiblingIndex(), 2);
  c.transform().SetAsFirstSibling();
  EXPECT_EQ(row.transform().GetChild(0), &c.transform());
  EXPECT_EQ(row.transform().GetChild(1), &a.transform());
  // The order was c, a, b, so moving b to index 0 gives b, c, a.
  b.transform().SetSiblingIndex(0);
  EXPECT_EQ(row.transform().GetChild(0), &b.transform());

  // Keeping the world position while moving under a shifted parent.
  auto& other = w.CreateGameObject("other");
  other.transform().localPosition = {5, 5, 0};
  a.transform().localPosition = {1, 0, 0};
  // Reparenting keeps the world x of 1, so the local x becomes 1 - 5 = -4 under the shifted
  // parent.
  a.transform().SetParent(&other.transform());
  EXPECT_EQ(row.transform().childCount(), 2);
  EXPECT_NEAR(a.transform().position().x, 1, 1e-5);
  EXPECT_NEAR(a.transform().localPosition.x, -4, 1e-5);
  // No cycles.
  other.transform().SetParent(&a.transform());
  EXPECT_EQ(other.transform().parent(), nullptr);
  EXPECT_EQ(w.Find("other/a"), &a);
  EXPECT_EQ(w.Find("row/a"), nullptr);
}

TEST(ObjectTest, LookupsSkipInactiveUnlessAsked) {
  TestWorld w;
  auto& root = w.CreateGameObject("root");
  auto& hidden = w.CreateGameObject("hidden", &root.transform());
  hidden.AddComponent<Counter>();
  hidden.SetActive(false);
  // The root itself is active; the search must skip the hidden child and its component.
  EXPECT_EQ(root.GetComponentInChildren<Counter>(), nullptr);
  EXPECT_NE(root.GetComponentInChildren<Counter>(true), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Counter>(), nullptr);
  EXPECT_EQ(w.FindObjectsOfType<Counter>(true).size(), 1u);
  EXPECT_EQ(w.Find("hidden"), nullptr);
  EXPECT_EQ(w.FindIncludingInactive("hidden"), &hidden);
  EXPECT_EQ(hidden.Path(), "root/hidden");
}

TEST(ObjectTest, ReplacingTheTransformKeepsHierarchyAndValues) {
  TestWorld w;
  auto& parent = w.CreateGameObject("parent");
  auto& obj = w.CreateGameObject("obj", &parent.transform());
  auto& kid = w.CreateGameObject("kid", &obj.transform());
  obj.transform().localPosition = {3, 4, 0};
  Ref<Transform> old(obj.transform());
  // An object has one transform, so adding a type derived from it replaces the old one. Position,
  // parent, children and sibling place carry over, while references to the old transform turn
  // empty.
  auto& marker = obj.AddComponent<Marker>();
  EXPECT_FALSE(old);
  EXPECT_EQ(&obj.transform(), &marker);
  EXPECT_EQ(marker.localPosition, Vector3(3, 4, 0));
  EXPECT_EQ(kid.transform().parent(), &marker);
  EXPECT_EQ(parent.transform().GetChild(0), &marker);
  w.Frames(1);
  EXPECT_EQ(kid.transform().position(), Vector3(3, 4, 0));
}

TEST(ObjectTest, ApplicationEventsReachAwakeComponents) {
  TestWorld w;
  // Outside a build scope and on an active object, the component is awake at once and so receives
  // the events without a frame having run.
  auto& c = w.CreateGameObject("a").AddComponent<Counter>();
  w.SendApplicationPause(true);
  w.SendApplicationFocus(false);
  EXPECT_EQ(c.pauses, 1);
  EXPECT_EQ(c.focusLosses, 1);
}

TEST(ObjectTest, EulerRoundTripAndRotationOfPoints) {
  struct Case {
    Vector3 euler;
  };
  for (Case k : {Case{{0, 0, 90}}, Case{{30, 45, 60}}, Case{{0, 180, 0}}, Case{{10, 350, 200}}}) {
    Quaternion q = Quaternion::Euler(k.euler);
    // Different Euler triples can describe the same rotation, so the test compares the angle
    // between the two rotations and not the numbers.
    Quaternion back = Quaternion::Euler(q.eulerAngles());
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << k.euler.x << "," << k.euler.y << "," << k.euler.z;
  }
  // A positive quarter turn about z takes +x to +y.
  Vector3 r = Quaternion::Euler(0, 0, 90) * Vector3(1, 0, 0);
  EXPECT_NEAR(r.x, 0, 1e-5);
  EXPECT_NEAR(r.y, 1, 1e-5);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90, 1e-3);
}
