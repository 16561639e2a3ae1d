/*
 * Keeps the hierarchy as raw pointers: a transform is listed among its parent's children or,
 * without a parent, among its world's roots. World values are not stored but worked out through
 * the parents on each call, and the setters convert back into the parent's frame. Reparenting and
 * reordering also tell the world that its structure changed.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace Engine {

// The answer depends on parent_, so a move must ask once before changing it and once after.
std::vector<Transform*>& Transform::SiblingList() {
  return parent_ ? parent_->children_ : gameObject().world().roots_;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Refuse cycles: a transform cannot go below its own child.
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;
  // Taken before the parent changes, since these are computed through it.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  auto& oldList = SiblingList();
  std::erase(oldList, this);
  parent_ = newParent;
  SiblingList().push_back(this);
  gameObject().world().NoteStructureChanged();

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // World scale 2 under a parent scale of 4 gives local 0.5. On an axis where the parent's scale
    // is 0 no local value can restore the world one, so the world value is kept as it is.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
  }
  gameObject().RefreshActiveInHierarchy();
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Goes down one name at a time and takes the first child that matches, without turning back: of
// two children with the same name only the first is searched. An empty path gives null, not this
// transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  auto& list = const_cast<Transform*>(this)->SiblingList();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = SiblingList();
  std::erase(list, this);
  // The index counts after removal: in A, B, C, moving A to 1 gives B, A, C, and moving it to 9
  // gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  gameObject().world().NoteStructureChanged();
}

void Transform::SetAsLastSibling() {
  auto& list = SiblingList();
  std::erase(list, this);
  list.push_back(this);
  gameObject().world().NoteStructureChanged();
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  Vector3 local = localRotation * Vector3::Scale(localScale, p) + localPosition;
  return parent_ ? parent_->TransformPoint(local) : local;
}

// Undoes TransformPoint in reverse, outermost parent first, then offset, rotation and scale. An
// axis scaled to 0 cannot be undone and gives 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vector3 unrotated = localRotation.Inverse() * (inParent - localPosition);
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(unrotated.x, localScale.x), safeDiv(unrotated.y, localScale.y), safeDiv(unrotated.z, localScale.z)};
}

void Transform::SetPosition(Vector3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world) {
  localRotation = parent_ ? (parent_->rotation().Inverse() * world).normalized() : world;
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale) : localScale;
}

void Transform::AdoptFrom(Transform& old) {
  localPosition = old.localPosition;
  localRotation = old.localRotation;
  localScale = old.localScale;
  // The parent must be copied before SiblingList is asked below, so that it returns the list
  // holding the old transform. Its entry is overwritten in place, which keeps the sibling order.
  parent_ = old.parent_;
  children_ = std::move(old.children_);
  old.children_.clear();
  for (Transform* c : children_) c->parent_ = this;
  auto& list = SiblingList();
  for (auto& entry : list)
    if (entry == &old) entry = this;
  old.parent_ = nullptr;
}

}  // namespace Engine
