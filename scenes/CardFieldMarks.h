#pragma once
// The card form's fields say how they stand through their rims: red while the field's notice
// marks it wrong, blue while it has the keyboard, quiet otherwise. The form itself only shows and
// hides its notices; this reads them every frame.

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class GameObject;
class Image;
class InputField;
}  // namespace Engine

namespace Korvane::App {

class CardFieldMarks : public Engine::Component {
 public:
  static constexpr Engine::Color kQuiet = Engine::Color::FromBytes(0xA9, 0xB3, 0xD6, 255);
  static constexpr Engine::Color kFocused = Engine::Color::FromBytes(0x3D, 0x6F, 0xE0, 255);
  static constexpr Engine::Color kWrong = Engine::Color::FromBytes(0xD6, 0x2E, 0x3A, 255);

  // Every field (an object with an input field, a "Box/Rim" image and a "Notice/W" mark) below
  // the form.
  void Start() override;
  void Update() override;

 private:
  struct Field {
    Engine::Ref<Engine::InputField> input;
    Engine::Ref<Engine::Image> rim;
    Engine::Ref<Engine::GameObject> wrong;
  };
  std::vector<Field> fields_;
};

}  // namespace Korvane::App
