#pragma once
// The two boosters (Undo and AddTube): their records, use, purchase with coins or after a
// rewarded ad, resets, and the saved counts under one preference entry. The effects
// themselves are the board's; the coins are taken off by whoever listens to OnCoinsSpent.

#include <map>
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "game/data/BoosterData.h"

namespace Korvane::Managers {

using Data::BoosterType;

class BoosterManager : public Engine::Component {
 public:
  std::shared_ptr<Data::BoosterData> undoBoosterData;
  std::shared_ptr<Data::BoosterData> addTubeBoosterData;
  bool enablePersistence = true;
  std::string saveKey = "BoosterData";

  Engine::Event<BoosterType, const Data::BoosterData&> OnBoosterUsed;
  Engine::Event<BoosterType, const Data::BoosterData&> OnBoosterPurchased;
  Engine::Event<BoosterType, const Data::BoosterData&> OnBoosterStateChanged;
  Engine::Event<int> OnCoinsSpent;

  const std::shared_ptr<Data::BoosterData>& UndoBoosterData() const { return undoBoosterData; }
  const std::shared_ptr<Data::BoosterData>& AddTubeBoosterData() const { return addTubeBoosterData; }

  void Init();
  Data::BoosterData* GetBoosterData(BoosterType type) const;
  bool UseBooster(BoosterType type);
  bool PurchaseBoosterWithCoins(BoosterType type);
  bool PurchaseBoosterWithAds(BoosterType type);
  void ResetAllBoosters();
  void ResetBooster(BoosterType type);
  bool CanUseBooster(BoosterType type) const;
  bool NeedsPurchase(BoosterType type) const;
  int GetBoosterCount(BoosterType type) const;
  void SaveBoosterData();
  void LoadBoosterData();
  void ForceSave();

  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

 private:
  void InitializeBoosterData();
  void CreateBoosterDataMap();
  void SaveIfPersistent();
  // Looks the record up without the "not found" warning.
  Data::BoosterData* Find(BoosterType type) const;

  std::map<BoosterType, std::shared_ptr<Data::BoosterData>> boosterDataMap;
};

}  // namespace Korvane::Managers
