/*
 * Shows messages on a single reused strip. ShowToast picks the colours, Present sets the text and
 * then sizes and places the strip, and ShowRoutine slides it in, waits and calls HideToast, whose
 * tween ends in Hide. The slides share currentAnimation, and the running one is killed before the
 * next is stored, so they do not pull the strip two ways. PickPlace rewrites showPosition and
 * hidePosition, and Update uses it to move a visible strip that has come to cover something.
 */
#include "ui/ToastView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"

namespace Korvane::Managers {

void ToastView::Awake() {
  UIPanel::Awake();
  // A canvas group set by the scene wins, then the panel's own, then one found on this object.
  if (!toastCanvasGroup) toastCanvasGroup = canvasGroup ? canvasGroup.get() : GetComponent<Engine::CanvasGroup>();
  rectTransform = GetComponent<Engine::RectTransform>();
  if (auto* g = toastCanvasGroup.get()) {
    g->alpha = 0;
    // An unseen strip must not swallow taps meant for what lies under it.
    g->blocksRaycasts = false;
    g->interactable = false;
  }
  if (auto* rt = rectTransform.get()) rt->anchoredPosition = hidePosition;
}

void ToastView::OnDestroy() { StopCurrentAnimation(); }

void ToastView::Show() {
  UIPanel::Show();
  ActivateIfInactive();
}

void ToastView::Hide() { UIPanel::Hide(); }

void ToastView::ActivateIfInactive() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void ToastView::StopCurrentAnimation() {
  if (currentAnimation) currentAnimation->Kill();
  currentAnimation.reset();
}

void ToastView::ApplyStyle(const ToastStyle& style) {
  if (auto* bg = backgroundImage.get()) bg->color = style.strip;
  if (auto* t = messageText.get()) t->color = style.text;
}

void ToastView::ShowToast(const std::string& message, float duration, Engine::Color backgroundColor) {
  ActivateIfInactive();
  const ToastStyle* style = nullptr;
  float nearest = 0;
  for (const ToastStyle& s : styles) {
    Engine::Color d{s.request.r - backgroundColor.r, s.request.g - backgroundColor.g, s.request.b - backgroundColor.b, 0};
    // Squared distance over red, green and blue; alpha is ignored and the earlier style wins a
    // tie. For an asked (1, 0.3, 0), a style requesting (1, 0, 0) is 0.09 away and one requesting
    // (1, 1, 0) is 0.49 away, so the first is taken.
    float dist = d.r * d.r + d.g * d.g + d.b * d.b;
    if (!style || dist < nearest) style = &s, nearest = dist;
  }
  if (style) ApplyStyle(*style);
  else if (auto* bg = backgroundImage.get()) bg->color = backgroundColor;
  Present(message, duration);
}

void ToastView::ShowToast(const std::string& message, float duration) {
  ActivateIfInactive();
  // A hint never wears the colour of the warning or error before it.
  if (plainStyle) ApplyStyle(*plainStyle);
  Present(message, duration);
}

// The steps depend on each other: FitMessage measures the new text, and PickPlace tests the
// strip's screen rectangle, which needs the new size.
void ToastView::Present(const std::string& message, float duration) {
  if (auto* t = messageText.get()) t->text = message;
  FitMessage();
  PickPlace();
  if (duration <= 0) duration = showDuration;
  // Each toast keeps its own timer: a newer toast does not cancel the older one's slide-out.
  StartCoroutine(ShowRoutine(duration));
}

// Moves the strip to `at` just long enough to read its screen rectangle, then puts it back, so a
// running slide is not disturbed. The comparisons are strict: rectangles that only share an edge
// do not count as overlapping.
bool ToastView::Blocked(Engine::Vector2 at, const std::vector<Engine::Rect>& blocked) {
  Engine::RectTransform* rt = rectTransform.get();
  if (!rt) return false;
  Engine::Vector2 keep = rt->anchoredPosition;
  rt->anchoredPosition = at;
  Engine::Rect r = rt->ScreenRect();
  rt->anchoredPosition = keep;
  return std::any_of(blocked.begin(), blocked.end(), [&](const Engine::Rect& b) {
    return r.x < b.x + b.width && b.x < r.x + r.width && r.y < b.y + b.height && b.y < r.y + r.height;
  });
}

void ToastView::PickPlace() {
  Engine::RectTransform* rt = rectTransform.get();
  if (!rt || !places) return;
  std::vector<Engine::Vector2> candidates = places();
  if (candidates.empty()) return;
  std::vector<Engine::Rect> blocked = keepClearOf ? keepClearOf() : std::vector<Engine::Rect>{};
  Engine::Vector2 chosen = candidates.front();
  for (Engine::Vector2 c : candidates)
    if (!Blocked(c, blocked)) {
      chosen = c;
      break;
    }
  // The slide keeps its length and direction wherever the toast shows.
  Engine::Vector2 slide = hidePosition - showPosition;
  showPosition = chosen;
  hidePosition = chosen + slide;
  // An unseen toast starts its slide at its new place; a shown one glides over to it.
  auto* g = toastCanvasGroup.get();
  if (g && g->alpha <= 0.001f) rt->anchoredPosition = hidePosition;
}

void ToastView::Update() {
  auto* g = toastCanvasGroup.get();
  Engine::RectTransform* rt = rectTransform.get();
  // A strip that is sliding out is left alone: moving it would replace the tween that ends in Hide
  // and bring it back into view.
  if (leaving_ || !places || !keepClearOf || !g || !rt || g->alpha <= 0.001f) return;
  if (!Blocked(showPosition, keepClearOf())) return;
  Engine::Vector2 was = showPosition;
  PickPlace();
  if (showPosition.x == was.x && showPosition.y == was.y) return;  // nowhere better
  StopCurrentAnimation();
  auto seq = Engine::Tweens::Sequence();
  // The slide-in may have been killed halfway through its fade, so the move also has to finish
  // bringing alpha to 1.
  seq->Join(Engine::DOFade(*g, 1, fadeInTime));
  seq->Join(Engine::DOAnchorPos(*rt, showPosition, 0.2f)->SetEase(Engine::Ease::OutQuad));
  currentAnimation = seq;
}

void ToastView::HideToastIf(const std::string& message) {
  auto* t = messageText.get();
  auto* g = toastCanvasGroup.get();
  if (t && t->text == message && g && g->alpha > 0) HideToast();
}

Engine::Routine ToastView::ShowRoutine(float duration) {
  StopCurrentAnimation();
  // HideToast may have set this for an earlier toast; left true, it would stop Update from moving
  // the new one.
  leaving_ = false;
  Show();
  auto seq = Engine::Tweens::Sequence();
  if (auto* g = toastCanvasGroup.get()) seq->Join(Engine::DOFade(*g, 1, fadeInTime));
  if (auto* rt = rectTransform.get())
    seq->Join(Engine::DOAnchorPos(*rt, showPosition, fadeInTime)->SetEase(Engine::Ease::OutBack));
  currentAnimation = seq;
  co_await Engine::WaitForSeconds(duration);
  HideToast();
}

void ToastView::HideToast() {
  StopCurrentAnimation();
  leaving_ = true;
  auto seq = Engine::Tweens::Sequence();
  if (auto* g = toastCanvasGroup.get()) seq->Join(Engine::DOFade(*g, 0, fadeOutTime));
  if (auto* rt = rectTransform.get())
    seq->Join(Engine::DOAnchorPos(*rt, hidePosition, fadeOutTime)->SetEase(Engine::Ease::InBack));
  Engine::Ref<ToastView> self(this);
  seq->OnComplete([self] {
    if (auto* t = self.get()) t->Hide();
  });
  currentAnimation = seq;
}

namespace {
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}
}  // namespace

