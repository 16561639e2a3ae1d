#pragma once
// Base of everything the World owns (game objects and components), and Ref<T>, the weak
// handle used for every reference between them. A Ref reads as none once its object has
// been destroyed, so a stale reference can be tested instead of dangling.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Engine {

struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object() : token_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { token_->alive = false; }

  bool IsAlive() const { return token_->alive; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

 protected:
  void MarkDestroyed() { token_->alive = false; }

 private:
  std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: reads naturally as "field = nullptr"
  Ref(T* p) : ptr_(p), token_(p ? p->lifeToken() : nullptr) {}  // NOLINT
  Ref(T& p) : ptr_(&p), token_(p.lifeToken()) {}                // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.get()), token_(ptr_ ? o.token() : nullptr) {}  // NOLINT

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

  // The same live object (two none handles are equal).
  template <class U>
  bool operator==(const Ref<U>& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  // Downcast; none when the object is not a U.
  template <class U>
  Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(get())); }

  const std::shared_ptr<LifeToken>& token() const { return token_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace Engine
