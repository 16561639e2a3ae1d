/*
 * Checks layer masks and the 2D and 3D collider queries: point overlap, rays and sphere overlap.
 * Two fixtures build boxes and spheres in a fresh world, and each query then goes through the
 * static physics functions, which find the colliders without being handed the world. Expected
 * distances and normals follow from unit-sized shapes at round positions. The 2D part also settles
 * which of several overlapping areas wins, by drawing order, while the 3D part goes by distance
 * along the ray.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/BoxCollider.h"
#include "engine/BoxCollider2D.h"
#include "engine/FixedStep.h"
#include "engine/LayerMask.h"
#include "engine/Physics.h"
#include "engine/Physics2D.h"
#include "engine/SphereCollider.h"
#include "engine/render/SpriteRenderer.h"

using namespace Engine;

namespace {

constexpr float kTol = 1e-3f;
// About 0.7071: the distance from the centre of a unit square to its corner, and also the sine and
// cosine of 45 degrees. It serves below both as a reach and as a direction component.
const float kHalfDiagonal = std::sqrt(2.0f) / 2;

class Physics2DTest : public ::testing::Test {
 protected:
  // Puts the box on an object of its own. Size is in local units, so a later change of scale or
  // rotation on the object alters the area in the world.
  BoxCollider2D& MakeBox(const std::string& name, Vector3 position, Vector2 size = {1, 1}) {
    auto& go = w.CreateGameObject(name);
    go.transform().localPosition = position;
    auto& box = go.AddComponent<BoxCollider2D>();
    box.size = size;
    return box;
  }
  TestWorld w;
};

class PhysicsTest : public ::testing::Test {
 protected:
  BoxCollider& MakeBox(const std::string& name, Vector3 position, Vector3 size = {1, 1, 1}) {
    auto& go = w.CreateGameObject(name);
    go.transform().localPosition = position;
    auto& box = go.AddComponent<BoxCollider>();
    box.size = size;
    return box;
  }
  // The radius is local too and grows with the object's scale.
  SphereCollider& MakeSphere(const std::string& name, Vector3 position, float radius) {
    auto& go = w.CreateGameObject(name);
    go.transform().localPosition = position;
    auto& s = go.AddComponent<SphereCollider>();
    s.radius = radius;
    return s;
  }
  TestWorld w;
};

}  // namespace

TEST(LayerMaskTest, NamesAndMasks) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("ui"), -1) << "names are exact";
  EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
  EXPECT_EQ(LayerMask::LayerToName(5), "UI");
  EXPECT_EQ(LayerMask::LayerToName(9), "");
  // Layer 0 gives bit value 1 and layer 5 gives 32, together 33. An unknown name adds no bit, as
  // the next check shows.
  EXPECT_EQ(LayerMask::GetMask({"Default", "UI"}), 1 | (1 << 5));
  EXPECT_EQ(LayerMask::GetMask({"Nowhere"}), 0);
  // Layer 31 is the highest bit, which makes the mask negative as an int; it must still count as
  // set.
  EXPECT_TRUE(LayerMask::Contains(1 << 31, 31));
  // Valid layers run from 0 to 31, so numbers outside that range are in no mask, not even the full
  // one.
  EXPECT_FALSE(LayerMask::Contains(LayerMask::Everything, 32));
  EXPECT_FALSE(LayerMask::Contains(LayerMask::Everything, -1));
}

// A 1 x 1 box on an object at (3, 1), turned 45 degrees about z and stretched (2, 1):
// its half extents are 1 along the turned x axis and 0.5 along the turned y axis.
TEST_F(Physics2DTest, OverlapPointRespectsPositionRotationAndScale) {
  BoxCollider2D& box = MakeBox("tube", {3, 1, 0});
  box.transform().SetLocalEulerAngles({0, 0, 45});
  box.transform().localScale = {2, 1, 1};
  // The centre of the box and unit vectors along its turned axes, which let the cases below state
  // distances in the box's own directions.
  const Vector2 c{3, 1}, ax{kHalfDiagonal, kHalfDiagonal}, ay{-kHalfDiagonal, kHalfDiagonal};
  struct Case {
    const char* what;
    Vector2 point;
    bool inside;
  } cases[] = {
      {"centre", c, true},
      {"0.9 along the stretched axis", c + ax * 0.9f, true},
      {"1.1 along the stretched axis", c + ax * 1.1f, false},
      {"0.4 along the short axis", c + ay * 0.4f, true},
      {"0.6 along the short axis", c + ay * 0.6f, false},
      {"on the corner", c + ax * 0.999f - ay * 0.499f, true},
      // Inside the unturned box (half extents 1 x 0.5), outside the turned one.
      {"0.9 along world x", c + Vector2{0.9f, 0}, false},
      {"0.45 along world y", c + Vector2{0, 0.45f}, true},
  };
  // The world-axis cases follow by projection. 0.9 along world x is 0.9 * 0.7071 = 0.64 along both
  // turned axes, too far for the short one's 0.5. 0.45 along world y is 0.32 along both, which
  // fits.
  for (const auto& k : cases) {
    EXPECT_EQ(box.OverlapPoint(k.point), k.inside) << k.what;
    // The collider's own test and the world query must give the same answer.
    EXPECT_EQ(Physics2D::OverlapPoint(k.point) == &box, k.inside) << k.what;
  }
}

TEST_F(Physics2DTest, OffsetAndParentScaleMoveTheArea) {
  auto& parent = w.CreateGameObject("row");
  parent.transform().localPosition = {10, 0, 0};
  parent.transform().localScale = {2, 2, 1};
  auto& child = w.CreateGameObject("tube", &parent.transform());
  child.transform().localPosition = {1, 0, 0};  // world (12, 0)
  auto& box = child.AddComponent<BoxCollider2D>();
  // The offset is local, so the parent's scale of 2 doubles it along with the size.
  box.offset = {0, 1};  // world (12, 2)
  box.size = {1, 1};    // world 2 x 2
  EXPECT_NEAR(box.worldCenter().x, 12, kTol);
  EXPECT_NEAR(box.worldCenter().y, 2, kTol);
  // The area spans x 11 to 13 and y 1 to 3. The second point lies just below it, and the third is
  // the place the area would reach without the offset.
  EXPECT_EQ(Physics2D::OverlapPoint({12.9f, 2.9f}), &box);
  EXPECT_EQ(Physics2D::OverlapPoint({12.9f, 0.9f}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({11, 0}), nullptr);
  auto corners = box.WorldCorners();
  // Corner 0 is the bottom left and corner 2 the top right.
  EXPECT_NEAR(corners[0].x, 11, kTol);
  EXPECT_NEAR(corners[0].y, 1, kTol);
  EXPECT_NEAR(corners[2].x, 13, kTol);
  EXPECT_NEAR(corners[2].y, 3, kTol);
}

TEST_F(Physics2DTest, NegativeScaleMirrorsButKeepsTheArea) {
  BoxCollider2D& box = MakeBox("flipped", {0, 0, 0}, {2, 1});
  // The scale turns the half width of 1 into -1. Compared without its sign, the range would be
  // empty and no point would count as inside.
  box.transform().localScale = {-1, 1, 1};
  EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.4f}), &box);
  EXPECT_EQ(Physics2D::OverlapPoint({-0.9f, -0.4f}), &box);
}

TEST_F(Physics2DTest, OnlyEnabledCollidersOnActiveObjectsInTheMaskCount) {
  BoxCollider2D& box = MakeBox("tube", {0, 0, 0});
  const Vector2 at{0.2f, 0.2f};
  // Establishes that the point hits at first, so that the misses below come from the switch being
  // tested.
  ASSERT_EQ(Physics2D::OverlapPoint(at), &box);

  box.enabled = false;
  EXPECT_EQ(Physics2D::OverlapPoint(at), nullptr) << "disabled collider";
  EXPECT_FALSE(Physics2D::Raycast(at, {0, 0}, 0)) << "disabled collider, point ray";
  box.enabled = true;

  box.gameObject().SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPoint(at), nullptr) << "inactive object";
  box.gameObject().SetActive(true);

  auto& parent = w.CreateGameObject("row");
  // The new parent sits at the origin, so the box stays where it was and the point would still
  // hit.
  box.transform().SetParent(&parent.transform());
  parent.SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPoint(at), nullptr) << "inactive parent";
  parent.SetActive(true);

  box.gameObject().layer = 8;
  // This object has moved to layer 8, so the named mask for layers 0 and 5 and the ray's mask of
  // 1, layer 0 alone, both leave it out.
  EXPECT_EQ(Physics2D::OverlapPoint(at), &box) << "the default mask holds every layer";
  EXPECT_EQ(Physics2D::OverlapPoint(at, 1 << 8), &box);
  EXPECT_EQ(Physics2D::OverlapPoint(at, LayerMask::GetMask({"Default", "UI"})), nullptr);
  EXPECT_FALSE(Physics2D::Raycast(at, {1, 0}, 5, 1)) << "masked out for rays too";
  // Shifting by 40 would go beyond the mask's bits, so the layer needs a range check before it is
  // tested.
  box.gameObject().layer = 40;  // out of range: never in a mask
  EXPECT_EQ(Physics2D::OverlapPoint(at), nullptr);
}

TEST_F(Physics2DTest, OverlappingAreasGoToTheOneDrawnOnTop) {
  BoxCollider2D& first = MakeBox("first", {0, 0, 0}, {2, 2});
  BoxCollider2D& second = MakeBox("second", {0.5f, 0, 0}, {2, 2});
  // The first box spans x -1 to 1, the second -0.5 to 1.5, so x 0.5 lies in both.
  const Vector2 both{0.5f, 0};
  EXPECT_EQ(Physics2D::OverlapPoint(both), &second) << "no renderers: the later one";

  auto& r1 = first.gameObject().AddComponent<SpriteRenderer>();
  // Order 3 beats the 0 assumed for the second box, although the second was made later.
  r1.sortingOrder = 3;
  EXPECT_EQ(Physics2D::OverlapPoint(both), &first) << "first draws over an object without renderer (order 0)";

  auto& r2 = second.gameObject().AddComponent<SpriteRenderer>();
  r2.sortingOrder = 5;
  EXPECT_EQ(Physics2D::OverlapPoint(both), &second) << "higher sorting order";
  // With its renderer off, the second box falls back to order 0 and loses to 3 despite its
  // sortingOrder of 5.
  r2.enabled = false;
  EXPECT_EQ(Physics2D::OverlapPoint(both), &first) << "a renderer that is off draws nothing";
  r2.enabled = true;
  r1.sortingOrder = 5;
  EXPECT_EQ(Physics2D::OverlapPoint(both), &second) << "equal order: the later one";

  auto all = Physics2D::OverlapPointAll(both);
  // The list runs from the top down, so its first entry is the one OverlapPoint returns.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], &second);
  EXPECT_EQ(all[1], &first);
  // At x -0.8 the second box, which starts at -0.5, is out of reach.
  EXPECT_EQ(Physics2D::OverlapPointAll({-0.8f, 0}), std::vector<BoxCollider2D*>{&first});

  RaycastHit2D hit = Physics2D::Raycast(both, {0, 1}, 10);
  EXPECT_EQ(hit.collider.get(), &second) << "a ray starting inside both goes to the top one";
}

TEST_F(Physics2DTest, ZeroLengthRayIsThePointerQuery) {
  BoxCollider2D& box = MakeBox("tube", {2, 3, 0});
  // The box covers x 1.5 to 2.5 and y 2.5 to 3.5. Without a direction there is nothing to
  // normalize, so the ray acts as a point test at its origin.
  RaycastHit2D hit = Physics2D::Raycast({2.3f, 3.1f}, {0, 0});  // what the board asks on a tap
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider.get(), &box);
  EXPECT_EQ(hit.transform.get(), &box.transform());
  EXPECT_NEAR(hit.point.x, 2.3f, kTol);
  EXPECT_NEAR(hit.point.y, 3.1f, kTol);
  EXPECT_FLOAT_EQ(hit.distance, 0);

  // Zero distance still tests the origin, whereas the negative one below finds nothing even at the
  // centre of the box.
  EXPECT_TRUE(Physics2D::Raycast({2.3f, 3.1f}, {1, 0}, 0)) << "zero distance, some direction";
  EXPECT_FALSE(Physics2D::Raycast({4, 3}, {0, 0})) << "nothing under the point";
  EXPECT_FALSE(Physics2D::Raycast({2, 3}, {1, 0}, -1)) << "a negative distance reaches nothing";

  w.DestroyImmediate(box.gameObject());
  // The hit keeps references and not bare pointers, so it can notice the destruction.
  EXPECT_FALSE(hit) << "a kept hit reads as none once its collider is gone";
}

TEST_F(Physics2DTest, RayFindsTheNearestEdgeWithinItsDistance) {
  BoxCollider2D& far = MakeBox("far", {3, 0, 0});
  BoxCollider2D& near = MakeBox("near", {0, 0, 0});
  // The direction is normalized first: from x -5 to the near box's edge at -0.5 is 4.5. Left at
  // length 2, it would give 2.25.
  RaycastHit2D hit = Physics2D::Raycast({-5, 0}, {2, 0}, 20);  // a long direction still measures world units
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider.get(), &near);
  EXPECT_NEAR(hit.distance, 4.5f, kTol);
  EXPECT_NEAR(hit.point.x, -0.5f, kTol);
  EXPECT_NEAR(hit.normal.x, -1, kTol);
  EXPECT_NEAR(hit.normal.y, 0, kTol);

  // 4.4 stops just short of the 4.5 needed.
  EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 4.4f)) << "the edge lies beyond the distance";
  EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {-1, 0}, 20)) << "pointing away";
  // Both boxes reach up to y 0.5, and the ray runs at 0.6.
  EXPECT_FALSE(Physics2D::Raycast({-5, 0.6f}, {1, 0}, 20)) << "passing above both";

  near.enabled = false;
  hit = Physics2D::Raycast({-5, 0}, {1, 0});
  EXPECT_EQ(hit.collider.get(), &far);
  // With the near box off, the ray goes on to the far one's edge at 2.5, and 2.5 + 5 = 7.5.
  EXPECT_NEAR(hit.distance, 7.5f, kTol);

  // Into a box turned 45 degrees: first contact at its corner.
  far.transform().SetLocalEulerAngles({0, 0, 45});
  hit = Physics2D::Raycast({0, 0}, {1, 0});
  // The turned box reaches 0.7071 towards the ray, so contact moves from x 2.5 to about 2.293.
  EXPECT_NEAR(hit.point.x, 3 - kHalfDiagonal, kTol);
}

TEST_F(PhysicsTest, RaycastPicksTheNearerOfTwoBoxes) {
  BoxCollider& far = MakeBox("far", {0, 0, 5});  // made first, so order alone cannot pick the near one
  BoxCollider& near = MakeBox("near", {0, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.collider.get(), &near);
  EXPECT_EQ(hit.transform.get(), &near.transform());
  // From z -10 to the near box's front face at -0.5.
  EXPECT_NEAR(hit.distance, 9.5f, kTol);
  EXPECT_NEAR(hit.point.z, -0.5f, kTol);
  EXPECT_NEAR(hit.normal.z, -1, kTol);

  // Now the far box comes first: its back face is at 5.5, 4.5 away from z 10, and its normal
  // points back at the ray along +z.
  ASSERT_TRUE(Physics::Raycast({{0, 0, 10}, {0, 0, -3}}, hit)) << "from the other side, a long direction";
  EXPECT_EQ(hit.collider.get(), &far);
  EXPECT_NEAR(hit.distance, 4.5f, kTol);
  EXPECT_NEAR(hit.normal.z, 1, kTol);
}

TEST_F(PhysicsTest, RaycastPicksTheNearerOfABoxAndAScaledSphere) {
  BoxCollider& box = MakeBox("box", {0, 0, 3});
  SphereCollider& sphere = MakeSphere("sphere", {0, 0, 2}, 0.5f);
  sphere.transform().localScale = {1, 3, 1};  // radius 1.5: the largest axis counts
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.collider.get(), &sphere);
  // The sphere's front is at 2 - 1.5 = 0.5, which is 10.5 from the origin at z -10. The stretch
  // along y counts even though the ray runs along z.
  EXPECT_NEAR(hit.distance, 10.5f, kTol);
  EXPECT_NEAR(hit.normal.z, -1, kTol);

  sphere.transform().localScale = {1, 1, 1};  // radius 0.5: front at 1.5, still before the box face at 2.5
  ASSERT_TRUE(Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.collider.get(), &sphere);
  sphere.transform().localPosition = {0, 0, 5};  // now behind the box's front face at 2.5
  ASSERT_TRUE(Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.collider.get(), &box);
  // The box face at 2.5 is 12.5 away; the sphere's front, now at 4.5, comes later.
  EXPECT_NEAR(hit.distance, 12.5f, kTol);

  // A glancing ray off the sphere's side: the normal points out of the sphere at the hit.
  sphere.transform().localPosition = {0, 10, 0};
  // The ray passes 0.3 above the centre of a sphere of radius 0.5, so it meets the surface 0.4
  // before the centre. Divided by the radius, that offset gives the normal (-0.8, 0.6).
  ASSERT_TRUE(Physics::Raycast({{-5, 10.3f, 0}, {1, 0, 0}}, hit));
  EXPECT_EQ(hit.collider.get(), &sphere);
  EXPECT_NEAR((hit.point - Vector3{0, 10, 0}).magnitude(), 0.5f, kTol);
  EXPECT_NEAR(hit.normal.y, 0.6f, kTol);
  EXPECT_NEAR(hit.normal.x, -0.8f, kTol);
}

TEST_F(PhysicsTest, RaycastMissesBeyondMaxDistanceAndFromInside) {
  MakeBox("box", {0, 0, 0});
  RaycastHit hit;
  // A leftover value, to see that a miss resets the result.
  hit.distance = 42;
  // The box's front face is 9.5 away, so 9.4 misses and the 9.6 below hits.
  EXPECT_FALSE(Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, hit, 9.4f));
  EXPECT_FLOAT_EQ(hit.distance, 0) << "a miss leaves no stale hit behind";
  EXPECT_TRUE(Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, hit, 9.6f));
  EXPECT_FALSE(Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, -1));
  EXPECT_FALSE(Physics::Raycast({{0, 0, -10}, {0, 0, 0}})) << "no direction";
  EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}})) << "from inside the box";

  auto& ahead = MakeSphere("ahead", {0, 0, 4}, 1);
  ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.collider.get(), &ahead) << "the box holding the origin is passed through";
  // The ray starts at the sphere's centre, and the box lies behind it, so nothing is left to hit.
  EXPECT_FALSE(Physics::Raycast({{0, 0, 4}, {0, 0, 1}})) << "from inside the sphere";
}

TEST_F(PhysicsTest, OrientedBoxFollowsItsObjectsRotationAndScale) {
  BoxCollider& box = MakeBox("turned", {0, 0, 0});
  box.transform().SetLocalEulerAngles({0, 0, 45});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{-5, 0, 0}, {1, 0, 0}}, hit));
  EXPECT_NEAR(hit.point.x, -kHalfDiagonal, kTol) << "the corner meets the ray first";

  // At y 0.2 the ray passes above the corner and meets the upper left face, whose normal points
  // equally to -x and +y.
  ASSERT_TRUE(Physics::Raycast({{-5, 0.2f, 0}, {1, 0, 0}}, hit));
  EXPECT_NEAR(hit.normal.x, -kHalfDiagonal, kTol) << "a face turned 45 degrees";
  EXPECT_NEAR(hit.normal.y, kHalfDiagonal, kTol);

  box.transform().SetLocalEulerAngles({});
  box.transform().localScale = {4, 1, 1};
  // The centre is local, so 0.25 * 4 = 1. The scaled half width is 2, and the left face lies at 1
  // - 2 = -1.
  box.center = {0.25f, 0, 0};  // world centre (1, 0, 0), half width 2
  ASSERT_TRUE(Physics::Raycast({{-5, 0, 0}, {1, 0, 0}}, hit));
  EXPECT_NEAR(hit.point.x, -1, kTol);
  EXPECT_FALSE(Physics::Raycast({{-5, 0.6f, 0}, {1, 0, 0}})) << "y is not stretched";
}

TEST_F(PhysicsTest, OnlyEnabledCollidersOnActiveObjectsInTheMaskAreHit) {
  BoxCollider& box = MakeBox("box", {0, 0, 0});
  const Ray ray{{0, 0, -10}, {0, 0, 1}};
  box.enabled = false;
  EXPECT_FALSE(Physics::Raycast(ray));
  box.enabled = true;
  box.gameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast(ray));
  box.gameObject().SetActive(true);
  box.gameObject().layer = 3;
  // The box has moved to layer 3, which mask 1 leaves out. The sphere overlap below obeys the same
  // masks.
  EXPECT_FALSE(Physics::Raycast(ray, Physics::kInfinity, 1)) << "the cube picking mask: the first layer only";
  EXPECT_TRUE(Physics::Raycast(ray, Physics::kInfinity, 1 << 3));
  EXPECT_TRUE(Physics::OverlapSphere({}, 0.1f, 1).empty());
  EXPECT_EQ(Physics::OverlapSphere({}, 0.1f, 1 << 3).size(), 1u);
}

TEST_F(PhysicsTest, OverlapSphereFindsTheCollidersItTouches) {
  BoxCollider& box = MakeBox("box", {-2, 0, 0});                   // nearest face 1.5 from the origin
  SphereCollider& sphere = MakeSphere("sphere", {2, 0, 0}, 0.5f);  // nearest surface 1.5 away
  BoxCollider& turned = MakeBox("turned", {0, 3, 0});
  // 3 - 0.707 = 2.293, which the radii 2.25 and 2.35 below enclose. Measuring to the unturned face
  // would give 2.5 and miss the box at 2.35.
  turned.transform().SetLocalEulerAngles({0, 0, 45});  // nearest corner 3 - 0.707 away
  struct Case {
    const char* what;
    float radius;
    std::vector<Collider*> touched;
  } cases[] = {
      {"too small", 1.45f, {}},
      {"reaches the box face and the sphere", 1.55f, {&box, &sphere}},
      {"short of the turned box's corner", 2.25f, {&box, &sphere}},
      {"reaches the turned box's corner", 2.35f, {&box, &sphere, &turned}},
      {"negative", -5, {}},
  };
  // Comparing vectors checks the order too: the colliders come in the order they were made. A
  // negative radius touches nothing.
  for (const auto& c : cases) EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, c.radius), c.touched) << c.what;

  // Radius 0 turns the query into a point test, and this point lies within the box.
  EXPECT_EQ(Physics::OverlapSphere({-2, 0.2f, 0.1f}, 0), std::vector<Collider*>{&box}) << "a point inside";
  // The larger axis scale doubles the radius, bringing the surface to 2 - 1 = 1 from the origin. A
  // radius of 1.1 reaches it but not the box face at 1.5.
  sphere.transform().localScale = {2, 1, 1};  // radius 1: surface 1 away
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.1f), std::vector<Collider*>{&sphere});
}
