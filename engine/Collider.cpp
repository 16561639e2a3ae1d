#include "engine/Collider.h"

namespace Engine {

// Out of line so the collider vtable lives in one unit.
Collider::~Collider() = default;

}  // namespace Engine
