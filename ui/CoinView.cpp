/*
 * Drives a coin total on screen and the animations that change it. SetCoins, AddCoins, RemoveCoins
 * and RefreshFromGameManager write the total at once, while PlayCoinEffect picks by sign between
 * the CoinFlight coroutine and PlaySpendingEffect. The flight raises isPlayingCoinEffect, moves
 * the pooled coins through tween sequences kept in activeCoinSequences, then climbs the count and
 * raises OnCoinsChanged at the end. ResetCoins puts the pool back after a finished or a stopped
 * flight. Awake has to run first, since it records the resting places that ResetCoins returns the
 * coins to.
 */
#include "ui/CoinView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/managers/GameManager.h"

namespace Korvane::Managers {

using Engine::Debug;
using Engine::Vector3;

namespace {
constexpr Engine::Color kRed{1, 0, 0, 1};
constexpr float kPi = 3.14159265358979f;

// Counts stop at the ends of what the save holds (as the game manager's balance does) instead
// of wrapping round to a debt.
int Saturated(int64_t sum) {
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// On a UI object the anchored position is where it sits, so that is its local position here.
Vector3 LocalPos(const Engine::Transform& t) {
  if (auto* rt = dynamic_cast<const Engine::RectTransform*>(&t))
    return {rt->anchoredPosition.x, rt->anchoredPosition.y, t.localPosition.z};
  return t.localPosition;
}

// Counterpart of LocalPos: a position read by one must be written by the other, or a UI coin would
// land elsewhere. The z of p is dropped for a RectTransform.
void SetLocalPos(Engine::Transform& t, Vector3 p) {
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(&t)) {
    rt->anchoredPosition = {p.x, p.y};
    return;
  }
  t.localPosition = p;
}

Engine::TweenPtr MoveLocal(Engine::Transform& t, Vector3 to, float duration) {
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(&t)) return Engine::DOAnchorPos(*rt, {to.x, to.y}, duration);
  return Engine::DOLocalMove(t, to, duration);
}
}  // namespace

void CoinView::Awake() {
  UIPanel::Awake();
  UpdateCoinText();
  // One entry per slot, empty slots included, so that index i means the same coin in both vectors.
  coinOriginalPositions.assign(coinObjects.size(), Vector3{});
  for (size_t i = 0; i < coinObjects.size(); ++i) {
    if (auto* coin = coinObjects[i].get()) {
      coin->SetActive(false);
      coinOriginalPositions[i] = LocalPos(coin->transform());
    }
  }
}

void CoinView::OnDestroy() { StopCoinEffect(); }

void CoinView::Show() {
  UIPanel::Show();
  RefreshFromGameManager();
  isAnimating = true;
  // Show does not test isAnimating, so it may arrive during a hide; the running tween goes first,
  // or two would pull on the same scale.
  Engine::Tweens::Kill(&transform());
  if (auto* g = canvasGroup.get()) {
    Engine::Tweens::Kill(g);
    g->alpha = 0;
    Engine::DOFade(*g, 1, showAnimationDuration);
  }
  transform().localScale = {0, 0, 0};
  Engine::Ref<CoinView> self(this);
  Engine::DOScale(transform(), 1.0f, showAnimationDuration)->SetEase(Engine::Ease::OutBack)->OnComplete([self] {
    if (auto* v = self.get()) v->isAnimating = false;
  });
}

void CoinView::Hide() {
  // A second call during either animation is dropped, not queued.
  if (isAnimating) return;
  isAnimating = true;
  StopCoinEffect();
  if (auto* g = canvasGroup.get()) {
    Engine::Tweens::Kill(g);
    Engine::DOFade(*g, 0, hideAnimationDuration);
  }
  Engine::Tweens::Kill(&transform());
  Engine::Ref<CoinView> self(this);
  Engine::DOScale(transform(), 0.0f, hideAnimationDuration)->SetEase(Engine::Ease::InBack)->OnComplete([self] {
    if (auto* v = self.get()) {
      // The qualified call reaches the base directly. A plain Hide() would come back to the
      // override above and return at once, as isAnimating is still true here.
      v->UIPanel::Hide();
      v->isAnimating = false;
    }
  });
}

void CoinView::UpdateCoinText() {
  if (auto* t = coinText.get()) t->text = std::to_string(currentCoins);
}

void CoinView::SetCoins(int amount) {
  currentCoins = targetCoins = amount;
  UpdateCoinText();
}

