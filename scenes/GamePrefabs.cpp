/*
 * Describes the tube and the cube as templates: each function gives Prefab a name and a recipe
 * that dresses an empty root with child parts, sprites and finally the game component. The tube's
 * recipe nests the cube's template and a small one for its lines, so a tube template alone is
 * enough to fill a board. Sizes come from BoardLook throughout, which keeps the art and the tube's
 * own measurements in step.
 */
#include "scenes/GamePrefabs.h"

#include "art/GameArt.h"
#include "art/GameEffects.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/Cube.h"
#include "game/board/Tube.h"

namespace Korvane::App {

using namespace Engine;

namespace {
// The child is made in the parent's own world, so a recipe needs nothing but its root.
GameObject& Part(GameObject& parent, const std::string& name) {
  return parent.world().CreateGameObject(name, &parent.transform());
}

// The colour multiplies as a tint; the white default leaves the art as painted, and an alpha below
// 1 makes it see-through.
SpriteRenderer& Sprite(GameObject& obj, SpritePtr sprite, Vector2 size, int order, Color color = Color::white()) {
  auto& sr = obj.AddComponent<SpriteRenderer>();
  sr.sprite = std::move(sprite);
  sr.size = size;
  sr.sortingOrder = order;
  sr.color = color;
  return sr;
}
}  // namespace

// Light, outline, question mark and shadow hang under "Ball" and move with it, while the trail and
// strike effect hang under the root. Every sprite made here starts at order 0.
Prefab MakeCubePrefab() {
  return Prefab("Cube", [](GameObject& root) {
    const GameArt& art = GameArt::Get();
    const float s = BoardLook::kCubeSize;
    auto& ball = Part(root, "Ball");
    Sprite(ball, art.Cube(1), {s, s}, 0);
    auto& light = Part(ball, "bgLight");
    Sprite(light, art.glow, {s * 2.0f, s * 2.0f}, 0, Color(1, 1, 1, 0.55f));
    auto& outline = Part(ball, "outline");
    Sprite(outline, art.outline, {s * 1.12f, s * 1.12f}, 0);
    auto& question = Part(ball, "Question");
    Sprite(question, art.hiddenCube, {s, s}, 0);
    auto& shadow = Part(ball, "Shadow");
    shadow.transform().localPosition = {0, -s * 0.48f, 0};
    Sprite(shadow, art.shadow, {s * 1.1f, s * 0.28f}, 0, Color(1, 1, 1, 0.6f));
    auto& trail = Part(root, "Trail");
    for (int i = 0; i < 3; ++i) {
      auto& piece = Part(trail, "piece" + std::to_string(i));
      // The pieces trail downwards at -0.18, -0.36 and -0.54.
      piece.transform().localPosition = {0, -0.18f * static_cast<float>(i + 1), 0};
      Sprite(piece, art.glow, {s * 0.7f, s * 0.7f}, 0, Color(1, 1, 1, 0.35f));
    }
    GameObject& strike = AddStrikeEffect(root, s);
    // The strike effect belongs to this very cube, so the reference is set inside the recipe.
    root.AddComponent<Block::Cube>().strikeVfx = &strike;
  });
}

Prefab MakeTubePrefab() {
  return Prefab("Tube", [](GameObject& root) {
    const GameArt& art = GameArt::Get();
    const float w = BoardLook::kTubeWidth, h = BoardLook::TubeHeight();
    // The glass in front of the cubes; the tube sizes it (and its hit area) to its cells.
    Sprite(root, art.tube, {w, h}, 20);
    auto& back = Part(root, "Back");
    Sprite(back, art.tubeBack, {w, h}, 1);
    auto& shadow = Part(root, "Shadow");
    shadow.transform().localPosition = {0, -h / 2, 0};
    Sprite(shadow, art.shadow, {w * 1.8f, 0.42f}, 0, Color(1, 1, 1, 0.7f));
    Part(root, "lines");
    Part(root, "cubes");
    Part(Part(root, "guide"), "BottomPoint");
    auto& icon = Part(root, "CompleteIcon");
    Sprite(icon, art.check, {0.42f, 0.42f}, 31);
    // The check mark, glow and cap start hidden.
    icon.SetActive(false);
    // Over the glass, lighting it up while the tube is the one the player picked.
    auto& glow = Part(root, "SelectionGlow");
    glow.transform().localPosition = {0, 0.06f, 0};
    auto& glowSr = Sprite(glow, art.tubeGlow, {w * GameArt::kTubeGlowScaleX, h * GameArt::kTubeGlowScaleY}, 21);
    glowSr.OwnMaterial().additive = true;
    glow.SetActive(false);
    auto& cap = Part(root, "Cap");
    cap.transform().localPosition = {0, h / 2 + 0.02f, 0};
    Sprite(cap, art.cap, {w * 1.32f, 0.34f}, 30);
    cap.SetActive(false);

    auto& tube = root.AddComponent<Block::Tube>();
    tube.volume = BoardLook::kVolume;
    tube.tubeWidth = w;
    tube.cubeHeight = BoardLook::kCubeHeight;
    tube.cubeWidth = BoardLook::kCubeSize;
    tube.bottomOffset = BoardLook::kBottomOffset;
    tube.topOffset = BoardLook::kTopOffset;
    tube.showDebugInfo = false;
    tube.cubeTemplate = MakeCubePrefab();
    tube.lineTemplate = Prefab("Line", [](GameObject& line) {
      const GameArt& a = GameArt::Get();
      Sprite(line, a.white, {BoardLook::kTubeWidth * 0.7f, 0.02f}, 2, Color(1, 1, 1, 0.08f));
    });
  });
}

}  // namespace Korvane::App
