#pragma once
// One booster's record: its uses left, the price of more and how many a purchase adds.

#include <cstdint>

namespace Korvane::Data {

enum class BoosterType : int32_t { Undo = 0, AddTube = 1 };
inline const char* BoosterTypeName(BoosterType t) { return t == BoosterType::Undo ? "Undo" : "AddTube"; }

class BoosterData {
 public:
  BoosterData() = default;
  BoosterData(BoosterType boosterType, int defaultCount_, int coinCost_, bool useAds, int purchaseAmount_)
      : type(boosterType),
        defaultCount(defaultCount_),
        currentCount(defaultCount_),
        coinCost(coinCost_),
        useAdsForPurchase(useAds),
        purchaseAmount(purchaseAmount_) {}

  BoosterType type = BoosterType::Undo;
  int defaultCount = 0;
  int currentCount = 0;
  int coinCost = 0;
  bool useAdsForPurchase = false;
  int purchaseAmount = 0;
  bool isUnlocked = true;

  // Takes one use; false (and no change) when none is left.
  bool UseBooster() {
    if (currentCount <= 0) return false;
    --currentCount;
    return true;
  }
  // Adds `amount`, or one purchase's worth when `amount` is 0 or less.
  void AddBoosters(int amount = 0) { currentCount += amount > 0 ? amount : purchaseAmount; }
  void Reset() { currentCount = defaultCount; }
  bool HasCount() const { return currentCount > 0; }
  bool NeedsPurchase() const { return currentCount <= 0; }
};

}  // namespace Korvane::Data
