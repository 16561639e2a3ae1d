/*
 * Keeps the uses left of the Undo and AddTube boosters, spends and sells them, and stores both
 * counts as one small JSON text in the preferences. Init has to run first: it builds the two data
 * objects, puts them in a map by type and then loads the saved counts over the defaults. The calls
 * that take a booster type look it up in that map, while saving and loading go through the two
 * named pointers to the same objects. A change follows one path: check, alter the count, save if
 * persistence is on, then raise the events.
 */
#include "game/managers/BoosterManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/Prefs.h"
#include "game/board/BoardManager.h"
#include "game/managers/GameManager.h"

namespace Korvane::Managers {

using Data::BoosterData;
using Data::BoosterTypeName;
using Engine::Debug;

namespace {
// The warning toast's yellow: 255, 235, 4.
constexpr Engine::Color kToastYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};

// A saved member: absent counts as 0; anything but a whole number that fits is a bad entry.
bool ReadCount(const nlohmann::json& j, const char* key, int& out, std::string& error) {
  // The presence test has to come first, because indexing a const JSON object with a missing key
  // is undefined in nlohmann::json.
  if (!j.contains(key)) {
    out = 0;
    return true;
  }
  const auto& v = j[key];
  if (!v.is_number_integer()) {
    error = fmt::format("'{0}' is not a whole number", key);
    return false;
  }
  // Read as 64 bits so that a saved 3000000000 is recognised as too large rather than being cut
  // down to some other int.
  auto n = v.get<int64_t>();
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
    error = fmt::format("'{0}' is out of range", key);
    return false;
  }
  // A negative count would leave a bought pack of uses still short of one: none left is 0.
  out = std::max(0, static_cast<int>(n));
  return true;
}

// Uses added stop at the top of the int range instead of wrapping round.
void AddUses(BoosterData& data, int amount) {
  // The sum is made in 64 bits, since an int sum could overflow before the limit applies:
  // 2147483646 plus 3 gives 2147483649, which is stored as 2147483647.
  data.currentCount = static_cast<int>(std::min<int64_t>(int64_t{data.currentCount} + amount,
                                                         std::numeric_limits<int>::max()));
}
}  // namespace

void BoosterManager::Init() {
  Debug::Log("BoosterManager: Initializing...");
  // The order matters: the map copies the pointers made here, and loading writes through those
  // pointers, so both objects must exist by then.
  InitializeBoosterData();
  CreateBoosterDataMap();
  if (enablePersistence) LoadBoosterData();
  Debug::Log("BoosterManager: Initialized - Undo: {0}, AddTube: {1}", undoBoosterData->currentCount,
             addTubeBoosterData->currentCount);
}

void BoosterManager::InitializeBoosterData() {
  undoBoosterData = std::make_shared<BoosterData>(BoosterType::Undo, 3, 200, false, 3);
  addTubeBoosterData = std::make_shared<BoosterData>(BoosterType::AddTube, 2, 200, false, 2);
}

// Shares ownership with the two named pointers, so a count changed through the map is the one
// SaveBoosterData reads. It must run again whenever InitializeBoosterData has replaced the
// objects, or the two would drift apart.
void BoosterManager::CreateBoosterDataMap() {
  boosterDataMap.clear();
  boosterDataMap[BoosterType::Undo] = undoBoosterData;
  boosterDataMap[BoosterType::AddTube] = addTubeBoosterData;
}

BoosterData* BoosterManager::Find(BoosterType type) const {
  auto it = boosterDataMap.find(type);
  return it == boosterDataMap.end() ? nullptr : it->second.get();
}

// The returned pointer stays owned by the manager. An unknown type gives null and a logged
// warning, so the callers only need to test for null.
BoosterData* BoosterManager::GetBoosterData(BoosterType type) const {
  BoosterData* data = Find(type);
  if (!data) Debug::LogWarning("BoosterManager: Booster data not found for type {0}", BoosterTypeName(type));
  return data;
}

void BoosterManager::SaveIfPersistent() {
  if (enablePersistence) SaveBoosterData();
}

