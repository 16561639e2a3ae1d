/*
 * Writes the world's object tree as text, one line per object with its path, active flags,
 * component types and place on screen or in the world. Parents come before their children,
 * inactive objects included.
 */
#include "app/ObjectDump.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/RectTransform.h"

namespace Korvane::App {

std::string ShortTypeName(const std::type_info& t) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
  // raw name is used.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  std::string n = status == 0 && d ? d.get() : t.name();
  if (auto lt = n.find('<'); lt != std::string::npos) {
    // Searches back from the '<', so "A::List<B::C>" gives "List<B::C>"; the last "::" in the
    // whole name would give "C>".
    auto colons = n.rfind("::", lt);
    return colons == std::string::npos ? n : n.substr(colons + 2);
  }
  auto colons = n.rfind("::");
  return colons == std::string::npos ? n : n.substr(colons + 2);
}

namespace {
void DumpOne(Engine::Transform& t, std::string& out) {
  Engine::GameObject& g = t.gameObject();
  std::string comps;
  comps += ShortTypeName(typeid(t));
  for (auto& c : g.components()) {
    // The transform already heads the list, and destroyed components are left out.
    if (c.get() == &t || !c->IsAlive()) continue;
    const Engine::Component& component = *c;
    // typeid on a reference to a polymorphic object yields its actual class, not Component.
    comps += ", " + ShortTypeName(typeid(component));
  }
  out += fmt::format("{0} active={1} inHierarchy={2} [{3}]", g.Path(), Engine::TF(g.activeSelf()),
                     Engine::TF(g.activeInHierarchy()), comps);
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(&t)) {
    Engine::Rect r = rt->ScreenRect();
    out += fmt::format(" rect=({0:.1f}, {1:.1f}, {2:.1f}, {3:.1f})", r.x, r.y, r.width, r.height);
  } else {
    out += fmt::format(" position={0}", t.position());
    // Where a tap on it lands: its hit area's centre on the screen (pixels, bottom-left origin).
    if (auto* box = g.GetComponent<Engine::BoxCollider2D>(); box && Engine::Camera::main()) {
      Engine::Vector3 s = Engine::Camera::main()->WorldToScreenPoint(box->worldCenter());
      out += fmt::format(" screen=({0:.1f}, {1:.1f})", s.x, s.y);
    }
  }
  out += '\n';
  for (Engine::Transform* c : t.children()) DumpOne(*c, out);
}
}  // namespace

std::string DumpObjects(Engine::World& world) {
  std::string out;
  for (Engine::Transform* root : world.roots()) DumpOne(*root, out);
  return out;
}

}  // namespace Korvane::App
