#pragma once
// A plain object made on first use with T's parameterless constructor and kept to the end of
// the process. Main thread only.

#include <memory>

namespace Korvane::Utils {

template <class T>
class CSingleton {
 public:
  static T& Instance() {
    // Plain new so that T may keep its constructor private and befriend this base.
    if (!_instance) _instance.reset(new T());
    return *_instance;
  }

 protected:
  CSingleton() = default;
  inline static std::unique_ptr<T> _instance;
};

}  // namespace Korvane::Utils