// Adds words to a line until the next one would exceed `width`. A word wider than `width` still
// gets a line of its own, and text without words gives 0. At 10 units a character and a width of
// 50, "aa bbb c" takes 2 lines: "aa bbb" measures 60 and breaks, while "bbb c" measures exactly 50
// and stays.
int ToastView::LineCount(const std::string& text, float width,
                         const std::function<float(const std::string&)>& measure) {
  int lines = 0;
  std::string line;
  for (const std::string& w : Words(text)) {
    std::string longer = line.empty() ? w : line + " " + w;
    if (!line.empty() && measure(longer) > width) {
      ++lines;
      line = w;
    } else {
      line = longer;
    }
  }
  return lines + (line.empty() ? 0 : 1);
}

float ToastView::BalancedWidth(const std::string& text, float maxWidth,
                               const std::function<float(const std::string&)>& measure) {
  float whole = measure(text);
  if (whole <= maxWidth) return whole;
  int lines = LineCount(text, maxWidth, measure);
  // No line can be narrower than its longest word, nor the block narrower than an even share.
  float lo = whole / static_cast<float>(lines);
  for (const std::string& w : Words(text)) lo = std::max(lo, measure(w));
  float hi = maxWidth;
  if (lo >= hi) return hi;
  // Binary search in which `hi` always keeps the text within `lines`, so it can be returned at any
  // point. For text 300 wide and a limit of 200 there are at least 2 lines; with 2 and no word
  // over 150, the search runs from 150 to 200 and stops after 7 halvings, when the gap is about
  // 0.39.
  for (int i = 0; i < 20 && hi - lo > 0.5f; ++i) {
    float mid = (lo + hi) / 2;
    (LineCount(text, mid, measure) <= lines ? hi : lo) = mid;
  }
  return hi;
}

void ToastView::FitMessage() {
  Engine::Text* t = messageText.get();
  Engine::RectTransform* strip = rectTransform.get();
  if (!t || !strip || maxMessageWidth <= 0) return;
  auto* textRect = t->rectTransform();
  if (!textRect) return;
  auto measure = [t](const std::string& s) { return t->Measure(s).x; };
  float width = BalancedWidth(t->text, maxMessageWidth, measure);
  // An empty message counts as one line, so the strip keeps a height.
  int lines = std::max(1, LineCount(t->text, width, measure));
  float lineHeight = t->Measure("Ag").y;
  // Slack for the renderer's own wrapping, which counts the space after a line's last word: it
  // then breaks where these lines do.
  Engine::Vector2 textSize{std::ceil(width + 1.5f * measure(" ")) + 2, lineHeight * static_cast<float>(lines)};
  // With both anchors on the same point, sizeDelta is the text's real size and not an offset from
  // its parent's.
  textRect->anchorMin = textRect->anchorMax = textRect->pivot = {0.5f, 0.5f};
  textRect->anchoredPosition = {0, 0};
  textRect->sizeDelta = textSize;
  float h = textSize.y + 2 * messagePadding.y;
  // The strip is at least twice as wide as it is high. Text of 40 x 30 with padding (24, 12) gives
  // a height of 54, and the width becomes 108 because 40 + 48 is only 88.
  strip->sizeDelta = {std::max(textSize.x + 2 * messagePadding.x, 2 * h), h};
}

// Puts the strip back to its unseen state at once, without a fade or a call to Hide.
void ToastView::ForceHide() {
  StopCurrentAnimation();
  if (auto* g = toastCanvasGroup.get()) {
    g->alpha = 0;
    g->blocksRaycasts = false;
    g->interactable = false;
  }
  if (auto* rt = rectTransform.get()) rt->anchoredPosition = hidePosition;
}

}  // namespace Korvane::Managers
