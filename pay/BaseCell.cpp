/*
 * Holds engine references to an element that may be destroyed first, so each visibility call
 * fetches the pointer again. An element without a RectTransform leaves rectTransform empty.
 */
#include "pay/BaseCell.h"

namespace NetWorkPayC {

BaseCell::BaseCell(Engine::GameObject& element)
    : rectTransform(dynamic_cast<Engine::RectTransform*>(&element.transform())),
      elementObject(element),
      transform(element.transform()) {
  element.SetActive(true);
}

bool BaseCell::activeSelf() const {
  auto* obj = elementObject.get();
  return obj && obj->activeSelf();
}

void BaseCell::SetActiveSelf(bool active) {
  auto* obj = elementObject.get();
  if (obj && obj->activeSelf() != active) obj->SetActive(active);
}

}  // namespace NetWorkPayC
