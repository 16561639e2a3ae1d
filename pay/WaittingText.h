#pragma once
// The text a waiting-indicator cell shows. Kept as plain data so the screen layer can draw it
// with whatever text widget the cell's layout uses.

#include <string>

#include "engine/Component.h"

namespace NetWorkPayC {

class WaittingText : public Engine::Component {
 public:
  std::string text;
};

}  // namespace NetWorkPayC
