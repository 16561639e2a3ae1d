#include "engine/RoutineScheduler.h"

#include <algorithm>
#include <limits>

#include <exception>

#include "engine/Debug.h"
#include "engine/World.h"

namespace Engine {

namespace {
// The routine's owner is still there and active as when it started.
bool OwnerHolds(const detail::RoutineTask& t) {
  if (!t.ownerToken || !t.ownerToken->alive) return false;
  return t.ownerObject->activeInHierarchy() && t.ownerObject->activationEpoch() == t.epoch;
}
}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (!p.continuation) return std::noop_coroutine();
  // A nested routine's end is a wait point of its caller: a caller that was stopped, lost its
  // owner or saw its child fail goes no further.
  if (p.failed || (p.task && (p.task->stopped || !OwnerHolds(*p.task)))) {
    if (p.task) p.task->stopped = true;
    return std::noop_coroutine();
  }
  if (p.task) p.task->leaf = p.continuation;
  return p.continuation;
}

void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogError("Routine stopped by an exception: {0}", e.what());
  } catch (...) {
    Debug::LogError("Routine stopped by an unknown exception");
  }
  if (task) task->stopped = true;
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = h_.promise();
  child.task = parent.promise().task;
  child.continuation = parent;
  if (child.task) child.task->leaf = h_;
  return h_;
}

namespace detail {
void SetWait(Routine::Handle h, int minFrameOffset, std::function<bool()> ready) {
  RoutineTask* t = h.promise().task;
  if (!t) return;
  World* w = World::Current();
  int frame = w ? w->time().frameCount : 0;
  t->leaf = h;
  t->resumeFrame = frame + minFrameOffset;
  t->ready = std::move(ready);
  t->dueAt = -1;
}

// A wait that ends at a time on one of the clocks.
void SetWaitUntil(Routine::Handle h, double target, bool realtime, std::function<bool()> ready) {
  SetWait(h, 1, std::move(ready));
  if (RoutineTask* t = h.promise().task) {
    t->dueAt = target;
    t->dueRealtime = realtime;
  }
}
}  // namespace detail

// Small tolerance so 6 steps of 1/60 s count as 0.1 s.
static constexpr double kTimeSlack = 1e-5;

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  double target = Time::timeAsDouble() + seconds;
  detail::SetWaitUntil(h, target, false, [target] { return Time::timeAsDouble() + kTimeSlack >= target; });
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  double target = static_cast<double>(Time::realtimeSinceStartup()) + seconds;
  detail::SetWaitUntil(h, target, true,
                       [target] { return static_cast<double>(Time::realtimeSinceStartup()) + kTimeSlack >= target; });
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

Coroutine RoutineScheduler::Start(Component& owner, Routine routine) {
  if (routine.Done()) return {};
  auto task = std::make_unique<detail::RoutineTask>();
  task->id = nextId_++;
  task->owner = &owner;
  task->ownerObject = &owner.gameObject();
  task->ownerToken = owner.lifeToken();
  task->epoch = owner.gameObject().activationEpoch();
  task->root = std::move(routine);
  task->root.handle().promise().task = task.get();
  task->leaf = task->root.handle();
  detail::RoutineTask* raw = task.get();
  tasks_.push_back(std::move(task));
  Coroutine handle{raw->id};
  // Run up to the first wait, as the caller expects.
  raw->running = true;
  ++ticking_;
  raw->leaf.resume();
  --ticking_;
  raw->running = false;
  if (raw->root.Done()) raw->stopped = true;
  if (ticking_ == 0) Compact();
  return handle;
}

void RoutineScheduler::Stop(Coroutine c) {
  for (auto& t : tasks_)
    if (t->id == c.id) t->stopped = true;
  if (ticking_ == 0) Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& t : tasks_)
    if (t->owner == &owner) t->stopped = true;
  if (ticking_ == 0) Compact();
}

bool RoutineScheduler::OwnerValid(const detail::RoutineTask& t) const { return OwnerHolds(t); }

void RoutineScheduler::Tick() {
  World* w = World::Current();
  int frame = w ? w->time().frameCount : 0;
  ++ticking_;
  size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    detail::RoutineTask* t = tasks_[i].get();
    if (t->stopped) continue;
    if (!OwnerValid(*t)) {
      t->stopped = true;
      continue;
    }
    if (frame < t->resumeFrame) continue;
    if (t->ready && !t->ready()) continue;
    t->ready = nullptr;
    t->running = true;
    t->leaf.resume();
    t->running = false;
    if (t->root.Done()) t->stopped = true;
  }
  --ticking_;
  if (ticking_ == 0) Compact();
}

void RoutineScheduler::Compact() {
  // Destroying a frame runs its locals' destructors; take the tasks out first so that
  // anything those destructors start or stop sees a consistent list.
  std::vector<std::unique_ptr<detail::RoutineTask>> dead;
  for (auto& t : tasks_)
    if (t->stopped && !t->running) dead.push_back(std::move(t));
  std::erase_if(tasks_, [](const auto& t) { return t == nullptr; });
  dead.clear();
}

void RoutineScheduler::Clear() {
  for (auto& t : tasks_) t->stopped = true;
  ++ticking_;
  auto all = std::move(tasks_);
  tasks_.clear();
  all.clear();
  --ticking_;
}

double RoutineScheduler::SecondsUntilDue(double gameTime, double realtime, float timeScale) const {
  double soonest = std::numeric_limits<double>::infinity();
  for (const auto& t : tasks_) {
    if (t->stopped) continue;
    if (t->dueAt < 0) return 0;  // the next frame, or a condition checked every frame
    double left = t->dueRealtime ? t->dueAt - realtime
                  : timeScale > 0 ? (t->dueAt - gameTime) / timeScale
                                  : std::numeric_limits<double>::infinity();
    soonest = std::min(soonest, std::max(0.0, left));
  }
  return soonest;
}

size_t RoutineScheduler::activeCount() const {
  size_t n = 0;
  for (auto& t : tasks_)
    if (!t->stopped) ++n;
  return n;
}

}  // namespace Engine
