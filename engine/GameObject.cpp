/*
 * Keeps an object's component list and active state in step with its World. The constructor puts
 * the Transform straight into the list, while later components go through Attach, which also
 * indexes and registers them. Components taken out move to the World's deadComponents_ and are not
 * freed on the spot. SetActive changes the object's own flag, and RefreshActiveInHierarchy carries
 * the effect down the tree.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/World.h"

namespace Engine {

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(&world) {
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->gameObject_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  world_->Index(raw);
  world_->Register(raw);
}

// The new transform takes over the old one's slot in the list. The old one stays alive in
// deadComponents_, because ReindexTransform is still given its pointer.
void GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
  t->gameObject_ = this;
  Transform* old = transform_;
  t->AdoptFrom(*old);
  transform_ = t.get();
  for (auto& c : components_) {
    if (c.get() == old) {
      old->destroyed_ = true;
      old->MarkDestroyed();
      world_->deadComponents_.push_back(std::move(c));
      c = std::move(t);
      world_->ReindexTransform(*this, old, transform_);
      break;
    }
  }
}

void GameObject::RemoveComponent(Component* c) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (it->get() == c) {
      world_->deadComponents_.push_back(std::move(*it));
      components_.erase(it);
      world_->registriesHaveDead_ = true;
      world_->NoteStructureChanged();
      return;
    }
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  Transform* p = transform_->parent();
  bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  // Set before the children are visited, since each child reads its parent's flag. A child that is
  // itself switched off sees no change, so its branch is left alone.
  activeInHierarchy_ = now;
  world_->NoteStructureChanged();
  if (!now) ++activationEpoch_;
  if (now) world_->OnBecameActive(*this);
  for (Transform* child : transform_->children()) child->gameObject().RefreshActiveInHierarchy();
}

std::string GameObject::Path() const {
  std::string path = name;
  for (Transform* p = transform_->parent(); p; p = p->parent()) path = p->gameObject().name + "/" + path;
  return path;
}

}  // namespace Engine
