/*
 * Runs the win screen: its animated entrance, star rating and confetti, the paying out of rewards
 * and the step to the next level. The reward amount is set before Show, which restarts the
 * entrance, rates the moves on the board just played and schedules an interstitial request. Both
 * buttons lock themselves, credit the game manager and send coins flying to the counter owned by
 * UIManager; a coroutine waits for the flight to end. Next then loads the following level or goes
 * home, while the doubling button unlocks the buttons again. The board must still hold the
 * finished level when Show runs.
 */
#include "ui/WinView.h"

#include <fmt/format.h>

#include <algorithm>

#include "ads/AdsControl.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/Transform.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/board/BoardManager.h"
#include "game/managers/LevelManager.h"
#include "ui/CoinView.h"
#include "ui/GameLink.h"
#include "ui/GameView.h"
#include "ui/HomeView.h"
#include "ui/UIManager.h"

namespace Korvane::Managers {

using Engine::Debug;

namespace {

// A canvas group fades the component together with its children. One is added if missing, so the
// result is null only for a null component.
Engine::CanvasGroup* GroupOf(Engine::Component* c) {
  if (!c) return nullptr;
  auto* g = c->GetComponent<Engine::CanvasGroup>();
  return g ? g : &c->gameObject().AddComponent<Engine::CanvasGroup>();
}

// Takes a pointer to member so that the clip is read only after the sound manager is known to
// exist.
void PlaySound(Engine::AudioClipPtr SoundManager::*clip) {
  if (auto* s = SoundManager::Instance.get()) s->PlaySFX(s->*clip, 1);
}

}  // namespace

void WinView::Awake() {
  UIPanel::Awake();
  Engine::Ref<WinView> self(this);
  if (auto* b = nextButton.get()) b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnNextButtonClicked();
    });
  if (auto* b = x2CoinButton.get()) b->onClick.AddListener([self] {
      if (auto* v = self.get()) v->OnX2CoinButtonClicked();
    });
  Hide();
}

void WinView::OnDestroy() {
  for (auto* b : {nextButton.get(), x2CoinButton.get()})
    if (b) b->onClick.RemoveAllListeners();
  StopEntrance();
}

// Tweens are killed by target, so these must match what Show animates: the title's transform and
// the four canvas groups. A new entrance tween needs its target added here. Stars and confetti are
// stopped in ShowResult and PlayConfetti instead.
void WinView::StopEntrance() {
  if (auto* t = titleImage.get()) Engine::Tweens::Kill(&t->transform());
  for (Engine::Component* c : std::initializer_list<Engine::Component*>{coinIcon.get(), coinRewardText.get(),
                                                                        nextButton.get(), x2CoinButton.get()})
    if (c)
      if (auto* g = c->GetComponent<Engine::CanvasGroup>()) Engine::Tweens::Kill(g);
}

void WinView::Show() {
  UIPanel::Show();
  PlaySound(&SoundManager::winGameClip);
  StopEntrance();
  if (auto* t = titleImage.get()) {
    // Set at once because the tween waits out its delay first; otherwise the title would stand at
    // its old size until then.
    t->transform().localScale = {0, 0, 0};
    Engine::DOScale(t->transform(), 1.0f, titleScaleDuration)->SetDelay(titleScaleDelay)->SetEase(Engine::Ease::OutBack);
  }
  auto fadeIn = [](Engine::Component* c, float delay, float duration) {
    if (auto* g = GroupOf(c)) {
      g->alpha = 0;
      Engine::DOFade(*g, 1, duration)->SetDelay(delay)->SetEase(Engine::Ease::OutQuad);
    }
  };
  // The coin elements' delay counts from the title's start, while the button delays below count
  // from Show itself.
  fadeIn(coinIcon.get(), titleScaleDelay + coinElementsDelay, coinElementsDuration);
  fadeIn(coinRewardText.get(), titleScaleDelay + coinElementsDelay, coinElementsDuration);
  fadeIn(nextButton.get(), nextButtonDelay, buttonFadeDuration);
  fadeIn(x2CoinButton.get(), x2ButtonDelay, buttonFadeDuration);
  ShowResult();
  PlayConfetti();
  SetButtonsInteractable(true);
  StartCoroutine(RequestInterstitial());
}

