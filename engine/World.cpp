/*
 * Owns the game objects and drives them frame by frame: Tick moves the clocks on, runs hooks,
 * routines and tweens, then carries out queued destroys and scene changes before anything is
 * drawn. Destroying an object marks it and runs its hooks at once, but its memory is held until
 * CollectGarbage, because several lists keep raw pointers to components. Registries cache the
 * components that match a type, ordered by the creation of their objects. One world is current at
 * a time, through a pointer shared by the whole process that Tick switches and puts back.
 */
#include "engine/World.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <typeinfo>
#include <exception>

#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneManager.h"
#include "engine/tween/TweenManager.h"

namespace Engine {

namespace {
World* g_current = nullptr;
// Every live world, so that one going away is never made current again (a test may make its
// next world before the last one is gone).
std::vector<World*> g_live;

// A steady clock does not jump when the system time is set; only differences between two readings
// mean anything.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A throwing hook must not take the whole frame down: log it, as the engine's console would.
template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Debug::LogError("{0}.{1} threw: {2}", c->gameObject().name, hook, e.what());
  } catch (...) {
    Debug::LogError("{0}.{1} threw an unknown exception", c->gameObject().name, hook);
  }
}
}  // namespace

World::World()
    : routines_(std::make_unique<RoutineScheduler>()),
      tweens_(std::make_unique<TweenManager>()),
      input_(std::make_unique<InputState>()),
      scenes_(std::make_unique<SceneManager>(*this)),
      random_(std::make_unique<RandomState>()),
      prefs_(std::make_unique<PrefsStore>()) {
  previous_ = g_current;
  g_current = this;
  g_live.push_back(this);
}

World::~World() {
  World* saved = g_current;
  // Hooks and destructors that run during the teardown must find this world as the current one.
  g_current = this;
  // Routines first: their frames may hold handles into objects that are still alive now.
  routines_->Clear();
  DestroyAll();
  // OnDestroy hooks may have started new routines during DestroyAll.
  routines_->Clear();
  tweens_->KillAll();
  prefs_->SaveIfDirty();
  registries_.clear();
  deadComponents_.clear();
  deadObjects_.clear();
  g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
  // Worlds made while this one was current fall back to what it fell back to.
  for (World* w : g_live)
    if (w->previous_ == this) w->previous_ = previous_;
  g_current = (saved == this) ? previous_ : saved;
}

World* World::Current() { return g_current; }
size_t World::LiveCount() { return g_live.size(); }
void World::MakeCurrent() { g_current = this; }

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  ref.serial_ = nextSerial_++;
  objects_.push_back(std::move(obj));
  // Every object starts as a root; SetParent then moves it out of this list. Passing false keeps
  // its local values, so it is placed relative to the parent.
  roots_.push_back(&ref.transform());
  Index(&ref.transform());
  NoteStructureChanged();
  if (parent) ref.transform().SetParent(parent, false);
  return ref;
}

size_t World::NextRegistrySlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

// The answer depends only on the concrete type, so the cast runs once per type and slot and is
// remembered: -1 not asked yet, 0 no, 1 yes. The slot must already hold a registry with its cast
// set.
bool World::Belongs(Component* c, size_t slot) const {
  std::vector<int8_t>& known = belongs_[&typeid(*c)];
  if (known.size() <= slot) known.resize(registries_.size() > slot ? registries_.size() : slot + 1, -1);
  if (known[slot] < 0) known[slot] = registries_[slot]->cast(c) ? 1 : 0;
  return known[slot] == 1;
}

const World::Registry& World::MakeRegistry(size_t slot, void* (*cast)(Component*)) const {
  if (registries_.size() <= slot) registries_.resize(slot + 1);
  registries_[slot] = std::make_unique<Registry>();
  Registry& r = *registries_[slot];
  r.cast = cast;
  // Walking the objects in their stored order yields entries sorted by serial, which the binary
  // searches in Index and ReindexTransform rely on.
  for (const auto& o : objects_)
    for (const auto& c : o->components_)
      if (!c->destroyed_ && Belongs(c.get(), slot)) r.items.push_back({c.get(), cast(c.get()), o->serial_});
  return r;
}

