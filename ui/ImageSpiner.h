#pragma once
// Turns an image without end (loading indicators).

#include "engine/Object.h"
#include "engine/ui/Image.h"

namespace Korvane::Utils {

class ImageSpiner : public Engine::Component {
 public:
  // Degrees per second about the screen's depth axis; negative turns clockwise on screen.
  float speed = -200;
  // The image turned; the spinner's own object when not set.
  Engine::Ref<Engine::Image> image;

  void Update() override;
};

}  // namespace Korvane::Utils