// Fewer moves are better, and the result is 1 to 3. The margin for two stars is half of best
// rounded up, but at least 2: with best 10, up to 15 moves give two stars and 16 give one; with
// best 1, up to 3 give two. An unknown best (0) gives three.
int WinView::StarsFor(int moves, int best) {
  if (best <= 0 || moves <= best) return 3;
  if (moves <= best + std::max(2, (best + 1) / 2)) return 2;
  return 1;
}

// best is the number of steps stored with the level, or 0 when there are none. Without a board the
// moves text is cleared and the rating comes out at three stars.
void WinView::ShowResult() {
  GameManager* gm = FindGameManager(*this);
  BoardManager* board = gm ? gm->GetBoardManager() : nullptr;
  int moves = board ? board->MoveCount() : 0;
  int best = 0;
  if (board && board->LevelData() && board->LevelData()->Steps())
    best = static_cast<int>(board->LevelData()->Steps()->size());
  earnedStars_ = StarsFor(moves, best);
  if (auto* t = movesText.get()) {
    if (!board)
      t->text.clear();
    else if (best > 0)
      t->text = fmt::format("MOVES {0}   BEST {1}", moves, best);
    else
      t->text = fmt::format("MOVES {0}", moves);
  }
  // The empty slots are there at once; the earned stars pop into them one after another.
  for (size_t i = 0; i < stars.size(); ++i) {
    Engine::Image* star = stars[i].get();
    if (!star) continue;
    Engine::Tweens::Kill(&star->transform());
    bool earned = static_cast<int>(i) < earnedStars_;
    if (earned && starSprite) {
      star->sprite = starSprite;
      star->transform().localScale = {0, 0, 0};
      Engine::DOScale(star->transform(), 1.0f, 0.35f)
          ->SetDelay(titleScaleDelay + 0.35f + 0.18f * static_cast<float>(i))
          ->SetEase(Engine::Ease::OutBack);
    } else {
      if (emptyStarSprite) star->sprite = emptyStarSprite;
      // Full size is restored because an earlier showing may have left this star at zero or
      // partway through its pop.
      star->transform().localScale = {1, 1, 1};
    }
  }
}

void WinView::PlayConfetti() {
  auto* self = dynamic_cast<Engine::RectTransform*>(&transform());
  if (!self || confetti.empty()) return;
  Engine::Vector2 size = self->size();
  Engine::RandomState& rnd = world().random();
  for (auto& ref : confetti) {
    Engine::RectTransform* piece = ref.get();
    if (!piece) continue;
    Engine::Tweens::Kill(piece);
    // From above the top edge (some already in view, so the first frame is not bare) down
    // past the middle, turning as they fall.
    float x = rnd.Range(-0.48f, 0.48f) * size.x;
    float y0 = size.y * rnd.Range(0.30f, 0.62f);
    float fall = size.y * rnd.Range(0.55f, 0.95f);
    float seconds = rnd.Range(1.6f, 2.6f);
    piece->anchoredPosition = {x, y0};
    piece->localRotation = Engine::Quaternion::Euler(0, 0, rnd.Range(0.0f, 360.0f));
    Engine::DOAnchorPos(*piece, {x + rnd.Range(-60.0f, 60.0f), y0 - fall}, seconds)->SetEase(Engine::Ease::InQuad);
    Engine::DOLocalRotate(*piece, {0, 0, rnd.Range(-540.0f, 540.0f)}, seconds, Engine::RotateMode::FastBeyond360);
    if (auto* img = piece->gameObject().GetComponent<Engine::Image>()) {
      Engine::Tweens::Kill(img);
      img->color.a = 1;
      // The fade ends together with the fall. The shortest fall is 1.6 seconds, so the delay is at
      // least 1.0 and never negative.
      Engine::DOFade(*img, 0, 0.6f)->SetDelay(seconds - 0.6f);
    }
  }
}

