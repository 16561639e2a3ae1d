// The world's registries of components by type: what FindObjectsOfType finds must be what a
// walk over every live object finds, in the same order, however objects and components came and
// went since the registry was first asked for.

#include <gtest/gtest.h>

#include <random>

#include "engine/Camera.h"
#include "engine/FixedStep.h"
#include "engine/render/Light.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"

using namespace Engine;

namespace {

struct Sprite2 : SpriteRenderer {};  // a renderer of a type of its own still counts as one
struct Other : Component {};
struct AddsRendererOnAwake : Component {
  void Awake() override { gameObject().AddComponent<SpriteRenderer>(); }
};

// Every live object in creation order, each component in its object's order: what the
// registries stand in for.
template <class T>
std::vector<T*> Walk(const std::vector<Ref<GameObject>>& made, bool includeInactive) {
  std::vector<T*> out;
  for (const auto& r : made) {
    GameObject* o = r.get();
    if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
    for (const auto& c : o->components())
      if (!c->destroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

TEST(WorldRegistryTest, ADestroyedRendererIsForgottenAtOnceAndAfterItsMemoryIsReused) {
  TestWorld w;
  auto& a = w.CreateGameObject("a");
  auto& ra = a.AddComponent<SpriteRenderer>();
  auto& b = w.CreateGameObject("b");
  b.AddComponent<SpriteRenderer>();
  ASSERT_EQ(w.FindObjectsOfType<SpriteRenderer>().size(), 2u);

  DestroyImmediate(ra);
  EXPECT_EQ(w.FindObjectsOfType<SpriteRenderer>(), std::vector<SpriteRenderer*>{b.GetComponent<SpriteRenderer>()});
  Destroy(b);
  EXPECT_EQ(w.FindObjectsOfType<SpriteRenderer>().size(), 1u) << "still there until the frame ends";
  w.Frames(1);
  EXPECT_TRUE(w.FindObjectsOfType<SpriteRenderer>().empty());
  EXPECT_EQ(w.FindObjectOfType<SpriteRenderer>(), nullptr);
  // Fresh renderers may sit where the old ones were; each is listed once, the old ones never.
  for (int i = 0; i < 20; ++i) w.CreateGameObject("n").AddComponent<SpriteRenderer>();
  auto found = w.FindObjectsOfType<SpriteRenderer>();
  EXPECT_EQ(found.size(), 20u);
  for (auto* sr : found) EXPECT_EQ(sr->gameObject().name, "n");
}

TEST(WorldRegistryTest, KeepsCreationOrderWhenAnOlderObjectGainsAComponent) {
  TestWorld w;
  auto& first = w.CreateGameObject("first");
  auto& second = w.CreateGameObject("second");
  auto& s2 = second.AddComponent<SpriteRenderer>();
  ASSERT_EQ(w.FindObjectsOfType<SpriteRenderer>().size(), 1u);  // the registry exists from here
  auto& s1 = first.AddComponent<Sprite2>();
  auto& s1b = first.AddComponent<SpriteRenderer>();
  EXPECT_EQ(w.FindObjectsOfType<SpriteRenderer>(), (std::vector<SpriteRenderer*>{&s1, &s1b, &s2}));
  EXPECT_EQ(w.FindObjectOfType<SpriteRenderer>(), &s1);
}

TEST(WorldRegistryTest, AComponentAddedWhileAnotherWakesIsFoundFromItsOwnAwake) {
  TestWorld w;
  EXPECT_TRUE(w.FindObjectsOfType<SpriteRenderer>().empty());
  auto& obj = w.CreateGameObject("obj");
  obj.AddComponent<AddsRendererOnAwake>();
  EXPECT_EQ(w.FindObjectOfType<SpriteRenderer>(), obj.GetComponent<SpriteRenderer>());
}

TEST(WorldRegistryTest, AReplacedTransformIsListedInItsPlace) {
  TestWorld w;
  auto& a = w.CreateGameObject("a");
  auto& b = w.CreateGameObject("b");
  ASSERT_EQ(w.FindObjectsOfType<Transform>().size(), 2u);
  EXPECT_TRUE(w.FindObjectsOfType<RectTransform>().empty());
  auto& rect = a.AddComponent<RectTransform>();
  EXPECT_EQ(w.FindObjectsOfType<Transform>(), (std::vector<Transform*>{&rect, &b.transform()}));
  EXPECT_EQ(w.FindObjectsOfType<RectTransform>(), std::vector<RectTransform*>{&rect});
}

TEST(WorldRegistryTest, TheMainCameraIsTheEnabledOneTaggedSo) {
  TestWorld w;
  auto& plain = w.CreateGameObject("plain").AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr);
  auto& tagged = w.CreateGameObject("main");
  tagged.tag = "MainCamera";
  auto& cam = tagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &cam);
  cam.enabled = false;
  EXPECT_EQ(Camera::main(), nullptr);
  cam.enabled = true;
  tagged.SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  tagged.SetActive(true);
  DestroyImmediate(tagged);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Camera>(), &plain);
}

// Objects and components coming and going at random, checked against a walk after every step,
// for registries made before any of it and for ones first asked for half way.
TEST(WorldRegistryTest, AgreesWithAWalkOverEveryObjectWhateverCameAndWent) {
  std::mt19937 rng(20261101);
  TestWorld w;
  std::vector<Ref<GameObject>> made;
  auto pick = [&]() -> GameObject* {
    if (made.empty()) return nullptr;
    return made[std::uniform_int_distribution<size_t>(0, made.size() - 1)(rng)].get();
  };
  w.FindObjectsOfType<SpriteRenderer>();  // made early
  for (int step = 0; step < 600; ++step) {
    int op = std::uniform_int_distribution<int>(0, 9)(rng);
    GameObject* o = pick();
    switch (op) {
      case 0:
      case 1: {
        GameObject* parent = (o && rng() % 2) ? o : nullptr;
        made.emplace_back(w.CreateGameObject("o", parent ? &parent->transform() : nullptr));
        break;
      }
      case 2:
        if (o) o->AddComponent<SpriteRenderer>();
        break;
      case 3:
        if (o) o->AddComponent<Light>();
        break;
      case 4:
        if (o) o->AddComponent<Other>();
        break;
      case 5:
        if (o)
          if (auto* sr = o->GetComponent<SpriteRenderer>()) DestroyImmediate(*sr);
        break;
      case 6:
        if (o) (rng() % 2 ? Destroy(*o) : DestroyImmediate(*o));
        break;
      case 7:
        if (o) o->SetActive(!o->activeSelf());
        break;
      case 8:
        if (o && !dynamic_cast<RectTransform*>(&o->transform())) o->AddComponent<RectTransform>();
        break;
      case 9:
        w.Frames(1);
        break;
    }
    ASSERT_EQ(w.FindObjectsOfType<SpriteRenderer>(), Walk<SpriteRenderer>(made, false)) << "step " << step;
    ASSERT_EQ(w.FindObjectsOfType<SpriteRenderer>(true), Walk<SpriteRenderer>(made, true)) << "step " << step;
    if (step >= 300) {  // first asked for now
      ASSERT_EQ(w.FindObjectsOfType<Light>(true), Walk<Light>(made, true)) << "step " << step;
      ASSERT_EQ(w.FindObjectsOfType<RectTransform>(), Walk<RectTransform>(made, false)) << "step " << step;
    }
  }
  EXPECT_GT(Walk<SpriteRenderer>(made, true).size(), 3u) << "the sequence left renderers to check";
}

}  // namespace
