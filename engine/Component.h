#pragma once
// A behaviour attached to a GameObject. The World calls the hooks:
//   Awake  - once, when the component first exists on an active object (after a prefab or
//            scene builder has finished setting fields);
//   Start  - once, at the start of the first frame the component is active and enabled;
//   Update - every frame while active and enabled; OnGUI after rendering;
//   OnDestroy - once, when it or its object is destroyed (only if Awake ran).
// Include "engine/GameObject.h" for the template helpers.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;

  // Disabled components get no Start/Update/OnGUI calls; their routines keep running.
  bool enabled = true;
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnGUI() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}

  // Runs the routine at once up to its first wait. Refused (with a warning) on an inactive object.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine c);
  void StopAllCoroutines();

  // Kinds the engine looks for on every frame, marked by their constructors so that finding
  // them takes no cast.
  enum Kind : uint8_t { kGraphic = 1, kCanvasGroup = 2, kRectMask = 4, kCanvas = 8 };
  bool IsKind(Kind k) const { return (kinds_ & k) != 0; }
  // Destroyed (its OnDestroy has run or is running): GetComponent no longer finds it.
  bool destroyed() const { return destroyed_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

 protected:
  void MarkKind(Kind k) { kinds_ = static_cast<uint8_t>(kinds_ | k); }

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  uint8_t kinds_ = 0;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;  // OnDestroy has run / is running
};

}  // namespace Engine
