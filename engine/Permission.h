#pragma once
// Runtime permissions. A desktop grants everything the game may ask for: every check reads
// true and every request is answered "granted" at once, before the call returns.

#include <functional>
#include <string>

namespace Engine {

class Permission {
 public:
  struct Callbacks {
    std::function<void(const std::string&)> granted;
    std::function<void(const std::string&)> denied;
  };

  static bool HasUserAuthorizedPermission(const std::string& name);
  static void RequestUserPermission(const std::string& name, const Callbacks& callbacks = {});
};

}  // namespace Engine
