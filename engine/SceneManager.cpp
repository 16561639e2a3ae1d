/*
 * Switches scenes by name. Load checks the name, then runs LoadNow at once or, inside a frame,
 * leaves the name in pending_ for ApplyPending, so a later Load in that frame replaces an earlier
 * one.
 */
#include "engine/SceneManager.h"

#include "engine/Debug.h"
#include "engine/World.h"

namespace Engine {

void SceneManager::Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

bool SceneManager::Load(const std::string& name) {
  if (!Has(name)) {
    Debug::LogError("Scene '{0}' couldn't be loaded because it has not been registered", name);
    return false;
  }
  if (world_.inFrame()) {
    pending_ = name;
  } else {
    LoadNow(name);
  }
  return true;
}

void SceneManager::ApplyPending() {
  if (pending_.empty()) return;
  // Emptied before the load, so a name stored in pending_ while the builder runs is kept.
  std::string name = std::exchange(pending_, {});
  LoadNow(name);
}

void SceneManager::LoadNow(const std::string& name) {
  // Collected first, so the walk over roots() is finished before a root is destroyed.
  std::vector<Ref<GameObject>> doomed;
  for (Transform* root : world_.roots())
    if (!root->gameObject().dontDestroyOnLoad) doomed.emplace_back(root->gameObject());
  for (auto& r : doomed)
    if (r) world_.DestroyImmediate(*r);
  active_ = name;
  World::BuildScope scope(world_);
  builders_[name](world_);
}

bool SceneManager::LoadScene(const std::string& name) {
  World* w = World::Current();
  return w && w->scenes().Load(name);
}

std::string SceneManager::GetActiveSceneName() {
  World* w = World::Current();
  return w ? w->scenes().activeSceneName() : std::string{};
}

}  // namespace Engine
