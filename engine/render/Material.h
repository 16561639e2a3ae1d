#pragma once
// A colour plus named float parameters ("_EmissionIntensity"), shared between renderers
// unless a renderer asks for its own copy.

#include <map>
#include <memory>
#include <string>

#include "engine/Math.h"

namespace Engine {

class Material {
 public:
  std::string name;
  Color color = Color::white();
  bool additive = false;  // glow-like materials add light instead of covering

  bool HasFloat(const std::string& key) const { return floats_.count(key) > 0; }
  float GetFloat(const std::string& key, float fallback = 0) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? fallback : it->second;
  }
  void SetFloat(const std::string& key, float v) { floats_[key] = v; }

 private:
  std::map<std::string, float> floats_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace Engine
