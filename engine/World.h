#pragma once
// The World owns every object of a running game (or of one test) and runs the frame:
//   input -> Awake/Start of new components -> Update -> routines -> tweens ->
//   end-of-frame destroys and scene loads -> render -> OnGUI.
// The static helpers (Time, Input, Random, Prefs, SceneManager, FindObjectOfType) talk to the
// current world: the most recently made one that is still alive, or the one made current.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace Engine {

class RoutineScheduler;
class TweenManager;
class InputState;
class SceneManager;
class RandomState;
class PrefsStore;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  void MakeCurrent();
  // How many worlds exist now (tests check that none outlives its test).
  static size_t LiveCount();

  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);

  // Takes effect at the end of the frame; the object stays usable until then.
  void Destroy(GameObject& obj);
  void Destroy(Component& c);
  // At once: OnDestroy runs and every Ref to it reads none from here on.
  void DestroyImmediate(GameObject& obj);
  void DestroyImmediate(Component& c);

  // Live objects in creation order; inactive ones only when asked for. Each type asked for gets
  // a registry that the world keeps as components come and go, so a search walks only the
  // components of that type.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const Entry& e : RegistryOf<T>().items)
      if (Usable(e, includeInactive)) return static_cast<T*>(e.as);
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObjectOfType<T>([&out](T& t) { out.push_back(&t); }, includeInactive);
    return out;
  }
  // The first that `pred` accepts, in the same order.
  template <class T, class P>
  T* FindObjectOfType(P&& pred, bool includeInactive = false) const {
    for (const Entry& e : RegistryOf<T>().items)
      if (Usable(e, includeInactive) && pred(*static_cast<T*>(e.as))) return static_cast<T*>(e.as);
    return nullptr;
  }
  // The same components as FindObjectsOfType, in the same order, without making a list; `f`
  // must not add components of this type.
  template <class T, class F>
  void ForEachObjectOfType(F&& f, bool includeInactive = false) const {
    const Registry& r = RegistryOf<T>();
    for (size_t i = 0; i < r.items.size(); ++i)  // by index: f may add components
      if (Usable(r.items[i], includeInactive)) f(*static_cast<T*>(r.items[i].as));
  }
  // A bare name: the first active object with that name. A name with '/': a path from a root.
  GameObject* Find(std::string_view nameOrPath) const;
  // Like Find, inactive objects included.
  GameObject* FindIncludingInactive(std::string_view nameOrPath) const;

  const std::vector<Transform*>& roots() const { return roots_; }
  // Grows whenever the scene's shape changes: an object made or destroyed, a component added or
  // removed, an object turned on or off, moved to another parent or among its siblings.
  uint64_t structureVersion() const { return structureVersion_; }
  void NoteStructureChanged() { ++structureVersion_; }
  // What the renderer drew last: the frame it drew in, and a version that grows whenever a frame
  // drawn differs from the one drawn before it (the renderer tells, by a fingerprint).
  void NoteFrameDrawn(uint64_t fingerprint);
  uint64_t drawnVersion() const { return drawnVersion_; }
  long drawnAtFrame() const { return drawnAtFrame_; }
  size_t objectCount() const;

  // One frame, `unscaledDelta` seconds after the previous one.
  void Tick(float unscaledDelta);
  // Seconds after the last frame until the world has something to do on its own: 0 when a
  // tween plays, a routine waits for the next frame or a condition, or objects wait to start;
  // the end of the nearest timed wait; infinity when nothing waits. Behaviours that act in
  // Update on their own are not seen here: an idle loop still ticks now and then.
  double SecondsUntilNextDue() const;
  bool inFrame() const { return inFrame_; }

  // While a build scope is open (prefab and scene builders), Awake waits until the outermost
  // scope closes, so the builder's field values are in place when Awake reads them.
  class BuildScope {
   public:
    explicit BuildScope(World& w) : w_(w) { ++w_.buildDepth_; }
    ~BuildScope() { w_.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    World& w_;
  };

  // Application events, passed to every awake component.
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);

  // Real wall clock for realtimeSinceStartup (windowed play); off for fixed steps.
  void SetRealClock(bool on);

  // Screen size in pixels, as the backend reports it.
  int screenWidth = 540;
  int screenHeight = 960;

  // Set by the backend: drawing of the frame, and the immediate-mode GUI frame around OnGUI.
  std::function<void()> onRender;
  std::function<void()> onGuiBegin;
  std::function<void()> onGuiEnd;

  TimeState& time() { return time_; }
  RoutineScheduler& routines() { return *routines_; }
  TweenManager& tweens() { return *tweens_; }
  InputState& input() { return *input_; }
  SceneManager& scenes() { return *scenes_; }
  RandomState& random() { return *random_; }
  PrefsStore& prefs() { return *prefs_; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  void Register(Component* c);
  void AwakeNow(Component* c);
  void EndBuild();
  void OnBecameActive(GameObject& obj);
  void RunStarts();
  void RunUpdates();
  void RunOnGUI();
  void FlushDestroys();
  void CollectGarbage();
  void DestroySubtree(GameObject& obj);
  void DestroyAll();

  // One registry per component type asked for, kept in object creation order (then the order
  // of the components on the object).
  struct Entry {
    Component* component;
    void* as;  // the component as the registry's type
    uint64_t order;
  };
  struct Registry {
    void* (*cast)(Component*) = nullptr;
    std::vector<Entry> items;
  };
  template <class T>
  static void* CastTo(Component* c) {
    return dynamic_cast<T*>(c);
  }
  static size_t NextRegistrySlot();
  template <class T>
  static size_t RegistrySlot() {
    static const size_t slot = NextRegistrySlot();
    return slot;
  }
  template <class T>
  const Registry& RegistryOf() const {
    size_t slot = RegistrySlot<T>();
    if (slot < registries_.size() && registries_[slot]) return *registries_[slot];
    return MakeRegistry(slot, &CastTo<T>);
  }
  const Registry& MakeRegistry(size_t slot, void* (*cast)(Component*)) const;
  static bool Usable(const Entry& e, bool includeInactive);
  // Whether components of `c`'s own type belong in registry `slot` (worked out once per type).
  bool Belongs(Component* c, size_t slot) const;
  void Index(Component* c);
  void ReindexTransform(GameObject& obj, Component* old, Component* now);
  void DropDeadEntries();

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<Transform*> roots_;
  std::vector<Component*> behaviours_;  // every non-transform component, in creation order
  std::vector<Component*> pendingAwake_;
  std::vector<Component*> pendingStart_;
  std::vector<Ref<GameObject>> pendingDestroyObjects_;
  std::vector<Ref<Component>> pendingDestroyComponents_;
  mutable std::vector<std::unique_ptr<Registry>> registries_;
  mutable std::unordered_map<const std::type_info*, std::vector<int8_t>> belongs_;
  bool registriesHaveDead_ = false;
  uint64_t nextSerial_ = 0;
  uint64_t structureVersion_ = 0;
  uint64_t drawnFingerprint_ = 0, drawnVersion_ = 0;
  long drawnAtFrame_ = -1;
  int buildDepth_ = 0;
  bool inFrame_ = false;
  bool realClock_ = false;
  double realClockStart_ = 0;
  World* previous_ = nullptr;

  TimeState time_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<InputState> input_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<RandomState> random_;
  std::unique_ptr<PrefsStore> prefs_;
};

inline bool World::Usable(const Entry& e, bool includeInactive) {
  const Component* c = e.component;
  return !c->destroyed_ && c->gameObject().IsAlive() && (includeInactive || c->gameObject().activeInHierarchy());
}

// Shorthands for the current world.
void Destroy(GameObject& obj);
void Destroy(Component& c);
void DestroyImmediate(GameObject& obj);
void DestroyImmediate(Component& c);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  World* w = World::Current();
  return w ? w->FindObjectOfType<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  World* w = World::Current();
  return w ? w->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace Engine
