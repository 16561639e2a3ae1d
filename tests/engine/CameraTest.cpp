/*
 * Checks how a camera maps between screen pixels and world points, and how the main camera is
 * chosen. A fixture holds a test world with a fixed screen size and puts cameras on objects in it.
 * Most mapping tests run a table of matching screen and world points through both directions, so
 * an error in either one shows up. Screen points have their origin at the bottom left, and their z
 * is the distance in front of the camera. The expected numbers are worked out by hand from the
 * view size and the aspect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/FixedStep.h"

using namespace Engine;

namespace {

// An absolute tolerance, used for world units and pixels alike.
constexpr float kTol = 1e-3f;

// The text names the table row in a failure message, since a failure inside this helper would
// otherwise not show which case it was.
void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTol) << what;
  EXPECT_NEAR(actual.y, expected.y, kTol) << what;
  EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

// A 540 x 960 portrait screen and one camera on an object of its own.
class CameraTest : public ::testing::Test {
 protected:
  // The size is set before a camera exists, and tests may change it later, as cameras read it from
  // the world when asked.
  CameraTest() {
    w.screenWidth = 540;
    w.screenHeight = 960;
  }
  // Each call makes a new object, so tests with two cameras can move, tag or disable them
  // separately. The world owns the camera; the reference is valid until its object or the world is
  // destroyed.
  Camera& MakeCamera(const std::string& name = "camera", Vector3 position = {}, Vector3 euler = {}) {
    auto& go = w.CreateGameObject(name);
    go.transform().localPosition = position;
    go.transform().SetLocalEulerAngles(euler);
    return go.AddComponent<Camera>();
  }
  TestWorld w;
};

struct ScreenCase {
  const char* what;
  Vector3 screen;
  Vector3 world;
};

}  // namespace

TEST_F(CameraTest, DefaultsAreAnOrthographicViewOfSizeFiveFollowingTheScreen) {
  Camera& cam = MakeCamera();
  EXPECT_TRUE(cam.orthographic);
  EXPECT_FLOAT_EQ(cam.orthographicSize, 5);
  EXPECT_FLOAT_EQ(cam.fieldOfView, 60);
  EXPECT_FLOAT_EQ(cam.aspect(), 540.0f / 960.0f);
  EXPECT_EQ(cam.pixelWidth(), 540);
  EXPECT_EQ(cam.pixelHeight(), 960);
  // The orthographic size is half the height of the view. The full height is 10, and 10 times
  // 0.5625 gives a width of 5.625.
  EXPECT_NEAR(cam.orthographicWidth(), 2 * 5 * 0.5625f, kTol);

  w.screenWidth = 1000;
  w.screenHeight = 500;
  EXPECT_FLOAT_EQ(cam.aspect(), 2);
  cam.SetAspect(1.5f);
  w.screenWidth = 300;
  EXPECT_FLOAT_EQ(cam.aspect(), 1.5f) << "an explicit aspect no longer follows the screen";
  cam.SetAspect(0);
  cam.SetAspect(-2);
  EXPECT_FLOAT_EQ(cam.aspect(), 1.5f) << "a ratio that is not positive is refused";
  // Gives the aspect back to the screen at its present size, 300 by 500, so changes made while it
  // was fixed count at once.
  cam.ResetAspect();
  EXPECT_FLOAT_EQ(cam.aspect(), 300.0f / 500.0f);
}

TEST_F(CameraTest, OrthographicScreenToWorldAtCentreAndCornersOfAnOffsetCamera) {
  // Half width 5 * 0.5625 = 2.8125, half height 5, around (2, -3).
  Camera& cam = MakeCamera("camera", {2, -3, -10});
  // The camera stands at z = -10, so depth 10 lands on z = 0. The left edge is at 2 - 2.8125 =
  // -0.8125 and the bottom at -3 - 5 = -8.
  const ScreenCase cases[] = {
      {"centre", {270, 480, 10}, {2, -3, 0}},
      {"bottom left", {0, 0, 10}, {2 - 2.8125f, -8, 0}},
      {"bottom right", {540, 0, 10}, {2 + 2.8125f, -8, 0}},
      {"top left", {0, 960, 10}, {2 - 2.8125f, 2, 0}},
      {"top right", {540, 960, 10}, {2 + 2.8125f, 2, 0}},
      {"centre, depth 0 stays in the camera's plane", {270, 480, 0}, {2, -3, -10}},
  };
  for (const auto& c : cases) {
    ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world, c.what);
    ExpectNear(cam.WorldToScreenPoint(c.world), c.screen, c.what);
  }
}

TEST_F(CameraTest, OrthographicCornersUseAnExplicitAspect) {
  Camera& cam = MakeCamera("camera", {1, 1, 0});
  cam.orthographicSize = 4;
  // The size of 4 is half the height, and an aspect of 2 makes half the width 8, whatever the
  // shape of the screen.
  cam.SetAspect(2);  // half width 8 on a portrait screen
  ExpectNear(cam.ScreenToWorldPoint({0, 0, 0}), {-7, -3, 0}, "bottom left");
  ExpectNear(cam.ScreenToWorldPoint({540, 960, 0}), {9, 5, 0}, "top right");
  // 405 of 540 is 0.75, which is halfway from the centre to the right edge: 1 + 0.5 * 8 = 5. 240
  // of 960 is 0.25, halfway down to the bottom edge: 1 - 0.5 * 4 = -1.
  ExpectNear(cam.ScreenToWorldPoint({405, 240, 0}), {5, -1, 0}, "three quarters across, a quarter up");
  EXPECT_NEAR(cam.orthographicWidth(), 16, kTol);
}

// A portrait view in a landscape window: a centred viewport of 540 x 720 in 1280 x 720. Its
// corners are the view's corners, its aspect the viewport's, and points beside it lie beyond
// the view's edges (the world still draws there).
TEST_F(CameraTest, AViewportMapsTheViewIntoPartOfTheScreen) {
  w.screenWidth = 1280;
  w.screenHeight = 720;
  Camera& cam = MakeCamera("camera", {0, 0, -10});
  // The rectangle is given in fractions of the screen: left, bottom, width and height. The margin
  // on each side is (1280 - 540) / 2 = 370 pixels.
  cam.rect = {370.0f / 1280, 0, 540.0f / 1280, 1};
  EXPECT_EQ(cam.pixelWidth(), 540);
  EXPECT_EQ(cam.pixelHeight(), 720);
  EXPECT_FLOAT_EQ(cam.aspect(), 0.75f);
  // 720 pixels show 10 world units, so one unit is 72 pixels and half the width is 270 / 72 =
  // 3.75. The window's left edge lies another 370 / 72, about 5.14 units, further out.
  const ScreenCase cases[] = {
      {"centre", {640, 360, 10}, {0, 0, 0}},
      {"viewport's bottom left", {370, 0, 10}, {-3.75f, -5, 0}},
      {"viewport's top right", {910, 720, 10}, {3.75f, 5, 0}},
      {"the window's left edge", {0, 360, 10}, {-3.75f - 370.0f / 72, 0, 0}},
  };
  for (const auto& c : cases) {
    ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world, c.what);
    ExpectNear(cam.WorldToScreenPoint(c.world), c.screen, c.what);
  }
}

TEST_F(CameraTest, OrthographicViewTurnsWithTheCamera) {
  // Turned half round about y, the camera looks back along -z: screen right is world -x.
  Camera& cam = MakeCamera("camera", {0, 0, 10}, {0, 180, 0});
  ExpectNear(cam.ScreenToWorldPoint({540, 480, 10}), {-2.8125f, 0, 0}, "right edge");
  // Depth is measured along the view direction. From z = 10 looking towards -z, 4 units in front
  // is z = 6.
  ExpectNear(cam.ScreenToWorldPoint({270, 960, 4}), {0, 5, 6}, "top edge, 4 in front");
  ExpectNear(cam.WorldToScreenPoint({2.8125f, 5, 0}), {0, 960, 10}, "world +x is the left edge");
  // The ray takes a pixel position without a depth, and its origin is placed at the near clip
  // distance.
  Ray ray = cam.ScreenPointToRay({270, 480});
  ExpectNear(ray.direction, {0, 0, -1}, "orthographic rays run along forward");
  ExpectNear(ray.origin, {0, 0, 10 - cam.nearClipPlane}, "and start on the near plane");

  // A quarter turn about z: screen right is world up.
  Camera& tilted = MakeCamera("tilted", {0, 0, -10}, {0, 0, 90});
  ExpectNear(tilted.ScreenToWorldPoint({540, 480, 10}), {0, 2.8125f, 0}, "right edge of a rolled camera");
}

TEST_F(CameraTest, PerspectiveRayThroughTheCentreRunsAlongForward) {
  Camera& cam = MakeCamera("camera", {1, 2, 3}, {30, 45, 0});
  cam.orthographic = false;
  Vector3 forward = cam.transform().forward();
  Ray ray = cam.ScreenPointToRay({270, 480});
  ExpectNear(ray.direction, forward, "direction");
  ExpectNear(ray.origin, Vector3{1, 2, 3} + forward * cam.nearClipPlane, "origin on the near plane");
  EXPECT_NEAR(ray.direction.magnitude(), 1, kTol);

  // Off centre, the ray leans outward, and the far point lies on it.
  Ray corner = cam.ScreenPointToRay({540, 960});
  // Both calls use the same pixel, so the line from the ray's origin to the point at depth 20 must
  // have the ray's direction.
  Vector3 far = cam.ScreenToWorldPoint({540, 960, 20});
  Vector3 toFar = (far - corner.origin).normalized();
  ExpectNear(toFar, corner.direction, "corner ray passes the corner's far point");
  // Both vectors have length 1, so their dot product is the cosine of the angle between them.
  // Below 0.99 means more than about 8 degrees, which rules out a ray that just runs along
  // forward.
  EXPECT_LT(Vector3::Dot(corner.direction, forward), 0.99f);
}

TEST_F(CameraTest, PerspectiveFrustumEdgesFollowFieldOfViewAndAspect) {
  Camera& cam = MakeCamera("camera", {0, 0, -10});
  cam.orthographic = false;
  cam.fieldOfView = 60;
  // The field of view is the full vertical angle, so the top edge is 30 degrees above the centre.
  // Half the width follows from the aspect: 5.7735 * 0.5625 is about 3.2476.
  float halfH = 10 * std::tan(30 * Mathf::Deg2Rad);  // 5.7735 at distance 10
  float halfW = halfH * 0.5625f;
  const ScreenCase cases[] = {
      {"centre", {270, 480, 10}, {0, 0, 0}},
      {"top right", {540, 960, 10}, {halfW, halfH, 0}},
      {"bottom left", {0, 0, 10}, {-halfW, -halfH, 0}},
      {"centre, twice as far", {270, 480, 20}, {0, 0, 10}},
      {"top edge, twice as far, twice as high", {270, 960, 20}, {0, 2 * halfH, 10}},
  };
  for (const auto& c : cases) {
    ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world, c.what);
    ExpectNear(cam.WorldToScreenPoint(c.world), c.screen, c.what);
  }
  // The camera is at z = -10 and looks along +z, so z = -20 is 10 units behind it. Callers can
  // tell such a point by the sign of its depth.
  EXPECT_LT(cam.WorldToScreenPoint({0, 0, -20}).z, 0) << "a point behind the camera has a negative depth";
}

TEST_F(CameraTest, WorldToScreenUndoesScreenToWorldForATurnedPerspectiveCamera) {
  Camera& cam = MakeCamera("camera", {-4, 3, 7}, {20, 200, 10});
  cam.orthographic = false;
  cam.fieldOfView = 45;
  // Three points away from the centre at different depths. No world position is worked out by hand
  // here; the test shows that the two directions agree, while the tables above fix the actual
  // values.
  for (Vector3 screen : {Vector3{10, 20, 1}, Vector3{500, 900, 30}, Vector3{270, 100, 5.5f}}) {
    Vector3 world = cam.ScreenToWorldPoint(screen);
    ExpectNear(cam.WorldToScreenPoint(world), screen, "round trip");
  }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveTaggedObject) {
  EXPECT_EQ(Camera::main(), nullptr) << "no camera at all";
  Camera& untagged = MakeCamera("side");
  EXPECT_EQ(Camera::main(), nullptr) << "a camera without the tag is not the main one";
  Camera& tagged = MakeCamera("Main Camera");
  tagged.gameObject().tag = "MainCamera";
  EXPECT_EQ(Camera::main(), &tagged);
  untagged.gameObject().tag = "Untagged";
  EXPECT_EQ(Camera::main(), &tagged);

  // An earlier tagged camera takes over while it qualifies.
  untagged.gameObject().tag = "MainCamera";
  EXPECT_EQ(Camera::main(), &untagged);
  untagged.enabled = false;
  EXPECT_EQ(Camera::main(), &tagged) << "a disabled camera is skipped";
  tagged.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr) << "a camera on an inactive object is skipped";
  // Made active again first, so that the null result after the destruction is not caused by the
  // inactive object. The other camera is still disabled and cannot step in. The reference must not
  // be used after the object is destroyed.
  tagged.gameObject().SetActive(true);
  w.DestroyImmediate(tagged.gameObject());
  EXPECT_EQ(Camera::main(), nullptr) << "a destroyed camera is gone";
}

TEST_F(CameraTest, MainLooksInTheCurrentWorldOnly) {
  Camera& here = MakeCamera("here");
  here.gameObject().tag = "MainCamera";
  {
    // The inner world has no camera, so finding one here would mean the search had reached into
    // the outer world. When the inner world ends, the outer one is current again and its camera is
    // found.
    TestWorld other;  // the newest world is current while it lives
    EXPECT_EQ(Camera::main(), nullptr);
  }
  EXPECT_EQ(Camera::main(), &here);
}