void World::Index(Component* c) {
  uint64_t order = c->gameObject().serial_;
  for (size_t slot = 0; slot < registries_.size(); ++slot) {
    Registry* r = registries_[slot].get();
    // A slot is empty when this world has no registry for it; MakeRegistry picks up the existing
    // components if it is made later.
    if (!r || !Belongs(c, slot)) continue;
    // After everything of its object already listed: most components go on the newest object.
    auto at = r->items.end();
    // With orders 1, 2, 2, 5, a new component of object 2 goes in just before the 5.
    if (!r->items.empty() && r->items.back().order > order)
      at = std::upper_bound(r->items.begin(), r->items.end(), order,
                            [](uint64_t o, const Entry& e) { return o < e.order; });
    r->items.insert(at, {c, r->cast(c), order});
  }
  NoteStructureChanged();
}

void World::ReindexTransform(GameObject& obj, Component* old, Component* now) {
  // The new transform takes the old one's place, first on its object.
  for (size_t slot = 0; slot < registries_.size(); ++slot) {
    Registry* r = registries_[slot].get();
    if (!r) continue;
    std::erase_if(r->items, [old](const Entry& e) { return e.component == old; });
    if (!Belongs(now, slot)) continue;
    // The lower bound puts it ahead of its object's other entries: with orders 1, 2, 5, a
    // transform of object 2 lands before the 2.
    auto at = std::lower_bound(r->items.begin(), r->items.end(), obj.serial_,
                               [](const Entry& e, uint64_t o) { return e.order < o; });
    r->items.insert(at, {now, r->cast(now), obj.serial_});
  }
  NoteStructureChanged();
}

void World::DropDeadEntries() {
  if (!registriesHaveDead_) return;
  registriesHaveDead_ = false;
  // Reads a flag inside each component, so this must run while the destroyed ones are still in
  // memory.
  for (auto& r : registries_)
    if (r) std::erase_if(r->items, [](const Entry& e) { return e.component->destroyed_; });
}

void World::Register(Component* c) {
  behaviours_.push_back(c);
  // During a build Awake waits until the outermost EndBuild, when the objects are put together. A
  // component on an inactive object gets no Awake here; OnBecameActive sees to it.
  if (buildDepth_ > 0) {
    pendingAwake_.push_back(c);
  } else if (c->gameObject().activeInHierarchy()) {
    AwakeNow(c);
  }
}

void World::AwakeNow(Component* c) {
  if (c->awoken_ || c->destroyed_) return;
  // Set before the hook runs, so that a nested activation cannot wake it twice. Start is queued
  // first too, so it still comes if Awake throws.
  c->awoken_ = true;
  pendingStart_.push_back(c);
  Guarded(c, "Awake", [c] { c->Awake(); });
}

void World::EndBuild() {
  if (--buildDepth_ > 0) return;
  // Awake may add components (and so more pending ones): walk by index.
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i];
    // Those on inactive objects drop out of the list here and are picked up again by
    // OnBecameActive.
    if (!c->destroyed_ && c->gameObject().activeInHierarchy()) AwakeNow(c);
  }
  pendingAwake_.clear();
}

void World::OnBecameActive(GameObject& obj) {
  for (auto& c : obj.components_) {
    if (dynamic_cast<Transform*>(c.get())) continue;
    if (c->awoken_ || c->destroyed_) continue;
    if (buildDepth_ > 0) {
      // A component may get listed twice during one build; AwakeNow skips the second time.
      pendingAwake_.push_back(c.get());
    } else {
      AwakeNow(c.get());
    }
  }
}

void World::Destroy(GameObject& obj) {
  if (obj.destroyRequested_ || !obj.IsAlive()) return;
  obj.destroyRequested_ = true;
  pendingDestroyObjects_.emplace_back(obj);
}

void World::Destroy(Component& c) {
  if (c.destroyed_) return;
  pendingDestroyComponents_.emplace_back(c);
}

void World::DestroyImmediate(GameObject& obj) {
  if (!obj.IsAlive()) return;
  obj.destroyRequested_ = true;
  // Only the top of the subtree is unlinked from its siblings; the objects below go down with it.
  std::erase(obj.transform().SiblingList(), &obj.transform());
  obj.transform().parent_ = nullptr;
  DestroySubtree(obj);
}

