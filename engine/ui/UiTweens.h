#pragma once
// Tween helpers for UI widgets, tagged with and linked to the widget they change (so
// Tweens::Kill(&widget) stops them and a destroyed widget is never written to).

#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace Engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

TweenPtr DOFade(CanvasGroup& g, float alpha, float duration);
TweenPtr DOFade(Graphic& g, float alpha, float duration);
TweenPtr DOColor(Graphic& g, Color to, float duration);
TweenPtr DOAnchorPos(RectTransform& rt, Vector2 to, float duration);
TweenPtr DOFillAmount(Image& img, float to, float duration);

}  // namespace Engine
