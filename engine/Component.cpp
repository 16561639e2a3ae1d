/*
 * Forwards a component's queries to its GameObject and its coroutine calls to the World's routine
 * scheduler. The link is gameObject_, which is set only on attachment, so a component's
 * constructor must not use these methods.
 */
#include "engine/Component.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/RoutineScheduler.h"
#include "engine/World.h"

namespace Engine {

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name; }

bool Component::isActiveAndEnabled() const {
  return enabled && !destroyed_ && gameObject_->activeInHierarchy();
}

Coroutine Component::StartCoroutine(Routine routine) {
  // Only the object's state and destruction count here: a disabled component on an active object
  // can still start routines.
  if (destroyed_ || !gameObject_->activeInHierarchy()) {
    Debug::LogWarning("Coroutine couldn't be started because the game object '{0}' is inactive!",
                      gameObject_->name);
    return {};
  }
  return world().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(Coroutine c) {
  if (c) world().routines().Stop(c);
}

void Component::StopAllCoroutines() { world().routines().StopAll(*this); }

}  // namespace Engine