void World::DestroySubtree(GameObject& obj) {
  // Children first go down with their parent; each OnDestroy runs once.
  registriesHaveDead_ = true;
  NoteStructureChanged();
  // A copy, because OnDestroy hooks may change the child list before it is walked below.
  std::vector<Transform*> children = obj.transform().children();
  for (auto& c : obj.components_) {
    if (c->destroyed_) continue;
    // Set before the hook, so a hook that destroys its own component again finds nothing to do.
    // Components that never had Awake get no OnDestroy.
    c->destroyed_ = true;
    if (c->awoken_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
  }
  // A separate pass, so every hook of this object has run before the first component is marked.
  for (auto& c : obj.components_) c->MarkDestroyed();
  obj.MarkDestroyed();
  for (Transform* child : children)
    if (child->gameObject().IsAlive()) DestroySubtree(child->gameObject());
}

void World::DestroyImmediate(Component& c) {
  if (c.destroyed_) return;
  if (&c == &c.gameObject().transform()) {
    Debug::LogError("Can't remove the Transform of '{0}': destroy the object instead", c.gameObject().name);
    return;
  }
  c.destroyed_ = true;
  registriesHaveDead_ = true;
  if (c.awoken_) Guarded(&c, "OnDestroy", [&] { c.OnDestroy(); });
  c.MarkDestroyed();
  c.gameObject().RemoveComponent(&c);
}

void World::FlushDestroys() {
  // Destroying may ask for more destroys; loop until quiet.
  while (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty()) {
    // The batch is moved out first: hooks may queue more destroys, which must not grow the list
    // being walked. Those wait for the next round.
    auto comps = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    for (auto& c : comps)
      if (c) DestroyImmediate(*c);
    auto objs = std::move(pendingDestroyObjects_);
    pendingDestroyObjects_.clear();
    for (auto& o : objs)
      if (o) DestroyImmediate(*o);
  }
}

void World::CollectGarbage() {
  // Before anything is freed: the registries must not point at it.
  DropDeadEntries();
  std::erase_if(behaviours_, [](Component* c) { return c->destroyed_; });
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
  // Dead objects move to a list of their own, so objects_ is already in order when their
  // destructors run at the end.
  for (auto& o : objects_)
    if (!o->IsAlive()) deadObjects_.push_back(std::move(o));
  std::erase_if(objects_, [](const auto& o) { return o == nullptr; });
  deadComponents_.clear();
  deadObjects_.clear();
}

void World::RunStarts() {
  // A component made during Start gets its Start next frame.
  auto batch = std::move(pendingStart_);
  pendingStart_.clear();
  std::vector<Component*> later;
  for (Component* c : batch) {
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      // Not active and enabled yet: it keeps its place for a later frame, ahead of components
      // queued during this batch.
      later.push_back(c);
      continue;
    }
    c->started_ = true;
    Guarded(c, "Start", [c] { c->Start(); });
  }
  later.insert(later.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_ = std::move(later);
}

void World::RunUpdates() {
  // The count is fixed beforehand, so components added by a hook wait for the next frame. Walking
  // by index matters because adding may move the vector's storage; destroyed entries stay until
  // CollectGarbage.
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (c->started_ && c->isActiveAndEnabled()) Guarded(c, "Update", [c] { c->Update(); });
  }
}

void World::RunOnGUI() {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (c->started_ && c->isActiveAndEnabled()) Guarded(c, "OnGUI", [c] { c->OnGUI(); });
  }
}

void World::Tick(float unscaledDelta) {
  World* saved = g_current;
  g_current = this;
  inFrame_ = true;

  if (unscaledDelta < 0) unscaledDelta = 0;
  time_.unscaledDeltaTime = unscaledDelta;
  // The cap comes before the scale: a stall of 0.5 s with a cap of 1/3 s and a scale of 2 moves
  // game time by about 0.67 s, while the unscaled clock moves by the full 0.5 s.
  time_.deltaTime = std::min(unscaledDelta, time_.maximumDeltaTime) * time_.timeScale;
  time_.unscaledTime += unscaledDelta;
  time_.time += time_.deltaTime;
  time_.realtime = realClock_ ? WallSeconds() - realClockStart_ : time_.unscaledTime;
  ++time_.frameCount;

  RunStarts();
  RunUpdates();
  routines_->Tick();
  tweens_->Update(time_.deltaTime, time_.unscaledDeltaTime);
  // Queued destroys go first, then the scene change, and only then is memory freed, so that
  // drawing and GUI hooks below run after all three.
  FlushDestroys();
  scenes_->ApplyPending();
  CollectGarbage();
  if (onRender) onRender();
  if (onGuiBegin) onGuiBegin();
  RunOnGUI();
  if (onGuiEnd) onGuiEnd();
  prefs_->SaveIfDirty();
  input_->EndFrame();

  inFrame_ = false;
  g_current = saved;
}