// With one use left, the first call takes the count to 0 and returns true; the next returns false,
// saving nothing and raising no event.
bool BoosterManager::UseBooster(BoosterType type) {
  BoosterData* data = GetBoosterData(type);
  if (!data) return false;
  if (data->currentCount <= 0) {
    Debug::LogWarning("BoosterManager: Cannot use {0} booster - No uses remaining", BoosterTypeName(type));
    return false;
  }
  data->currentCount -= 1;
  Debug::Log("BoosterManager: Used {0} booster - Remaining: {1}", BoosterTypeName(type), data->currentCount);
  // Saving comes before the events, so the new count is already recorded when listeners run.
  SaveIfPersistent();
  OnBoosterUsed.Invoke(type, *data);
  OnBoosterStateChanged.Invoke(type, *data);
  return true;
}

// The balance is only compared here, and one equal to the cost is enough. The cost is not
// subtracted in this method but announced last, through OnCoinsSpent.
bool BoosterManager::PurchaseBoosterWithCoins(BoosterType type) {
  BoosterData* data = GetBoosterData(type);
  if (!data) return false;
  if (data->useAdsForPurchase) {
    Debug::LogWarning("BoosterManager: {0} booster uses ads for purchase, not coins", BoosterTypeName(type));
    return false;
  }
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    Debug::LogError("BoosterManager: GameManager not found, cannot check coins");
    return false;
  }
  if (gm->GetCurrentCoins() < data->coinCost) {
    Debug::LogWarning("BoosterManager: Not enough coins to purchase {0} booster (Cost: {1}, Available: {2})",
                      BoosterTypeName(type), data->coinCost, gm->GetCurrentCoins());
    return false;
  }
  AddUses(*data, data->purchaseAmount);
  Debug::Log("BoosterManager: Purchased {0} booster with coins - New count: {1}", BoosterTypeName(type),
             data->currentCount);
  SaveIfPersistent();
  OnBoosterPurchased.Invoke(type, *data);
  OnBoosterStateChanged.Invoke(type, *data);
  OnCoinsSpent.Invoke(data->coinCost);
  return true;
}

// No ad is shown or checked here: the uses are granted at once, so the call belongs after the ad
// has earned them.
bool BoosterManager::PurchaseBoosterWithAds(BoosterType type) {
  BoosterData* data = GetBoosterData(type);
  if (!data) return false;
  if (!data->useAdsForPurchase) {
    Debug::LogWarning("BoosterManager: {0} booster uses coins for purchase, not ads", BoosterTypeName(type));
    return false;
  }
  // Only AddTube depends on the state of the board. Without a game manager or a board these two
  // checks are skipped and the purchase goes on.
  if (type == BoosterType::AddTube) {
    GameManager* gm = GameManager::Instance();
    BoardManager* board = gm ? gm->GetBoardManager() : nullptr;
    if (gm && board) {
      auto toast = [gm](const std::string& message) {
        if (UIManagerBase* ui = gm->GetUIManager()) ui->ShowToast(message, 2, kToastYellow);
      };
      // Counts 0, 1 and 2 pass and 3 is refused, which matches the limit of 3 in the log. Being
      // tested first, the limit is the message shown even when the tubes are busy too.
      if (board->AddTubeUsageCount() > 2) {
        Debug::LogWarning("BoosterManager: Cannot purchase AddTube booster - reached maximum limit ({0}) for this level",
                          3);
        toast("Maximum Add Tube limit reached for this level!");
        return false;
      }
      if (!board->CanAddTube()) {
        Debug::LogWarning("BoosterManager: Cannot purchase AddTube booster - tubes are not ready for add tube operation");
        toast("Cannot add tube while tubes are active!");
        return false;
      }
    }
  }
  AddUses(*data, data->purchaseAmount);
  Debug::Log("BoosterManager: Purchased {0} booster with ads - New count: {1}", BoosterTypeName(type),
             data->currentCount);
  SaveIfPersistent();
  OnBoosterPurchased.Invoke(type, *data);
  OnBoosterStateChanged.Invoke(type, *data);
  return true;
}

// Both counts are reset and saved once before either event goes out, so a listener to the first
// event already sees the second booster reset.
void BoosterManager::ResetAllBoosters() {
  if (undoBoosterData) undoBoosterData->Reset();
  if (addTubeBoosterData) addTubeBoosterData->Reset();
  Debug::Log("BoosterManager: All boosters reset to default counts");
  SaveIfPersistent();
  if (undoBoosterData) OnBoosterStateChanged.Invoke(BoosterType::Undo, *undoBoosterData);
  if (addTubeBoosterData) OnBoosterStateChanged.Invoke(BoosterType::AddTube, *addTubeBoosterData);
}

