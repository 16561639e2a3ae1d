/*
 * Turns a JSON layout into a tree of UI objects under a given parent. Build reads the text of a
 * resource, BuildFromText parses it, Resolve expands templates into plain nodes, and Builder then
 * creates the objects depth first. Mistakes in a layout travel as exceptions up to BuildFromText,
 * which logs them, removes what was already built and returns null. Callers therefore get either a
 * whole tree or nothing.
 */
#include "scenes/LayoutBuilder.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "art/PanelArt.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "ui/UIDialog.h"

namespace Korvane::App::Layout {

using nlohmann::json;
using namespace Engine;

namespace {

// A mistake in the layout, told in words. It derives from runtime_error, so the logic_error
// handler in ParseColor lets it through, and BuildFromText catches it together with the JSON
// library's own exceptions.
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A missing key gives the fallback, but a key that is there and malformed is an error, so typing
// slips in a layout are not silently replaced by defaults.
Vector2 Vec(const json& j, const char* key, Vector2 fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    throw Fault(std::string("\"") + key + "\" must be two numbers");
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// Reads two hex digits per channel, with alpha 255 when it is left out: "#FF8000" gives 255, 128,
// 0, 255. The length is checked first, so every pair read below lies within the string.
Color ParseColor(const json& j) {
  if (!j.is_string()) throw Fault("a colour must be \"#RRGGBB\" or \"#RRGGBBAA\"");
  std::string s = j.get<std::string>();
  if (s.size() != 7 && s.size() != 9) throw Fault("bad colour " + s);
  if (s[0] != '#') throw Fault("bad colour " + s);
  auto byte = [&](size_t at) {
    try {
      size_t used = 0;
      int v = std::stoi(s.substr(at, 2), &used, 16);
      // stoi stops quietly at the first character it cannot use: for "1G" it returns 1 with used =
      // 1. A pair with no digit at all, such as "GG", makes it throw and ends in the handler
      // below.
      if (used != 2) throw Fault("bad colour " + s);
      return static_cast<uint8_t>(v);
    } catch (const std::logic_error&) {
      throw Fault("bad colour " + s);
    }
  };
  return Color::FromBytes(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
}

// Names must match exactly, including upper and lower case; anything else is a fault.
TextAnchor ParseAlign(const std::string& s) {
  static const std::pair<const char*, TextAnchor> names[] = {
      {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
      {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
      {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
      {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
      {"LowerRight", TextAnchor::LowerRight},
  };
  for (auto& [n, a] : names)
    if (s == n) return a;
  throw Fault("unknown text alignment " + s);
}

InputField::ContentType ParseContent(const std::string& s) {
  if (s == "Standard") return InputField::ContentType::Standard;
  if (s == "IntegerNumber") return InputField::ContentType::IntegerNumber;
  if (s == "DecimalNumber") return InputField::ContentType::DecimalNumber;
  if (s == "Alphanumeric") return InputField::ContentType::Alphanumeric;
  if (s == "Pin") return InputField::ContentType::Pin;
  if (s == "Password") return InputField::ContentType::Password;
  throw Fault("unknown input content " + s);
}

// Objects (not arrays) merge member by member; anything else is replaced.
void Merge(json& into, const json& from) {
  if (!into.is_object() || !from.is_object()) {
    into = from;
    return;
  }
  // Indexing with a key that the target lacks creates a null there, which is not an object, so the
  // recursive call simply takes over the new value.
  for (auto it = from.begin(); it != from.end(); ++it) Merge(into[it.key()], it.value());
}

// Follows a path such as "panel/title" down through the "children" lists by name and returns null
// as soon as a step finds nothing. Among siblings of the same name the last one wins. The pointer
// leads into the given tree, so it is only good until that tree's lists change.
json* ChildNode(json& node, const std::string& path) {
  json* at = &node;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    json* next = nullptr;
    if (auto c = at->find("children"); c != at->end() && c->is_array())
      for (auto& child : *c)
        if (child.value("name", "") == part) next = &child;
    if (!next) return nullptr;
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return at;
}

// Expands "use" and "set" all the way down.
json Resolve(const json& node, const json& templates, int depth = 0) {
  if (!node.is_object()) throw Fault("a node must be an object");
  // Depth counts template uses and child levels alike, so a template that refers to itself ends
  // here instead of exhausting the stack.
  if (depth > 64) throw Fault("the layout nests too deeply (a template that uses itself?)");
  json out = node;
  if (auto use = node.find("use"); use != node.end()) {
    if (!use->is_string() || !templates.contains(use->get<std::string>()))
      throw Fault("unknown template " + use->dump());
    // The template is expanded completely first, so that "set" can reach children which the
    // template itself took from other templates.
    out = Resolve(templates[use->get<std::string>()], templates, depth + 1);
    json own = node;
    own.erase("use");
    json set = own.value("set", json::object());
    own.erase("set");
    // The node's own keys win over the template's. As lists are replaced whole, a "children" list
    // here drops the template's children; "add" is the way to keep them and append more.
    Merge(out, own);
    for (auto it = set.begin(); it != set.end(); ++it) {
      json* child = ChildNode(out, it.key());
      if (!child) throw Fault("\"set\" names no child " + it.key());
      Merge(*child, it.value());
    }
  }
  if (auto add = out.find("add"); add != out.end()) {
    if (!add->is_array()) throw Fault("\"add\" must be a list");
    // Creating "children" does not disturb the add iterator, because the library's objects are
    // std::map by default.
    json& children = out["children"];
    if (children.is_null()) children = json::array();
    for (const auto& extra : *add) children.push_back(extra);
    out.erase("add");
  }
  if (auto c = out.find("children"); c != out.end()) {
    if (!c->is_array()) throw Fault("\"children\" must be a list");
    // Children come last, so a "use" or "add" brought in by "set" or "add" is expanded as well.
    // Those the template already expanded pass through unchanged.
    for (auto& child : *c) child = Resolve(child, templates, depth + 1);
  }
  return out;
}

// Creates the objects for one resolved tree. It keeps only a reference to the sprite lookup, which
// must outlive it, and remembers a single root, so each layout needs a fresh Builder.
class Builder {
 public:
  explicit Builder(const SpriteLookup& sprites) : sprites_(sprites) {}
  // The first object made, so a layout that fails half-way leaves nothing behind.
  GameObject* root() const { return root_; }

  // Builds one node and everything below it. Children are made before the input and scroll parts,
  // which look them up by path, and the object is switched off only when all is in place.
  GameObject& Node(Transform& parent, const json& n) {
    std::string name = n.value("name", "");
    if (name.empty()) throw Fault("a node without a name");
    GameObject& g = parent.gameObject().world().CreateGameObject(name, &parent);
    // Noted straight after creation, before anything below can throw, so that a failure can still
    // find the tree to remove.
    if (!root_) root_ = &g;
    auto& rt = g.AddComponent<RectTransform>();
    if (n.value("stretch", false)) {
      rt.Stretch();
      float m = n.value("margin", 0.0f);
      // When stretched, sizeDelta is the difference from the parent's size: a margin of 10 gives
      // -20, which is 10 off each side.
      rt.sizeDelta = {-2 * m, -2 * m};
    } else {
      rt.Place(Vec(n, "anchor", {0.5f, 0.5f}), Vec(n, "pos", {0, 0}), Vec(n, "size", {100, 100}));
      if (n.value("stretchX", false)) {
        // As wide as the parent, less the margin each side; placed vertically as given.
        rt.anchorMin.x = 0;
        rt.anchorMax.x = 1;
        rt.pivot.x = 0.5f;
        rt.sizeDelta.x = -2 * n.value("margin", 0.0f);
      }
    }
    // Comes after the placement above, so an explicit pivot has the last word.
    if (n.contains("pivot")) rt.pivot = Vec(n, "pivot", rt.pivot);
    rt.fillScreen = n.value("fillScreen", false);
    if (n.contains("rotation")) rt.SetLocalEulerAngles({0, 0, n["rotation"].get<float>()});
    // "group" may be an object with settings or a plain true, which keeps the component's
    // defaults; false adds no group.
    if (auto it = n.find("group"); it != n.end() && (it->is_object() || it->get<bool>())) {
      auto& group = g.AddComponent<CanvasGroup>();
      if (it->is_object()) {
        group.alpha = it->value("alpha", 1.0f);
        group.blocksRaycasts = it->value("blocksRaycasts", true);
        group.interactable = it->value("interactable", true);
      }
    }
    if (n.value("mask", false)) g.AddComponent<RectMask2D>();
    Image* image = nullptr;
    if (auto it = n.find("image"); it != n.end()) image = &MakeImage(g, *it, name);
    if (auto it = n.find("text"); it != n.end()) MakeText(g, *it);
    if (n.value("button", false)) {
      auto& b = g.AddComponent<Button>();
      if (image) b.targetGraphic = *image;
      if (auto it = n.find("disabledSprite"); it != n.end()) {
        b.disabledSprite = sprites_(it->get<std::string>());
        if (!b.disabledSprite) throw Fault("node " + name + ": unknown sprite " + it->dump());
      }
    }
    if (auto c = n.find("children"); c != n.end())
      for (const auto& child : *c) Node(g.transform(), child);
    // Parts that refer to children come after them.
    if (auto it = n.find("input"); it != n.end()) MakeInput(g, *it);
    if (auto it = n.find("scroll"); it != n.end()) MakeScroll(g, *it);
    if (n.value("dialog", false)) g.AddComponent<Korvane::Managers::UIDialog>();
    if (!n.value("active", true)) g.SetActive(false);
    return g;
  }

 private:
  Image& MakeImage(GameObject& g, const json& j, const std::string& name) {
    auto& img = g.AddComponent<Image>();
    if (auto s = j.find("sprite"); s != j.end()) {
      img.sprite = sprites_(s->get<std::string>());
      if (!img.sprite) throw Fault("node " + name + ": unknown sprite " + s->dump());
    }
    if (auto c = j.find("color"); c != j.end()) img.color = ParseColor(*c);
    // A sprite with a left border is drawn sliced unless the layout says otherwise.
    bool bordered = img.sprite && img.sprite->borderLeft > 0;
    img.type = j.value("sliced", bordered) ? Image::Type::Sliced : Image::Type::Simple;
    img.raycastTarget = j.value("raycast", true);
    img.preserveAspect = j.value("preserveAspect", false);
    return img;
  }

  void MakeText(GameObject& g, const json& j) {
    auto& t = g.AddComponent<Text>();
    t.text = j.value("value", "");
    t.fontSize = j.value("size", 28);
    t.bold = j.value("bold", true);
    if (auto c = j.find("color"); c != j.end()) t.color = ParseColor(*c);
    if (auto a = j.find("align"); a != j.end()) t.alignment = ParseAlign(a->get<std::string>());
    if (auto s = j.find("shadow"); s != j.end()) t.shadowColor = ParseColor(*s);
    t.wrap = j.value("wrap", true);
  }

  // Leaving the key out is allowed and gives null, but a path that leads to no text is a fault.
  static Text* ChildText(GameObject& g, const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    Transform* t = g.transform().Find(it->get<std::string>());
    Text* text = t ? t->gameObject().GetComponent<Text>() : nullptr;
    if (!text) throw Fault("input " + g.name + ": no text child " + it->dump());
    return text;
  }

  void MakeInput(GameObject& g, const json& j) {
    auto& f = g.AddComponent<InputField>();
    f.textComponent = ChildText(g, j, "text");
    f.placeholder = ChildText(g, j, "placeholder");
    if (auto it = j.find("caret"); it != j.end()) {
      Transform* t = g.transform().Find(it->get<std::string>());
      if (!t || !t->gameObject().GetComponent<Image>())
        throw Fault("input " + g.name + ": no caret image " + it->dump());
      f.caretImage = t->gameObject().GetComponent<Image>();
    }
    if (auto it = j.find("content"); it != j.end()) f.contentType = ParseContent(it->get<std::string>());
    f.characterLimit = j.value("limit", 0);
  }

  void MakeScroll(GameObject& g, const json& j) {
    auto& s = g.AddComponent<ScrollRect>();
    auto rectAt = [&](const char* key) -> RectTransform* {
      auto it = j.find(key);
      if (it == j.end()) return nullptr;
      Transform* t = g.transform().Find(it->get<std::string>());
      // The cast of a null pointer is null too, so a missing child and one without a RectTransform
      // end in the same fault.
      auto* rt = dynamic_cast<RectTransform*>(t);
      if (!rt) throw Fault("scroll " + g.name + ": no child " + it->dump());
      return rt;
    };
    s.content = rectAt("content");
    s.viewport = rectAt("viewport");
    s.vertical = j.value("vertical", true);
    s.horizontal = j.value("horizontal", false);
  }

  const SpriteLookup& sprites_;
  GameObject* root_ = nullptr;
};

}  // namespace

// Returns the root object, or null after logging the reason; source serves only to name the layout
// in that message.
GameObject* BuildFromText(Transform& parent, const std::string& text, const std::string& source,
                          const SpriteLookup& sprites) {
  World& w = parent.gameObject().world();
  Builder b(sprites);
  try {
    json doc = json::parse(text);
    if (!doc.is_object() || !doc.contains("root")) throw Fault("no \"root\" node");
    json templates = doc.value("templates", json::object());
    json root = Resolve(doc["root"], templates);
    return &b.Node(parent, root);
  } catch (const std::exception& e) {
    Debug::LogError("Layout {0}: {1}", source, e.what());
    // Nothing has been made yet if parsing or resolving failed, so there may be no root. Otherwise
    // the half-built tree goes at once, and the parent is left in place.
    if (GameObject* partial = b.root()) w.DestroyImmediate(*partial);
    return nullptr;
  }
}

// Uses the shared sprite names for the lookup and the path as the name in error messages.
GameObject* Build(Transform& parent, const std::string& resourcePath) {
  auto text = Resources::LoadText(resourcePath);
  if (!text) {
    Debug::LogError("Layout {0}: the file cannot be read", resourcePath);
    return nullptr;
  }
  return BuildFromText(parent, *text, resourcePath, SpriteNamed);
}

}  // namespace Korvane::App::Layout