void World::NoteFrameDrawn(uint64_t fingerprint) {
  // The version rises on the first drawing and whenever the fingerprint changes: 7, 7, 9 raises it
  // twice.
  if (drawnAtFrame_ < 0 || fingerprint != drawnFingerprint_) ++drawnVersion_;
  drawnFingerprint_ = fingerprint;
  drawnAtFrame_ = time_.frameCount;
}

double World::SecondsUntilNextDue() const {
  // Zero means a frame is needed right away: something waits to be destroyed or a tween is
  // playing.
  if (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty() || tweens_->AnyPlaying()) return 0;
  // Components of inactive objects wait for their Awake and Start until those objects wake.
  for (const auto* list : {&pendingAwake_, &pendingStart_})
    for (Component* c : *list)
      if (!c->destroyed_ && c->gameObject().activeInHierarchy()) return 0;
  return routines_->SecondsUntilDue(time_.time, time_.realtime, time_.timeScale);
}

void World::SetRealClock(bool on) {
  realClock_ = on;
  // The start is set back so the clock carries on without a jump: at realtime 12 and wall time 500
  // it becomes 488, and half a second later the clock reads 12.5.
  realClockStart_ = WallSeconds() - time_.realtime;
}

void World::SendApplicationPause(bool paused) {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    // Asks only for Awake, not for being active or enabled, so disabled components hear of a pause
    // as well.
    if (c->awoken_ && !c->destroyed_) Guarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
  }
}

void World::SendApplicationFocus(bool focused) {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = behaviours_[i];
    if (c->awoken_ && !c->destroyed_) Guarded(c, "OnApplicationFocus", [c, focused] { c->OnApplicationFocus(focused); });
  }
}

void World::DestroyAll() {
  // An OnDestroy hook may create new objects, so this repeats until no root is left. Each round
  // walks a copy, since destroying a root takes it out of roots_.
  while (!roots_.empty()) {
    std::vector<Transform*> roots = roots_;
    for (Transform* r : roots)
      if (r->gameObject().IsAlive()) DestroyImmediate(r->gameObject());
  }
  pendingDestroyObjects_.clear();
  pendingDestroyComponents_.clear();
  CollectGarbage();
}

static GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& objects,
                          const std::vector<Transform*>& roots, std::string_view what, bool includeInactive) {
  auto usable = [&](const GameObject& o) { return o.IsAlive() && (includeInactive || o.activeInHierarchy()); };
  if (what.find('/') == std::string_view::npos) {
    // A plain name is looked up among all objects at any depth, and the first usable one in the
    // list wins.
    for (auto& o : objects)
      if (o && usable(*o) && o->name == what) return o.get();
    return nullptr;
  }
  if (what.front() == '/') what.remove_prefix(1);
  // "canvas/panel/title" looks for a root called "canvas" and below it for "panel/title". Roots
  // sharing that name are tried in turn until one leads to a usable object.
  size_t slash = what.find('/');
  std::string_view first = what.substr(0, slash);
  std::string_view rest = what.substr(slash + 1);
  for (Transform* r : roots) {
    if (r->gameObject().name != first) continue;
    if (Transform* t = r->Find(rest))
      if (usable(t->gameObject())) return &t->gameObject();
  }
  return nullptr;
}

GameObject* World::Find(std::string_view nameOrPath) const { return FindIn(objects_, roots_, nameOrPath, false); }
GameObject* World::FindIncludingInactive(std::string_view nameOrPath) const {
  return FindIn(objects_, roots_, nameOrPath, true);
}

size_t World::objectCount() const {
  size_t n = 0;
  // Objects destroyed but not yet collected are left out.
  for (auto& o : objects_)
    if (o && o->IsAlive()) ++n;
  return n;
}

// These go to the world that owns the object, which need not be the current one.
void Destroy(GameObject& obj) { obj.world().Destroy(obj); }
void Destroy(Component& c) { c.world().Destroy(c); }
void DestroyImmediate(GameObject& obj) { obj.world().DestroyImmediate(obj); }
void DestroyImmediate(Component& c) { c.world().DestroyImmediate(c); }

}  // namespace Engine
