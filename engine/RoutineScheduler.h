#pragma once
// Runs the routines of one World: starts them, resumes the ones whose wait is over once per
// frame, and drops the ones whose owner is gone, deactivated or stopped them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {

class Component;
class GameObject;

namespace detail {
struct RoutineTask {
  uint64_t id = 0;
  Routine root;
  std::coroutine_handle<> leaf;
  Component* owner = nullptr;
  GameObject* ownerObject = nullptr;
  std::shared_ptr<LifeToken> ownerToken;
  uint32_t epoch = 0;
  int resumeFrame = 0;               // not before this frame
  std::function<bool()> ready;       // and not before this holds
  // For a wait on the clock: when it is over (scaled game time, or real time), so an idle loop
  // knows how long it may sleep. Negative: the wait is checked every frame.
  double dueAt = -1;
  bool dueRealtime = false;
  bool stopped = false;
  bool running = false;
};
}  // namespace detail

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  Coroutine Start(Component& owner, Routine routine);
  void Stop(Coroutine c);
  void StopAll(const Component& owner);
  // Resumes what is due this frame.
  void Tick();
  void Clear();
  size_t activeCount() const;
  // Seconds from the last frame until a routine may resume: 0 when one waits for the next frame
  // or on a condition, infinity when none waits at all. Scaled waits count in game time divided
  // by `timeScale` (frozen at 0).
  double SecondsUntilDue(double gameTime, double realtime, float timeScale) const;

 private:
  bool OwnerValid(const detail::RoutineTask& t) const;
  void Compact();
  std::vector<std::unique_ptr<detail::RoutineTask>> tasks_;
  uint64_t nextId_ = 1;
  int ticking_ = 0;
};

}  // namespace Engine
