#pragma once
// A template for object trees: a name and a builder that makes the children and sets the
// fields, as an editor prefab would. Instantiate makes a root object named after the prefab
// and runs the builder on it inside a build scope, so Awake sees the finished fields.
// A default-made Prefab is "none": it tests false and instantiates nothing.

#include <functional>
#include <memory>
#include <string>

namespace Engine {

class GameObject;
class Transform;
class World;

class Prefab {
 public:
  using Builder = std::function<void(GameObject& root)>;

  Prefab() = default;
  Prefab(std::string name, Builder builder);

  const std::string& name() const { return name_; }
  explicit operator bool() const { return builder_ != nullptr; }
  bool operator==(const Prefab& o) const { return builder_ == o.builder_; }

  // Under `parent` (local values as the builder set them) in the parent's world, or as a root
  // of the current world. None for an empty prefab or when there is no world.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  GameObject* Instantiate(World& world, Transform* parent = nullptr) const;

 private:
  std::string name_;
  std::shared_ptr<const Builder> builder_;  // shared: copies of a prefab are the same template
};

}  // namespace Engine
