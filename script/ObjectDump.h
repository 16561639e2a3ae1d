#pragma once
// The live object tree as text, one object a line: its path, active flags, components and,
// for UI objects, the screen rectangle (pixels, origin bottom left).

#include <string>
#include <typeinfo>

namespace Engine {
class World;
}

namespace Korvane::App {

std::string DumpObjects(Engine::World& world);
// A component's class name without namespaces ("Button", "SoundManager").
std::string ShortTypeName(const std::type_info& t);

}  // namespace Korvane::App
