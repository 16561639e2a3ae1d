/*
 * Start gathers the input fields once and Update recolours their rims from the live notice and
 * focus state, so fields added later are not picked up.
 */
#include "scenes/CardFieldMarks.h"

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

namespace Korvane::App {

void CardFieldMarks::Start() {
  for (Engine::InputField* input : gameObject().GetComponentsInChildren<Engine::InputField>(true)) {
    Engine::Transform& t = input->transform();
    Engine::Transform* rim = t.Find("Box/Rim");
    Engine::Transform* wrong = t.Find("Notice/W");
    if (!rim) continue;
    // A field without a notice mark is still kept; its empty reference never counts as wrong.
    fields_.push_back({Engine::Ref<Engine::InputField>(input),
                       Engine::Ref<Engine::Image>(rim->gameObject().GetComponent<Engine::Image>()),
                       Engine::Ref<Engine::GameObject>(wrong ? &wrong->gameObject() : nullptr)});
  }
}

void CardFieldMarks::Update() {
  for (const Field& f : fields_) {
    Engine::Image* rim = f.rim.get();
    if (!rim) continue;
    bool wrong = f.wrong && f.wrong->activeInHierarchy();
    bool focused = f.input && f.input->isFocused();
    // Wrong outranks focus: a marked field stays red while being typed in.
    rim->color = wrong ? kWrong : focused ? kFocused : kQuiet;
  }
}

}  // namespace Korvane::App