// Raises no OnCoinsChanged, because the value comes from the manager itself.
void CoinView::RefreshFromGameManager() {
  auto* gm = world().FindObjectOfType<GameManager>();
  if (!gm || gm->GetCurrentCoins() == currentCoins) return;
  currentCoins = targetCoins = gm->GetCurrentCoins();
  UpdateCoinText();
  Debug::Log("CoinView: Refreshed from GameManager - New amount: {0}", currentCoins);
}

void CoinView::AddCoins(int amount) {
  currentCoins = targetCoins = Saturated(int64_t{currentCoins} + amount);
  UpdateCoinText();
  OnCoinsChanged.Invoke(currentCoins);
}

// Stops at zero: removing 50 from 30 leaves 0, and listeners get 0.
void CoinView::RemoveCoins(int amount) {
  currentCoins = targetCoins = std::max(0, Saturated(int64_t{currentCoins} - amount));
  UpdateCoinText();
  OnCoinsChanged.Invoke(currentCoins);
}

void CoinView::PlayCoinEffect(int coinAmount, std::optional<Vector3> startPosition) {
  if (isPlayingCoinEffect) return;
  if (coinAmount < 0) {
    // Widened before the sign is turned: the lowest int, -2147483648, has no positive int
    // counterpart and becomes 2147483647 here.
    PlaySpendingEffect(Saturated(-int64_t{coinAmount}));
    return;
  }
  StartCoroutine(CoinFlight(coinAmount, startPosition.value_or(Vector3{0, 0, 0})));
}

void CoinView::StopCoinEffect() {
  if (!isPlayingCoinEffect) return;
  // This ends a running RedFlash as well as the flight, so the colour has to be put back by hand
  // below.
  StopAllCoroutines();
  // A flash cut short would leave the count red.
  if (flashing_) {
    flashing_ = false;
    if (auto* t = coinText.get()) t->color = flashRestColor_;
  }
  ResetCoins();
  isPlayingCoinEffect = false;
}

// Spaces the points evenly on a circle. With count 10 and radius 100, i = 5 gives 180 degrees, so
// about 100 to the left of centre. An index past the end of jitter gets none, and a count of 0
// gives an empty list before any division.
std::vector<Vector3> CoinView::SpreadPositions(Vector3 centre, int count, float radius,
                                               const std::vector<float>& jitter) {
  std::vector<Vector3> out;
  for (int i = 0; i < count; ++i) {
    float r = radius + (static_cast<size_t>(i) < jitter.size() ? jitter[static_cast<size_t>(i)] : 0.0f);
    float a = (360.0f / static_cast<float>(count)) * static_cast<float>(i) * kPi / 180.0f;
    out.push_back(centre + Vector3{std::cos(a) * r, std::sin(a) * r, 0});
  }
  return out;
}

