#pragma once
// Layer names and masks for the physics queries. A GameObject's `layer` (0..31) is one bit of a
// mask; the names are a small fixed table: "Default" = 0, "TransparentFX" = 1, "Water" = 4 and
// "UI" = 5. The other layers are free for the game and have no names.

#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

class LayerMask {
 public:
  static constexpr int kLayers = 32;
  static constexpr int Everything = ~0;

  // The layer's index, or -1 for a name not in the table.
  static int NameToLayer(std::string_view name);
  // The layer's name, or "" for a free or out-of-range layer.
  static std::string LayerToName(int layer);
  // The mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  // Whether `layer` is one of the mask's bits (never for a layer outside 0..31).
  static bool Contains(int mask, int layer);
};

}  // namespace Engine