// Finds the reward icon's centre in the units of the flying coins' parent, using the first
// existing coin as reference. Without an icon, a coin or a usable parent it returns nothing and
// the caller picks another point.
std::optional<Engine::Vector3> WinView::RewardPointIn(const CoinView& counter) const {
  const Engine::Image* icon = coinIcon.get();
  auto* from = icon ? icon->rectTransform() : nullptr;
  const Engine::GameObject* coin = nullptr;
  for (const auto& c : counter.coinObjects)
    if ((coin = c.get())) break;
  auto* coinRt = coin ? dynamic_cast<Engine::RectTransform*>(&coin->transform()) : nullptr;
  auto* space = coinRt ? dynamic_cast<Engine::RectTransform*>(coinRt->parent()) : nullptr;
  if (!from || !space) return std::nullopt;
  Engine::Vector2 target = from->LocalToCanvas().Apply(from->rect().center());
  Engine::Vector2 now = coinRt->LocalToCanvas().Apply({0, 0});
  // Undo the turn and scale of the coins' parent: the offset in its own units.
  Engine::Affine2 toCanvas = space->LocalToCanvas(), back;
  // A difference between two points must not be shifted, so the translation goes and only turn and
  // scale are inverted. With a parent at half scale, 100 canvas units become 200 of its own; a
  // coin at x 10 then gives 210. A scale of zero cannot be inverted.
  toCanvas.tx = toCanvas.ty = 0;
  if (!toCanvas.Invert(back)) return std::nullopt;
  Engine::Vector2 delta = back.Apply(target - now);
  return Engine::Vector3{coinRt->anchoredPosition.x + delta.x, coinRt->anchoredPosition.y + delta.y, 0};
}

void WinView::Hide() {
  UIPanel::Hide();
  SetButtonsInteractable(false);
}

void WinView::SetButtonsInteractable(bool interactable) {
  if (auto* b = nextButton.get()) b->interactable = interactable;
  if (auto* b = x2CoinButton.get()) b->interactable = interactable;
  Debug::Log("WinView: Buttons interactable set to {0}", Engine::TF(interactable));
}

void WinView::SetCoinReward(int rewardAmount) {
  currentCoinReward = rewardAmount;
  if (auto* t = coinRewardText.get()) t->text = std::to_string(rewardAmount);
}

void WinView::SetTitleImage(Engine::SpritePtr sprite) {
  if (auto* img = titleImage.get(); img && sprite) img->sprite = std::move(sprite);
}

Engine::Routine WinView::RequestInterstitial() {
  co_await Engine::WaitForSeconds(1);
  if (auto* ads = Ads::AdsControl::Instance()) ads->ShowInterstital();
}

void WinView::OnNextButtonClicked() {
  Debug::Log("Next button clicked - Proceed to next level");
  PlaySound(&SoundManager::btnClip);
  // Locked before the payout, so a second press cannot credit the reward again.
  SetButtonsInteractable(false);
  Engine::Ref<WinView> self(this);
  GiveRewardWithCoinEffect(nextLevelCoinReward, [self] {
    if (auto* v = self.get()) v->ProceedToNextLevel();
  });
}

void WinView::GiveRewardWithCoinEffect(int amount, std::function<void()> then) {
  PlaySound(&SoundManager::getCoinClip);
  GameManager* gm = FindGameManager(*this);
  UIManagerBase* uiBase = gm ? gm->GetUIManager() : nullptr;
  auto* ui = dynamic_cast<UIManager*>(uiBase);
  // The counter ends its flight by writing its own total as the saved balance, so it first
  // takes in what was credited without it (the doubling), else that credit would be lost.
  if (ui && ui->coinView && !ui->coinView->IsPlayingCoinEffect()) ui->coinView->RefreshFromGameManager();
  // Credited after the counter's refresh and before the flight. With a balance of 100 and a reward
  // of 50 the counter starts at 100, the manager holds 150 and the flight ends on 150. A refresh
  // after this line would start at 150 and count the 50 twice.
  if (gm) gm->AddCoins(amount);
  if (ui) {
    // The coins burst out of the reward on screen; where the counter is missing or holds no
    // coins to fly, the pointer's place stands in, as it always has.
    std::optional<Engine::Vector3> start = ui->coinView ? RewardPointIn(*ui->coinView) : std::nullopt;
    Engine::Vector3 point{0, 0, 0};
    if (start) {
      point = *start;
    } else if (auto* cam = Engine::Camera::main()) {
      point = cam->ScreenToWorldPoint(Engine::Input::mousePosition());
    }
    point.z = 0;
    ui->TestAddCoinsFromPosition(point, amount);
    StartCoroutine(WaitForFlight(std::move(then)));
  } else {
    StartCoroutine(WaitThen(coinEffectDuration, std::move(then)));
  }
}

