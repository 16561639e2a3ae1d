#pragma once
// A view into the world. The camera looks along its transform's forward (+z), with y up.
// Screen points are pixels of the World's screen with the origin at the bottom left, y up;
// their z is the distance in front of the camera, measured along its forward.
// Only the camera's world position and rotation shape the view; its scale is ignored.

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Camera : public Component {
 public:
  // Orthographic: the view is a box of half-height `orthographicSize` world units.
  bool orthographic = true;
  float orthographicSize = 5;
  // Perspective: vertical field of view in degrees, and the clip planes (rays start on the near one).
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor = Color::black();
  // Cameras with a higher depth draw later (on top of the lower ones).
  float depth = 0;
  // The part of the screen the view maps to, as fractions of it (bottom-left origin). What the
  // camera sees still draws over the whole screen; screen points, the aspect and the pixel size
  // are the viewport's, so a portrait view can stand in a wider window.
  Rect rect{0, 0, 1, 1};

  // Width over height: the explicit value when one was set, else the World's screen ratio.
  float aspect() const;
  void SetAspect(float a);
  void ResetAspect();  // back to following the screen

  int pixelWidth() const;
  int pixelHeight() const;
  // The viewport in screen pixels.
  Rect pixelRect() const;

  // Visible width and height in world units at the camera's plane (orthographic cameras).
  float orthographicWidth() const { return 2 * orthographicSize * aspect(); }
  float orthographicHeight() const { return 2 * orthographicSize; }

  // The first enabled camera on an active object tagged "MainCamera" in the current World,
  // in creation order; none when there is no such camera.
  static Camera* main();

  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // Screen pixels of a world point; z is its distance in front of the camera (negative: behind).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The ray from the near plane through a screen point (orthographic: along forward).
  Ray ScreenPointToRay(Vector2 screen) const;

 private:
  // Screen pixels to -1..1 across the view, and back.
  Vector2 ToNormalized(Vector2 screen) const;
  float halfHeightAt(float distance) const;
  bool aspectSet_ = false;
  float aspect_ = 1;
};

}  // namespace Engine
