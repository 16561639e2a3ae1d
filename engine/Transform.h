#pragma once
// Position, rotation and scale of a GameObject relative to its parent, and the hierarchy:
// an ordered list of children, child lookup by path ("guide/BottomPoint") and sibling order.
// Local values are plain fields; world values are computed through the parents.

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Transform : public Component {
 public:
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale{1, 1, 1};

  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world position, rotation and scale as they were.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform* root();

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Path of child names separated by '/', relative to this transform; none when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;

  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  Vector3 position() const { return TransformPoint({}) ; }
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { localRotation = Quaternion::Euler(e); }
  Vector3 lossyScale() const;

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 dir) const { return rotation() * dir; }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  // Used when a specialised transform (a UI rectangle) replaces this one on its object.
  virtual void AdoptFrom(Transform& old);

 private:
  friend class GameObject;
  friend class World;
  std::vector<Transform*>& SiblingList();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace Engine
