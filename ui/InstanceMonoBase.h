#pragma once
// Base of scene objects that exist once and are reached through T::Instance. The first
// object of T to wake up becomes the instance and survives scene changes; a later duplicate
// destroys its whole object without running _Awake. Instance is a weak handle, so once the
// instance is destroyed it reads as none rather than dangling.

#include "engine/GameObject.h"
#include "engine/World.h"

namespace Korvane::Utils {

template <class T>
class InstanceMonoBase : public Engine::Component {
 public:
  inline static Engine::Ref<T> Instance;

  // Derived classes set themselves up in _Awake; it runs once, for the surviving instance.
  virtual void _Awake() {}

  void Awake() final {
    if (Instance) {
      Engine::Destroy(gameObject());
      return;
    }
    Instance = Engine::Ref<T>(GetComponent<T>());
    transform().root()->gameObject().dontDestroyOnLoad = true;
    _Awake();
  }
};

}  // namespace Korvane::Utils
