#pragma once
// Builds a screen's object tree from a layout file in resources/Layouts/: nested, named widgets
// placed by anchor, offset and size, with their pictures, texts, buttons, input fields and scroll
// views, so a designer can move things without touching code. The screen's behaviour is added
// by its builder afterwards and finds its parts by path.
//
//   {
//     "templates": { "Field": { ...a node... } },
//     "root": {
//       "name": "ShopView", "stretch": true, "group": true,
//       "image": { "sprite": "white", "color": "#0D1233D9" },
//       "children": [
//         { "name": "card", "anchor": [0.5, 0.5], "pos": [0, 20], "size": [470, 800],
//           "image": { "sprite": "panel" }, "dialog": true, "children": [ ... ] },
//         { "name": "InputField_CVC", "use": "Field", "pos": [0, -120],
//           "set": { "Placeholder": { "text": { "value": "123" } } } }
//       ]
//     }
//   }
//
// A node: "name"; "anchor" (also the pivot), "pos", "size", or "stretch" with an optional
// "margin"; "stretchX" (true: as wide as the parent less "margin" each side, the rest as placed); "fillScreen" (true, on a stretched root: over the whole window, not just the
// screens' column); "pivot"; "rotation" (degrees); "active"; "group" (true, or { "alpha",
// "blocksRaycasts", "interactable" });
// "image" { "sprite", "color", "sliced", "raycast", "preserveAspect" }; "text" { "value",
// "size", "bold", "color", "align", "shadow", "wrap" }; "button" (true), with an optional "disabledSprite" shown while it cannot act; "input" { "content",
// "limit", "text", "placeholder", "caret" } naming its child texts; "scroll" { "content",
// "viewport" } naming child paths; "mask" (true); "dialog" (true: pops in and out); "use" a
// template, with "set" overriding parts of it by child path and "add" appending children to
// the template's; "children".

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Sprite.h"

namespace Korvane::App::Layout {

using SpriteLookup = std::function<Engine::SpritePtr(const std::string& name)>;

// The tree of resources/<path>.json under `parent` (pictures by SpriteNamed); none, with an
// error line naming the file and the fault, when the file is missing or malformed.
Engine::GameObject* Build(Engine::Transform& parent, const std::string& resourcePath);
Engine::GameObject* BuildFromText(Engine::Transform& parent, const std::string& json, const std::string& source,
                                  const SpriteLookup& sprites);

}  // namespace Korvane::App::Layout
