#pragma once
// Timed routines as C++20 coroutines. A routine is a function returning Routine that
// co_awaits one of the waits below (or another Routine, which runs to its end first):
//
//   Routine Fly() { co_await WaitForSeconds(0.1f); ... co_await NextFrame{}; }
//   StartCoroutine(Fly());
//
// Routines belong to the component that started them: they stop when it is destroyed, when
// its object is deactivated or on StopAllCoroutines, and never resume into a dead object.
// They are resumed once per frame by the World, after Update.
// A wait that holds a function or a handle (WaitUntil, WaitWhile, WaitForTween) is best made as
// a named variable and then awaited: GCC 12 can destroy a temporary built inside a co_await
// operand twice.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace Engine {

namespace detail {
struct RoutineTask;
}

class Routine {
 public:
  struct promise_type {
    detail::RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;
    bool failed = false;  // ended by an exception: its caller must not go on

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool Done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }
  Handle Release() { return std::exchange(h_, {}); }

  // Awaiting a routine runs it inside the caller's routine until it ends.
  bool await_ready() const noexcept { return Done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

// Identifies a started routine, for StopCoroutine.
struct Coroutine {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
// Stores what the suspended routine waits for in its task.
void SetWait(Routine::Handle h, int minFrameOffset, std::function<bool()> ready);
}

// Resumes on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, 1, nullptr); }
  void await_resume() const noexcept {}
};

// Scaled game time: frozen while the time scale is 0.
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Unscaled time: runs on whatever the time scale is.
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Checked once per frame; does not suspend when already true.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, 1, pred); }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  bool await_ready() const { return !pred(); }
  void await_suspend(Routine::Handle h) const {
    detail::SetWait(h, 1, [p = pred] { return !p(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace Engine
