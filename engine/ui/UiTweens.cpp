/*
 * Each helper builds a tween from a getter and a setter on one widget field, then passes it
 * through Tag.
 */
#include "engine/ui/UiTweens.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
// The getters and setters hold the widget by reference, so the link to its owner is what keeps a
// tween from outliving it.
TweenPtr Tag(TweenPtr t, const Object& owner) { return t->SetTarget(&owner)->SetLink(owner); }
}  // namespace

TweenPtr DOFade(CanvasGroup& g, float alpha, float duration) {
  return Tag(Tweens::To([&g] { return g.alpha; }, [&g](float v) { g.alpha = v; }, alpha, duration), g);
}

TweenPtr DOFade(Graphic& g, float alpha, float duration) {
  return Tag(Tweens::To([&g] { return g.color.a; }, [&g](float v) { g.color.a = v; }, alpha, duration), g);
}

// Writes the whole colour, alpha included, so it competes with a DOFade running on the same
// graphic.
TweenPtr DOColor(Graphic& g, Color to, float duration) {
  return Tag(Tweens::To([&g] { return g.color; }, [&g](Color c) { g.color = c; }, to, duration), g);
}

TweenPtr DOAnchorPos(RectTransform& rt, Vector2 to, float duration) {
  return Tag(Tweens::To([&rt] { return rt.anchoredPosition; }, [&rt](Vector2 v) { rt.anchoredPosition = v; }, to, duration),
             rt);
}

TweenPtr DOFillAmount(Image& img, float to, float duration) {
  return Tag(Tweens::To([&img] { return img.fillAmount; }, [&img](float v) { img.fillAmount = v; }, to, duration), img);
}

}  // namespace Engine