void BoosterManager::ResetBooster(BoosterType type) {
  BoosterData* data = GetBoosterData(type);
  if (!data) return;
  data->Reset();
  Debug::Log("BoosterManager: {0} booster reset to default count: {1}", BoosterTypeName(type), data->currentCount);
  SaveIfPersistent();
  OnBoosterStateChanged.Invoke(type, *data);
}

bool BoosterManager::CanUseBooster(BoosterType type) const {
  BoosterData* data = GetBoosterData(type);
  return data && data->currentCount > 0;
}

// Not the plain opposite of CanUseBooster: for an unknown type both return false.
bool BoosterManager::NeedsPurchase(BoosterType type) const {
  BoosterData* data = GetBoosterData(type);
  return data && data->currentCount <= 0;
}

int BoosterManager::GetBoosterCount(BoosterType type) const {
  BoosterData* data = GetBoosterData(type);
  return data ? data->currentCount : 0;
}

// Without both objects nothing is written, so a call made before Init leaves a stored entry as it
// was.
void BoosterManager::SaveBoosterData() {
  if (!undoBoosterData || !addTubeBoosterData) return;
  // The callback gets copies of the numbers and not the manager, so it reports the counts this
  // save was given even if they have changed since. Counts of 3 and 2 are stored as
  // {"undoCount":3,"addTubeCount":2}; the doubled braces in the format string are how fmt writes a
  // literal brace.
  int undo = undoBoosterData->currentCount, add = addTubeBoosterData->currentCount;
  // Members in this order, without indentation.
  Engine::Prefs::SetString(saveKey, fmt::format("{{\"undoCount\":{0},\"addTubeCount\":{1}}}", undo, add));
  // Written off the main thread, like the coins.
  Engine::Prefs::SaveInBackground([undo, add](bool saved) {
    if (!saved) {
      Debug::LogError("BoosterManager: Failed to save booster data - the preference file could not be written");
      if (GameManager* gm = GameManager::InstanceIfAny()) gm->NoteSaveResult(false);
      return;
    }
    Debug::Log("BoosterManager: Data saved - Undo: {0}, AddTube: {1}", undo, add);
  });
}

void BoosterManager::LoadBoosterData() {
  if (!Engine::Prefs::HasKey(saveKey)) {
    Debug::Log("BoosterManager: No saved data found, using default values");
    return;
  }
  std::string text = Engine::Prefs::GetString(saveKey, "");
  // The last argument turns exceptions off, so malformed text comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  std::string error;
  // Both counts are read into locals first, so a bad second member cannot leave only the first one
  // applied.
  int undo = 0, add = 0;
  if (j.is_discarded()) {
    error = "the saved entry is not JSON";
  } else if (j.is_null()) {
    return;  // nothing recorded: the defaults stay
  } else if (!j.is_object()) {
    error = "the saved entry is not a JSON object";
  } else if (ReadCount(j, "undoCount", undo, error) && ReadCount(j, "addTubeCount", add, error)) {
    undoBoosterData->currentCount = undo;
    addTubeBoosterData->currentCount = add;
    Debug::Log("BoosterManager: Data loaded - Undo: {0}, AddTube: {1}", undo, add);
    return;
  }
  Debug::LogError("BoosterManager: Failed to load booster data - {0}", error);
  // With persistence on, this also replaces the unreadable entry with the default counts, so the
  // next start does not meet it again. It raises the state events as well, even from within Init.
  ResetAllBoosters();
}

void BoosterManager::ForceSave() { SaveIfPersistent(); }

void BoosterManager::OnDestroy() { SaveIfPersistent(); }
// Saves on the way into a pause and not on resume. Losing focus does the same below; if both
// arrive, the same counts are simply written twice.
void BoosterManager::OnApplicationPause(bool paused) {
  if (paused) SaveIfPersistent();
}
void BoosterManager::OnApplicationFocus(bool focused) {
  if (!focused) SaveIfPersistent();
}

}  // namespace Korvane::Managers