// The managers are looked up anew at each check, and a missing one ends the wait. The callback
// runs half a second after the flight is over.
Engine::Routine WinView::WaitForFlight(std::function<void()> then) {
  // A named awaiter: the compiler mishandles a temporary with a destructor inside co_await.
  Engine::WaitWhile flightPlaying([self = Engine::Ref<WinView>(this)] {
    GameManager* gm = self ? FindGameManager(*self) : nullptr;
    auto* ui = gm ? dynamic_cast<UIManager*>(gm->GetUIManager()) : nullptr;
    return ui && ui->IsCoinEffectPlaying();
  });
  co_await flightPlaying;
  co_await Engine::WaitForSeconds(0.5f);
  then();
}

Engine::Routine WinView::WaitThen(float seconds, std::function<void()> then) {
  co_await Engine::WaitForSeconds(seconds);
  then();
}

void WinView::ProceedToNextLevel() {
  GameManager* gm = FindGameManager(*this);
  LevelManager* lm = gm ? gm->GetLevelManager() : nullptr;
  if (!lm) {
    Debug::LogError("WinView: GameManager or LevelManager not available");
    return;
  }
  auto* ui = dynamic_cast<UIManager*>(gm->GetUIManager());
  if (lm->LoadNextLevel()) {
    // The index counts from 0 and the shown level from 1, so index 4 is level 5.
    int level = lm->CurrentLevelIndex() + 1;
    gm->SetCurrentGameLevel(level);
    if (BoardManager* board = gm->GetBoardManager()) board->InitBoard();
    gm->StartGameForNextLevel();
    Hide();
    // Without a UIManager the fallback repeats the steps of UIManager::ShowGameView by hand, so a
    // change there belongs here too.
    if (ui) {
      ui->ShowGameView(level);
    } else if (auto* view = world().FindObjectOfType<GameView>()) {
      view->SetLevel(level, fmt::format("Level {0}", level));
      view->ResetAllBoosters();
      view->Show();
    }
    Debug::Log("WinView: Successfully loaded and started next level {0}", level);
    return;
  }
  Debug::Log("WinView: No more levels available - showing home view");
  if (ui) {
    Hide();
    ui->ShowHomeView();
  } else if (auto* home = world().FindObjectOfType<HomeView>()) {
    Hide();
    home->Show();
  }
}

void WinView::OnX2CoinButtonClicked() {
  Debug::Log("2x Coin button clicked - Show ads for double reward");
  PlaySound(&SoundManager::btnClip);
  SetButtonsInteractable(false);
  int old = currentCoinReward;
  // With a multiplier of 2 and a reward of 50, the text shows 100 and the full 100 is credited.
  int doubled = x2Multiplier * currentCoinReward;
  SetCoinReward(doubled);
  // The doubled coins burst out of the reward and fly to the counter, which counts up to the
  // saved balance. The buttons come back once they have landed (a second or more): a press of
  // next during the flight would have the flight's end write the total without it.
  Engine::Ref<WinView> self(this);
  // Started ahead of the payout because it clears flightLanded_, which the payout's callback sets.
  StartCoroutine(ReenableButtons());
  GiveRewardWithCoinEffect(doubled, [self] {
    if (auto* v = self.get()) v->flightLanded_ = true;
  });
  Debug::Log("WinView: Doubled coin reward from {0} to {1}", old, doubled);
}

Engine::Routine WinView::ReenableButtons() {
  flightLanded_ = false;
  co_await Engine::WaitForSeconds(1);
  // The buttons return when both waits are over. Without a counter the callback comes after about
  // half a second and the one-second wait decides; with a longer flight the flag does. A view that
  // is gone ends the wait.
  Engine::WaitUntil landed([self = Engine::Ref<WinView>(this)] { return !self || self->flightLanded_; });
  co_await landed;
  SetButtonsInteractable(true);
}

}  // namespace Korvane::Managers
