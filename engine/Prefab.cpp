/*
 * Runs a shared builder on a freshly made root object; the overload without a world picks one and
 * calls the other.
 */
#include "engine/Prefab.h"

#include "engine/World.h"

namespace Engine {

// An empty function is stored as null, which is what marks the prefab as "none".
Prefab::Prefab(std::string name, Builder builder)
    : name_(std::move(name)), builder_(builder ? std::make_shared<const Builder>(std::move(builder)) : nullptr) {}

GameObject* Prefab::Instantiate(Transform* parent) const {
  World* world = parent ? &parent->gameObject().world() : World::Current();
  if (!world) return nullptr;
  return Instantiate(*world, parent);
}

GameObject* Prefab::Instantiate(World& world, Transform* parent) const {
  if (!builder_) return nullptr;
  World::BuildScope scope(world);
  GameObject& root = world.CreateGameObject(name_, parent);
  (*builder_)(root);
  return &root;
}

}  // namespace Engine
