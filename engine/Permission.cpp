/*
 * Checks ignore the name; requests run the granted callback, if set, and never denied.
 */
#include "engine/Permission.h"

namespace Engine {

bool Permission::HasUserAuthorizedPermission(const std::string& /*name*/) { return true; }

void Permission::RequestUserPermission(const std::string& name, const Callbacks& callbacks) {
  if (callbacks.granted) callbacks.granted(name);
}

}  // namespace Engine
