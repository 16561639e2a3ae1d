/*
 * Builds the object trees for a cube, a line and a tube in code, so that board tests need no asset
 * files. Child creates the named parts, and the prefab functions wrap the building steps in a
 * lambda that can run for many instances. TubePrefab nests the other two by storing them as the
 * tube's templates.
 */
#pragma once
// Minimal tube and cube templates for the board tests: the children carry the names the
// components look up, with plain sprites and no art.

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/Cube.h"
#include "game/board/Tube.h"

namespace BoardTemplates {

inline Engine::SpritePtr NamedSprite(const std::string& name) {
  auto s = std::make_shared<Engine::Sprite>();
  s->name = name;
  return s;
}

// The new object is created in the parent's world, and its sprite renderer can be left out for
// plain containers.
inline Engine::GameObject& Child(Engine::GameObject& parent, const std::string& name, bool withSprite = true) {
  auto& obj = parent.world().CreateGameObject(name, &parent.transform());
  if (withSprite) obj.AddComponent<Engine::SpriteRenderer>();
  return obj;
}

// "Ball" with glow, outline, question mark and shadow, and a trail of `trailPieces`.
inline Engine::Prefab CubePrefab(int trailPieces = 3, bool withQuestion = true) {
  // Captures by value, because the lambda runs after this function has returned.
  return Engine::Prefab("Cube", [=](Engine::GameObject& root) {
    auto& ball = Child(root, "Ball");
    ball.GetComponent<Engine::SpriteRenderer>()->sprite = NamedSprite("template");
    Child(ball, "bgLight");
    Child(ball, "outline");
    if (withQuestion) Child(ball, "Question");
    Child(ball, "Shadow");
    auto& trail = Child(root, "Trail", false);
    for (int i = 0; i < trailPieces; ++i) Child(trail, "piece" + std::to_string(i));
    // Added last, when the children it looks up by name already exist.
    root.AddComponent<Korvane::Block::Cube>();
  });
}

inline Engine::Prefab LinePrefab() {
  return Engine::Prefab("Line", [](Engine::GameObject& root) { root.AddComponent<Engine::SpriteRenderer>(); });
}

// Switches for the parts a tube can lack; by default it has them all.
struct TubeOptions {
  bool icon = true;
  bool cap = true;
  bool lines = true;
};

inline Engine::Prefab TubePrefab(TubeOptions o = {}) {
  return Engine::Prefab("Tube", [=](Engine::GameObject& root) {
    root.AddComponent<Engine::SpriteRenderer>();
    Child(root, "lines", false);
    Child(root, "cubes", false);
    auto& guide = Child(root, "guide", false);
    Child(guide, "BottomPoint", false);
    // The icon and the cap start out inactive.
    if (o.icon) Child(root, "CompleteIcon").SetActive(false);
    if (o.cap) {
      auto& cap = Child(root, "Cap");
      cap.transform().localPosition = {0, 3.1f, 0};
      cap.SetActive(false);
    }
    auto& tube = root.AddComponent<Korvane::Block::Tube>();
    tube.cubeTemplate = CubePrefab();
    if (o.lines) tube.lineTemplate = LinePrefab();
  });
}

}  // namespace BoardTemplates
