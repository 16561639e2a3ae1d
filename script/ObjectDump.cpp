/*
 * Walks the world's object tree depth first and writes it as text. DumpObjects hands each root to
 * DumpOne, which appends that object's line and then recurses into its children, so a parent's
 * line stands before its children's. They all append to the one string that DumpObjects owns and
 * returns. What a line ends with depends on the transform: screen geometry for UI objects,
 * position and tap area for the others.
 */
#include "script/ObjectDump.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Korvane::App {

// Cuts at the last "::" before the first '<', so that colons inside template arguments are not
// taken for the class's own: "A::B<C::D>" gives "B<C::D>".
std::string ShortTypeName(const std::type_info& t) {
  int status = 0;
  // The demangler returns a malloc'd buffer, hence std::free as the deleter. If it fails, the raw
  // type name is used instead.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  std::string n = status == 0 && d ? d.get() : t.name();
  if (auto lt = n.find('<'); lt != std::string::npos) {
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
    // The transform already heads the list, so it is skipped here, as are components no longer
    // alive.
    if (c.get() == &t || !c->IsAlive()) continue;
    const Engine::Component& component = *c;
    comps += ", " + ShortTypeName(typeid(component));
  }
  out += fmt::format("{0} active={1} inHierarchy={2} [{3}]", g.Path(), Engine::TF(g.activeSelf()),
                     Engine::TF(g.activeInHierarchy()), comps);
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(&t)) {
    Engine::Rect r = rt->ScreenRect();
    out += fmt::format(" rect=({0:.1f}, {1:.1f}, {2:.1f}, {3:.1f})", r.x, r.y, r.width, r.height);
    // How much of it shows: its colour's opacity under every canvas group above it.
    if (auto* graphic = g.GetComponent<Engine::Graphic>())
      out += fmt::format(" alpha={0:.2f}", graphic->color.a * Engine::CanvasGroup::AlphaAt(g));
    // Counts visible characters, not bytes: UTF-8 continuation bytes, spaces and newlines are left
    // out, so "é a" counts 2.
    if (auto* text = g.GetComponent<Engine::Text>())
      out += fmt::format(" font={0} bold={1} chars={2}", text->fontSize, Engine::TF(text->bold),
                         std::count_if(text->text.begin(), text->text.end(),
                                       [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80 && ch != ' ' && ch != '\n'; }));
  } else {
    out += fmt::format(" position={0}", t.position());
    // Where a tap on it lands: its hit area's centre on the screen (pixels, bottom-left origin),
    // and the hit area's screen rectangle.
    if (auto* box = g.GetComponent<Engine::BoxCollider2D>(); box && Engine::Camera::main()) {
      const Engine::Camera& cam = *Engine::Camera::main();
      Engine::Vector3 s = cam.WorldToScreenPoint(box->worldCenter());
      out += fmt::format(" screen=({0:.1f}, {1:.1f})", s.x, s.y);
      // The bounds start inside out, so the first corner replaces all four; taking min and max
      // makes the corners' order irrelevant.
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (Engine::Vector2 c : box->WorldCorners()) {
        Engine::Vector3 p = cam.WorldToScreenPoint({c.x, c.y, 0});
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      out += fmt::format(" hit=({0:.1f}, {1:.1f}, {2:.1f}, {3:.1f})", x0, y0, x1 - x0, y1 - y0);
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
