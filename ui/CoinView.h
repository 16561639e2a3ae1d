#pragma once
// The coin counter that stays on screen: shows the balance, plays the reward flight (a fixed
// pool of coin sprites spreads around a point, flies to the counter one after another and the
// count climbs) and the spending effect (the count drops and flashes red), and reports every
// new total through OnCoinsChanged, which the UI manager stores as the saved balance.

#include <optional>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Text.h"
#include "ui/UIPanel.h"

namespace Korvane::Managers {

class CoinView : public Utils::UIPanel {
 public:
  Engine::Ref<Engine::Text> coinText;
  Engine::Ref<Engine::Transform> targetPosition;
  std::vector<Engine::Ref<Engine::GameObject>> coinObjects = std::vector<Engine::Ref<Engine::GameObject>>(10);
  float showAnimationDuration = 0.5f;
  float hideAnimationDuration = 0.3f;
  float coinSpreadRadius = 100;
  float coinReturnDelay = 0.05f;
  bool enableCoinRotation = true;
  float coinRotationSpeed = 360;
  int currentCoins = 0;
  int targetCoins = 0;
  float coinCountAnimationDuration = 1.0f;
  bool isAnimating = false;
  bool isPlayingCoinEffect = false;
  std::vector<Engine::Vector3> coinOriginalPositions;
  std::vector<Engine::SequencePtr> activeCoinSequences;

  Engine::Event<int> OnCoinsChanged;

  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void Hide() override;

  // A negative amount plays the spending effect; ignored while a flight runs.
  void PlayCoinEffect(int coinAmount, std::optional<Engine::Vector3> startPosition = std::nullopt);
  void StopCoinEffect();
  bool IsPlayingCoinEffect() const { return isPlayingCoinEffect; }
  // No event: the caller already knows the total.
  void SetCoins(int amount);
  void RefreshFromGameManager();
  void AddCoins(int amount);
  void RemoveCoins(int amount);
  int GetCoins() const { return currentCoins; }

  // Where coin i goes in the spread: around `centre` at angle 360/n * i, radius jittered by 20.
  static std::vector<Engine::Vector3> SpreadPositions(Engine::Vector3 centre, int count, float radius,
                                                      const std::vector<float>& jitter);

 private:
  void UpdateCoinText();
  void ResetCoins();
  Engine::Routine CoinFlight(int coinAmount, Engine::Vector3 centre);
  Engine::Routine RedFlash();
  void PlaySpendingEffect(int amount);

  bool flashing_ = false;
  Engine::Color flashRestColor_ = Engine::Color::white();
};

}  // namespace Korvane::Managers