Engine::Routine CoinView::CoinFlight(int coinAmount, Vector3 centre) {
  isPlayingCoinEffect = true;
  const int n = static_cast<int>(coinObjects.size());
  std::vector<float> jitter;
  // One value per slot, empty ones too, which keeps spread[i] in step with coinObjects[i].
  for (int i = 0; i < n; ++i) jitter.push_back(world().random().Range(-20.0f, 20.0f));
  std::vector<Vector3> spread = SpreadPositions(centre, n, coinSpreadRadius, jitter);

  // Spread out, all coins at once.
  for (auto& c : coinObjects)
    if (auto* coin = c.get()) coin->SetActive(true);
  for (size_t i = 0; i < coinObjects.size(); ++i) {
    auto* coin = coinObjects[i].get();
    if (!coin) continue;
    auto seq = Engine::Tweens::Sequence();
    seq->Append(MoveLocal(coin->transform(), spread[i], 0.3f)->SetEase(Engine::Ease::OutQuad));
    if (enableCoinRotation)
      seq->Join(Engine::DOLocalRotate(coin->transform(), {0, 0, world().random().Range(180.0f, 360.0f)}, 0.3f,
                                      Engine::RotateMode::FastBeyond360)
                    ->SetEase(Engine::Ease::OutQuad));
    activeCoinSequences.push_back(seq);
  }
  // As long as the spread tweens, so that the next move does not start while the first still
  // drives the coin.
  co_await Engine::WaitForSeconds(0.3f);

  // Fly to the counter one after another.
  if (auto* target = targetPosition.get()) {
    Vector3 t = LocalPos(*target);
    for (size_t i = 0; i < coinObjects.size(); ++i) {
      if (auto* coin = coinObjects[i].get()) {
        auto seq = Engine::Tweens::Sequence();
        seq->Append(MoveLocal(coin->transform(), t, 0.4f)->SetEase(Engine::Ease::InQuad));
        if (enableCoinRotation)
          seq->Join(Engine::DOLocalRotate(coin->transform(), {0, 0, coinRotationSpeed}, 0.4f,
                                          Engine::RotateMode::FastBeyond360)
                        ->SetEase(Engine::Ease::InQuad));
        activeCoinSequences.push_back(seq);
      }
      // Empty slots wait too, so the timing depends on the pool size alone: 10 slots at 0.05 s
      // launch the last coin at 0.45 s.
      co_await Engine::WaitForSeconds(coinReturnDelay);
    }
    // Lets the coin launched last finish its 0.4 s flight before the count starts to climb.
    co_await Engine::WaitForSeconds(0.4f);
  }

  // Climb frame by frame; float maths rounded half to even, as the count has always shown.
  const int start = currentCoins;
  targetCoins = Saturated(int64_t{start} + coinAmount);
  // Near the ends of the range a float rounds past them: the shown count stays between the two.
  const double low = std::min(start, targetCoins), high = std::max(start, targetCoins);
  float elapsed = 0;
  // A duration of zero skips the loop, and with it the division; the count then jumps straight to
  // the target.
  while (elapsed < coinCountAnimationDuration) {
    elapsed += Engine::Time::deltaTime();
    float k = std::min(1.0f, std::max(0.0f, elapsed / coinCountAnimationDuration));
    float value = static_cast<float>(start) + static_cast<float>(int64_t{targetCoins} - start) * k;
    // From 100 with 50 to add, a quarter of the way gives 112.5, shown as 112.
    currentCoins = static_cast<int>(std::clamp(static_cast<double>(std::nearbyint(value)), low, high));
    UpdateCoinText();
    co_await Engine::NextFrame{};
  }
  // The float steps may miss the exact total, since a float cannot hold every int above 16777216,
  // so the end value is set outright.
  currentCoins = targetCoins;
  UpdateCoinText();
  OnCoinsChanged.Invoke(currentCoins);
  if (auto* t = coinText.get()) {
    Engine::Tweens::Kill(&t->transform());
    // Back to full size before the pulse, or one cut short would become the size the next returns
    // to. Two yoyo loops go up to 1.2 and back in 0.2 s.
    t->transform().localScale = {1, 1, 1};
    Engine::DOScale(t->transform(), 1.2f, 0.1f)->SetEase(Engine::Ease::OutQuad)->SetLoops(2, Engine::LoopType::Yoyo);
  }

  ResetCoins();
  isPlayingCoinEffect = false;
}

void CoinView::ResetCoins() {
  // Sequences are killed before the coins are moved; a live one would carry its coin off again.
  for (auto& seq : activeCoinSequences)
    if (seq && seq->IsActive()) seq->Kill();
  activeCoinSequences.clear();
  for (size_t i = 0; i < coinObjects.size(); ++i) {
    auto* coin = coinObjects[i].get();
    if (!coin) continue;
    // The bounds test covers a pool that has grown since Awake, or a call before it.
    if (i < coinOriginalPositions.size()) SetLocalPos(coin->transform(), coinOriginalPositions[i]);
    coin->transform().localRotation = Engine::Quaternion::identity();
    coin->SetActive(false);
  }
}

void CoinView::PlaySpendingEffect(int amount) {
  Debug::Log("CoinView: Playing coin spending effect - Amount: {0}", amount);
  currentCoins = targetCoins = Saturated(int64_t{currentCoins} - amount);
  UpdateCoinText();
  if (coinText) StartCoroutine(RedFlash());
  // Raised at once, without waiting for the flash, so listeners have the new total while the text
  // still blinks.
  OnCoinsChanged.Invoke(currentCoins);
}

Engine::Routine CoinView::RedFlash() {
  auto* t = coinText.get();
  if (!t) co_return;
  // A flash over a flash keeps the colour from before the first.
  if (!flashing_) flashRestColor_ = t->color;
  flashing_ = true;
  // The text may be destroyed during a wait, so it is held by Ref and tested after each one. The
  // pattern is red 0.2 s, normal 0.1 s, red 0.2 s.
  Engine::Ref<Engine::Text> text(t);
  const Engine::Color rest = flashRestColor_;
  text->color = kRed;
  co_await Engine::WaitForSeconds(0.2f);
  if (text) text->color = rest;
  co_await Engine::WaitForSeconds(0.1f);
  if (text) text->color = kRed;
  co_await Engine::WaitForSeconds(0.2f);
  if (text) text->color = rest;
  flashing_ = false;
}

}  // namespace Korvane::Managers
