/*
 * Runs the DO helpers on a small scene and checks that each changes just its own property, passes
 * through the middle and arrives at its end. Further tests check the target that a helper tags its
 * tween with, which Tweens::Kill searches for, and what happens without a material. The last group
 * destroys objects while linked tweens still run: such a tween has to stop without writing again
 * or completing, and anything else in its sequence plays on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"

using namespace Engine;

namespace {
// Failures are reported at the lines in here, so callers that loop over cases name the case with
// SCOPED_TRACE.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectNear(Color a, Color b, float eps = 1e-3f) {
  EXPECT_NEAR(a.r, b.r, eps);
  EXPECT_NEAR(a.g, b.g, eps);
  EXPECT_NEAR(a.b, b.b, eps);
  EXPECT_NEAR(a.a, b.a, eps);
}

// A child under a moved, scaled and turned parent, with a sprite on it.
struct Scene {
  // The world must stay the first member: the references below are set in the order they are
  // declared and are made from it.
  TestWorld w;
  GameObject& parent = w.CreateGameObject("parent");
  GameObject& child = w.CreateGameObject("child", &parent.transform());
  Transform& t = child.transform();
  SpriteRenderer& sprite = child.AddComponent<SpriteRenderer>();
  MaterialPtr shared = std::make_shared<Material>();
  Scene() {
    // The child's world position is the parent's plus twice its local one: 10 + 2 * 1 = 12 for x
    // and 2 for y. The world-space cases start from there.
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().localScale = {2, 2, 2};
    t.localPosition = {1, 1, 0};
    shared->SetFloat("_EmissionIntensity", 1);
    sprite.material = shared;
  }
};

// A bare component with one float, so that a hand-made tween has something to write to that can be
// destroyed under it.
struct Holder : Component {
  float v = 0;
};
}  // namespace

TEST(TweenHelpersTest, EachHelperTweensItsPropertyToTheEnd) {
  struct Case {
    const char* name;
    std::function<TweenPtr(Scene&)> start;
    std::function<void(Scene&)> atHalf;
    std::function<void(Scene&)> atEnd;
  };
  // Each case starts a one-second tween and checks it at 0.5 s and at 1 s. The callbacks take the
  // scene as an argument because each case gets a new one.
  const Case cases[] = {
      {"move (world)",
       [](Scene& s) {
         // Halfway between (12, 2) and (14, 4) is (13, 3). At the end the local position is ((14 -
         // 10) / 2, 4 / 2) = (2, 2), so the world target went through the parent's offset and
         // scale.
         return DOMove(s.t, {14, 4, 0}, 1);
       },
       [](Scene& s) {
         ExpectNear(s.t.position(), {13, 3, 0});
       },
       [](Scene& s) {
         ExpectNear(s.t.position(), {14, 4, 0});
         ExpectNear(s.t.localPosition, {2, 2, 0});
       }},
      {"move x keeps y", [](Scene& s) { return DOMoveX(s.t, 16, 1); },
       [](Scene& s) {
         ExpectNear(s.t.position(), {14, 2, 0});
       },
       [](Scene& s) {
         ExpectNear(s.t.position(), {16, 2, 0});
       }},
      {"move y keeps x", [](Scene& s) { return DOMoveY(s.t, -2, 1); },
       [](Scene& s) {
         ExpectNear(s.t.position(), {12, 0, 0});
       },
       [](Scene& s) {
         ExpectNear(s.t.position(), {12, -2, 0});
       }},
      {"local move",
       [](Scene& s) {
         return DOLocalMove(s.t, {3, -1, 0}, 1);
       },
       [](Scene& s) {
         ExpectNear(s.t.localPosition, {2, 0, 0});
       },
       [](Scene& s) {
         ExpectNear(s.t.localPosition, {3, -1, 0});
       }},
      {"local move x", [](Scene& s) { return DOLocalMoveX(s.t, 3, 1); },
       [](Scene& s) {
         ExpectNear(s.t.localPosition, {2, 1, 0});
       },
       [](Scene& s) {
         ExpectNear(s.t.localPosition, {3, 1, 0});
       }},
      {"local move y", [](Scene& s) { return DOLocalMoveY(s.t, 3, 1); },
       [](Scene& s) {
         ExpectNear(s.t.localPosition, {1, 2, 0});
       },
       [](Scene& s) {
         ExpectNear(s.t.localPosition, {1, 3, 0});
       }},
      {"scale uniform", [](Scene& s) { return DOScale(s.t, 3.0f, 1); },
       [](Scene& s) {
         ExpectNear(s.t.localScale, {2, 2, 2});
       },
       [](Scene& s) {
         ExpectNear(s.t.localScale, {3, 3, 3});
       }},
      {"scale vector",
       [](Scene& s) {
         return DOScale(s.t, Vector3{2, 3, 4}, 1);
       },
       [](Scene& s) {
         ExpectNear(s.t.localScale, {1.5f, 2, 2.5f});
       },
       [](Scene& s) {
         ExpectNear(s.t.localScale, {2, 3, 4});
       }},
      {"rotate (world) under a turned parent",
       [](Scene& s) {
         // The turn must come before the tween is made, so that the child's world angle starts at
         // 90. Halfway to 170 is 130, and the local angle ends at 170 - 90 = 80.
         s.parent.transform().localRotation = Quaternion::Euler(0, 0, 90);
         return DORotate(s.t, {0, 0, 170}, 1);
       },
       [](Scene& s) { EXPECT_NEAR(s.t.eulerAngles().z, 130, 0.05f); },
       [](Scene& s) {
         EXPECT_NEAR(s.t.eulerAngles().z, 170, 0.05f);
         EXPECT_NEAR(s.t.localEulerAngles().z, 80, 0.05f);
       }},
      {"local rotate",
       [](Scene& s) {
         return DOLocalRotate(s.t, {0, 0, 90}, 1);
       },
       [](Scene& s) { EXPECT_NEAR(s.t.localEulerAngles().z, 45, 0.05f); },
       [](Scene& s) { EXPECT_NEAR(s.t.localEulerAngles().z, 90, 0.05f); }},
      {"local rotate a full turn",
       [](Scene& s) {
         // A turn of 360 ends where it began, so the reading of 180 at the middle is what shows
         // that it really turned. The end is compared as an angle between rotations because 0 and
         // 360 are the same.
         return DOLocalRotate(s.t, {0, 0, 360}, 1, RotateMode::FastBeyond360);
       },
       [](Scene& s) { EXPECT_NEAR(s.t.localEulerAngles().z, 180, 0.05f); },
       [](Scene& s) { EXPECT_NEAR(Quaternion::Angle(s.t.localRotation, Quaternion::identity()), 0, 0.05f); }},
      {"sprite colour", [](Scene& s) { return DOColor(s.sprite, Color(0, 0, 0, 0), 1); },
       [](Scene& s) { ExpectNear(s.sprite.color, Color(0.5f, 0.5f, 0.5f, 0.5f)); },
       [](Scene& s) { EXPECT_EQ(s.sprite.color, Color(0, 0, 0, 0)); }},
      {"sprite fade keeps the tint",
       [](Scene& s) {
         // A tint other than white shows that the fade touches alpha alone.
         s.sprite.color = Color::red();
         return DOFade(s.sprite, 0, 1);
       },
       [](Scene& s) { ExpectNear(s.sprite.color, Color(1, 0, 0, 0.5f)); },
       [](Scene& s) { EXPECT_EQ(s.sprite.color, Color(1, 0, 0, 0)); }},
      {"renderer material float leaves the shared material alone",
       [](Scene& s) { return DOFloat(s.sprite, 3, "_EmissionIntensity", 1); },
       [](Scene& s) { EXPECT_NEAR(s.sprite.material->GetFloat("_EmissionIntensity"), 2, 1e-3f); },
       [](Scene& s) {
         // The renderer's material has moved from 1 to 3 while the shared one still holds 1, so
         // the tween must have worked on a material of the renderer's own.
         EXPECT_EQ(s.sprite.material->GetFloat("_EmissionIntensity"), 3.0f);
         EXPECT_EQ(s.shared->GetFloat("_EmissionIntensity"), 1.0f);
       }},
      {"material float", [](Scene& s) { return DOFloat(s.shared, 5, "_EmissionIntensity", 1); },
       [](Scene& s) { EXPECT_NEAR(s.shared->GetFloat("_EmissionIntensity"), 3, 1e-3f); },
       [](Scene& s) { EXPECT_EQ(s.shared->GetFloat("_EmissionIntensity"), 5.0f); }},
      {"punch scale comes back",
       [](Scene& s) {
         return DOPunchScale(s.t, {0.5f, 0.5f, 0.5f}, 1);
       },
       [](Scene& s) {
         // A punch is at its full offset here, 1 + 0.5 = 1.5, and has to return exactly to the
         // start value by the end.
         ExpectNear(s.t.localScale, {1.5f, 1.5f, 1.5f});
       },
       [](Scene& s) { EXPECT_EQ(s.t.localScale, Vector3::one()); }},
      {"punch local move comes back",
       [](Scene& s) {
         return DOPunchLocalMove(s.t, {0, 1, 0}, 1);
       },
       [](Scene& s) {
         ExpectNear(s.t.localPosition, {1, 2, 0});
       },
       [](Scene& s) { EXPECT_EQ(s.t.localPosition, Vector3(1, 1, 0)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, since the tweens leave their changes behind.
    Scene s;
    int completes = 0;
    // Linear easing replaces whatever the helper chose, so that half the time means half the way.
    c.start(s)->SetEase(Ease::Linear)->OnComplete([&] { ++completes; });
    s.w.Step(0.5f);
    c.atHalf(s);
    s.w.Step(0.5f);
    c.atEnd(s);
    EXPECT_EQ(completes, 1);
  }
}

TEST(TweenHelpersTest, HelpersAreTaggedWithWhatTheyChange) {
  Scene s;
  DOLocalMove(s.t, {5, 5, 0}, 1);
  DOScale(s.t, 2.0f, 1);
  DOColor(s.sprite, Color::clear(), 1);
  auto onMaterial = DOFloat(s.shared, 2, "_EmissionIntensity", 1);
  EXPECT_EQ(onMaterial->target(), s.shared.get());
  s.w.Step(0.5f);
  // Move and scale are tagged with the transform. The colour and material tweens carry other
  // targets, so they survive and reach their ends below.
  EXPECT_EQ(Tweens::Kill(&s.t), 2);
  Vector3 pos = s.t.localPosition;
  s.w.Step(0.5f);
  EXPECT_EQ(s.t.localPosition, pos);
  // The scale tween stopped partway, but x and y must have stopped at the same value.
  EXPECT_EQ(s.t.localScale.x, s.t.localScale.y);
  EXPECT_EQ(s.sprite.color, Color::clear());
  EXPECT_EQ(s.shared->GetFloat("_EmissionIntensity"), 2.0f);
}

TEST(TweenHelpersTest, NoMaterialGivesAKilledTweenAndAWarning) {
  TestWorld w;
  LogCapture logs;
  // The tween that comes back isn't null, only inactive, so a caller can ask it questions as
  // usual.
  auto t = DOFloat(MaterialPtr{}, 1, "_EmissionIntensity", 1);
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(logs.ContainsAt(LogLevel::Warning, "Tween: no material to tween '_EmissionIntensity' on"));
  w.Step(1.0f);
}

TEST(TweenLinkTest, ALinkedTweenStopsOnceItsObjectIsDestroyed) {
  TestWorld w;
  auto& go = w.CreateGameObject("cube");
  auto& holder = go.AddComponent<Holder>();
  int updates = 0, kills = 0, completes = 0;
  // No SetLink is called on this one, so its stopping below shows that the helper links the tween
  // to the object by itself.
  auto move = DOLocalMove(go.transform(), {5, 0, 0}, 1);
  auto field = Tweens::To([&holder] { return holder.v; }, [&holder](float v) { holder.v = v; }, 1.0f, 1)
                   ->SetLink(holder)
                   ->OnUpdate([&] { ++updates; })
                   ->OnKill([&] { ++kills; })
                   ->OnComplete([&] { ++completes; });
  w.Step(0.5f);
  w.Destroy(go);
  w.Frames(1);  // still there during this frame; released at its end
  // Counted after the frame in which the object was released, so any later update would show as a
  // difference.
  int updatesBefore = updates;
  w.Step(1.0f);
  EXPECT_FALSE(move->IsActive());
  EXPECT_FALSE(field->IsActive());
  EXPECT_EQ(updates, updatesBefore);
  // Losing the linked object counts as a kill and not as a completion.
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 0);
}

TEST(TweenLinkTest, DestroyedInsideAnotherTweensCallbackItIsNotWrittenThatFrame) {
  TestWorld w;
  auto& go = w.CreateGameObject("cube");
  auto& holder = go.AddComponent<Holder>();
  Ref<GameObject> goRef(go);
  float clock = 0;
  // This tween destroys the cube from inside its own update, while the tweens of that frame are
  // still being worked through. goRef is empty afterwards, which keeps it from destroying the cube
  // again on later frames.
  Tweens::To([&] { return clock; }, [&](float v) { clock = v; }, 1.0f, 1)->OnUpdate([&] {
    if (clock > 0.5f && goRef) w.DestroyImmediate(*goRef);
  });
  int writesAfter = 0;
  bool gone = false;
  Tweens::To([&holder] { return holder.v; },
             [&holder, &gone, &writesAfter](float v) {
               if (gone) ++writesAfter;
               holder.v = v;
             },
             1.0f, 1)
      ->SetLink(holder)
      ->OnKill([&] { gone = true; });
  // Becomes empty when the component is destroyed, which ends the loop below shortly after the
  // clock passes 0.5.
  Ref<Holder> ref(holder);
  while (ref) w.Frames(1);
  // Set by hand as well, so that later writes are counted even if OnKill hasn't run.
  gone = true;
  w.Step(1.0f);
  EXPECT_EQ(writesAfter, 0);
}

TEST(TweenLinkTest, ALinkedTweenInsideASequenceStopsAndTheRestPlaysOn) {
  TestWorld w;
  auto& parent = w.CreateGameObject("row");
  auto& go = w.CreateGameObject("cube", &parent.transform());
  float other = 0;
  int completes = 0;
  auto move = DOLocalMove(go.transform(), {5, 0, 0}, 1);
  Tweens::Sequence()
      ->Append(move)
      ->Join(Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1))
      ->OnComplete([&] { ++completes; });
  w.Step(0.5f);
  // Only the parent is named here, yet the tween linked to the child has to stop too. The joined
  // tween has no link, so it runs on to 1 and lets the sequence complete once.
  w.Destroy(parent);  // takes the child down with it
  w.Step(1.0f);
  EXPECT_FALSE(move->IsActive());
  EXPECT_EQ(other, 1.0f);
  EXPECT_EQ(completes, 1);
}
