/*
 * Implements the quaternion work: building rotations from an axis or Euler angles, applying them
 * to vectors, reading the angles back, and measuring or blending between two rotations. Euler()
 * and eulerAngles() must keep the same axis order, or a round trip returns a different rotation.
 */
#include "engine/Math.h"

namespace Engine {

Vector3 Quaternion::operator*(Vector3 v) const {
  // v' = q v q*, expanded.
  float qx2 = x * 2, qy2 = y * 2, qz2 = z * 2;
  // These doubled products form a pure rotation only for a unit quaternion. For 90 degrees about
  // y, wy is 1, so (0, 0, 1) turns into (1, 0, 0).
  float xx = x * qx2, yy = y * qy2, zz = z * qz2;
  float xy = x * qy2, xz = x * qz2, yz = y * qz2;
  float wx = w * qx2, wy = w * qy2, wz = w * qz2;
  return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
          (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
          (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
}

Quaternion Quaternion::normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < Mathf::Epsilon) return identity();
  return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  // A quaternion stores half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  // Rotation about z first, then x, then y: q = qy * qx * qz.
  Quaternion qx = AngleAxis(ex, {1, 0, 0});
  Quaternion qy = AngleAxis(ey, {0, 1, 0});
  Quaternion qz = AngleAxis(ez, {0, 0, 1});
  return qy * qx * qz;
}

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
  if (r < 0) r += 360.0f;
  if (r >= 359.9995f) r = 0;  // keep -0.0001 from showing as 360
  return r;
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  Quaternion q = normalized();
  float sinX = 2 * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine just past 1, where asin would return NaN.
  sinX = Mathf::Clamp(sinX, -1, 1);
  float ex, ey, ez;
  if (std::fabs(sinX) > 0.99999f) {
    // Gimbal lock: put everything into y.
    ex = std::asin(sinX);
    // With x at 90 degrees, y and z turn about the same axis and only their difference survives:
    // Euler(90, 30, 10) reads back as about (90, 20, 0).
    ey = std::atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
    ez = 0;
  } else {
    ex = std::asin(sinX);
    ey = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z));
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  float d = std::fabs(Dot(a.normalized(), b.normalized()));
  d = std::min(d, 1.0f);
  // Near 1 acos is too sensitive to rounding, so rotations less than about 0.16 degrees apart
  // count as equal.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
  Quaternion b = b0;
  float cosom = Dot(a, b);
  // q and -q are the same rotation; flipping b makes the blend take the shorter arc.
  if (cosom < 0) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float s0, s1;
  // For nearly equal rotations sinom approaches 0 and the division would blow up, so plain linear
  // weights are used. A dot product rounded above 1 also lands there and never reaches acos.
  if (1 - cosom > 1e-5f) {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    s0 = std::sin((1 - t) * omega) / sinom;
    s1 = std::sin(t * omega) / sinom;
  } else {
    s0 = 1 - t;
    s1 = t;
  }
  return Quaternion{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w}.normalized();
}

}  // namespace Engine
