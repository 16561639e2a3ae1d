/*
 * Adds speed times the frame time to the z angle, so a 0.02 second frame at -200 turns -4 degrees.
 */
#include "ui/ImageSpiner.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace Korvane::Utils {

void ImageSpiner::Update() {
  Engine::Transform& t = image ? image->transform() : transform();
  Engine::Vector3 e = t.localEulerAngles();
  e.z += speed * Engine::Time::deltaTime();
  t.SetLocalEulerAngles(e);
}

}  // namespace Korvane::Utils
