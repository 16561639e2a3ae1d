#pragma once
// Typed callback lists. Subscribe() hands back a move-only Subscription that removes the
// handler when it is destroyed or reset, so a subscriber that keeps it as a member can never
// be called after it is gone. Raising is safe while handlers subscribe or unsubscribe:
// handlers added during a raise are first called on the next raise, removed ones are skipped.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& o) noexcept : unsubscribe_(std::exchange(o.unsubscribe_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      unsubscribe_ = std::exchange(o.unsubscribe_, nullptr);
    }
    return *this;
  }
  ~Subscription() { Reset(); }
  void Reset() {
    if (auto f = std::exchange(unsubscribe_, nullptr)) f();
  }
  bool Active() const { return static_cast<bool>(unsubscribe_); }

 private:
  std::function<void()> unsubscribe_;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  // Copying an event would copy its listeners' identities; listeners stay with the original.
  Event(const Event&) : Event() {}
  Event& operator=(const Event&) { return *this; }

  [[nodiscard]] Subscription Subscribe(Handler fn) {
    uint64_t id = Add(std::move(fn));
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) s->Remove(id);
    });
  }

  // A listener that stays until RemoveAllListeners(), as button click lists work.
  void AddListener(Handler fn) { Add(std::move(fn)); }
  void RemoveAllListeners() {
    for (auto& slot : state_->slots) slot.removed = true;
    state_->Compact();
  }

  template <class... A>
  void Invoke(A&&... args) const {
    auto keep = state_;  // a handler may destroy the event's owner
    State& s = *keep;
    size_t count = s.slots.size();
    ++s.raising;
    for (size_t i = 0; i < count && i < s.slots.size(); ++i) {
      if (s.slots[i].removed) continue;
      Handler fn = s.slots[i].fn;  // copy: the vector may grow inside the call
      fn(args...);
    }
    --s.raising;
    s.Compact();
  }
  template <class... A>
  void operator()(A&&... args) const { Invoke(std::forward<A>(args)...); }

  size_t Count() const {
    size_t n = 0;
    for (auto& slot : state_->slots) n += slot.removed ? 0 : 1;
    return n;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Slot {
    uint64_t id;
    Handler fn;
    bool removed = false;
  };
  struct State {
    std::vector<Slot> slots;
    uint64_t nextId = 1;
    int raising = 0;
    void Remove(uint64_t id) {
      for (auto& slot : slots)
        if (slot.id == id) slot.removed = true;
      Compact();
    }
    void Compact() {
      if (raising > 0) return;
      std::erase_if(slots, [](const Slot& s) { return s.removed; });
    }
  };

  uint64_t Add(Handler fn) {
    uint64_t id = state_->nextId++;
    state_->slots.push_back(Slot{id, std::move(fn)});
    return id;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Engine
