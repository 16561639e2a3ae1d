#pragma once
// The screen after a won level: win sound and entrance, the coin reward with a doubling
// button, and the next button, which credits the reward with a coin flight to the counter and
// then starts the next level (or returns home after the last one). Asks for an interstitial
// one second after it is shown.

#include <functional>
#include <optional>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UIPanel.h"

namespace Korvane::Managers {

class CoinView;

class WinView : public Utils::UIPanel {
 public:
  Engine::Ref<Engine::Button> nextButton;
  Engine::Ref<Engine::Button> x2CoinButton;
  Engine::Ref<Engine::Image> titleImage;
  Engine::Ref<Engine::Image> coinIcon;
  Engine::Ref<Engine::Text> coinRewardText;
  int nextLevelCoinReward = 100;
  float coinEffectDuration = 2.0f;
  float titleScaleDuration = 0.6f;
  float titleScaleDelay = 0.2f;
  float coinElementsDelay = 0.3f;
  float coinElementsDuration = 0.4f;
  float nextButtonDelay = 0.4f;
  float buttonFadeDuration = 0.4f;
  float x2ButtonDelay = 0.6f;
  int x2Multiplier = 2;
  int currentCoinReward = 0;
  // Look, set by the scene: stars for how close the moves came to the level's shortest
  // solution, a line with the moves and the best, and confetti that falls as the screen opens.
  std::vector<Engine::Ref<Engine::Image>> stars;
  Engine::SpritePtr starSprite, emptyStarSprite;
  Engine::Ref<Engine::Text> movesText;
  std::vector<Engine::Ref<Engine::RectTransform>> confetti;

  // Stars for a win in `moves` when the shortest solution takes `best` moves: 3 for a shortest
  // solution (and when the best is not known), 2 up to half as many moves again (at least two
  // more), 1 beyond.
  static int StarsFor(int moves, int best);
  int EarnedStars() const { return earnedStars_; }
  // Where the reward's coin icon lies in the counter's coin space (their shared parent's local
  // units, as the flight takes its start): the coins burst out of the reward.
  std::optional<Engine::Vector3> RewardPointIn(const CoinView& counter) const;

  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void Hide() override;

  void SetCoinReward(int rewardAmount);
  int GetCoinReward() const { return currentCoinReward; }
  void SetTitleImage(Engine::SpritePtr sprite);

  void OnNextButtonClicked();
  void OnX2CoinButtonClicked();

 private:
  void SetButtonsInteractable(bool interactable);
  void GiveRewardWithCoinEffect(int amount, std::function<void()> then);
  void ProceedToNextLevel();
  void StopEntrance();
  Engine::Routine RequestInterstitial();
  Engine::Routine WaitForFlight(std::function<void()> then);
  Engine::Routine WaitThen(float seconds, std::function<void()> then);
  Engine::Routine ReenableButtons();
  bool flightLanded_ = true;
  void ShowResult();
  void PlayConfetti();

  int earnedStars_ = 3;
};

}  // namespace Korvane::Managers
