/*
 * Maps layer names to indices and back by scanning one small table, and builds or tests 32-bit
 * masks in which bit n stands for layer n.
 */
#include "engine/LayerMask.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Engine {

namespace {
constexpr std::array<std::pair<int, std::string_view>, 4> kNamed{{
    {0, "Default"},
    {1, "TransparentFX"},
    {4, "Water"},
    {5, "UI"},
}};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  for (const auto& [layer, n] : kNamed)
    if (n == name) return layer;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  for (const auto& [l, n] : kNamed)
    if (l == layer) return std::string(n);
  return {};
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  // The names "Default" and "UI" give 1 | 32 = 33. A repeated name sets the same bit again, and an
  // empty list gives 0.
  for (std::string_view n : names)
    if (int layer = NameToLayer(n); layer >= 0) mask |= 1u << layer;
  return static_cast<int>(mask);
}

bool LayerMask::Contains(int mask, int layer) {
  // Shifting by 32 or a negative count is undefined, so a wild layer simply never matches.
  if (layer < 0 || layer >= kLayers) return false;
  return ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}

}  // namespace Engine
