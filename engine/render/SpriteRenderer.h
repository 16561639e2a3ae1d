#pragma once
// Draws a sprite at its object's transform, tinted by `color`, in `sortingOrder` (higher is
// drawn later, so on top). `size` overrides the sprite's own size when set (x and y > 0).

#include "engine/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace Engine {

class SpriteRenderer : public Component {
 public:
  SpritePtr sprite;
  Color color = Color::white();
  int sortingOrder = 0;
  Vector2 size;  // 0 = the sprite's own size
  bool flipX = false;
  bool flipY = false;
  MaterialPtr material;  // shared; may be none

  // This renderer's own material, copied from the shared one on first use (as the
  // usual engines hand out per-renderer material instances).
  Material& OwnMaterial() {
    if (!ownsMaterial_) {
      material = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
      ownsMaterial_ = true;
    }
    return *material;
  }

  Vector2 drawSize() const {
    if (size.x > 0 && size.y > 0) return size;
    return sprite ? sprite->worldSize() : Vector2{1, 1};
  }

 private:
  bool ownsMaterial_ = false;
};

}  // namespace Engine
