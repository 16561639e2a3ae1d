#pragma once
// Named waiting indicators: one cell per name, made from the cell template on first use under
// the given parent and reused afterwards. A cell is a UI object (it needs a canvas above it);
// its description is the Text at "Content/Text".
//
// A cell holds off every tap while it waits, so it never traps the player: after
// `patienceSeconds` it says what it waits for and shows its way out (the Button at "WayOut"),
// which hides the cell until its request ends, runs what the waiting panel registered under the
// cell's name (it closes), and tells the player the order stays pending. The request goes on.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/ui/Text.h"
#include "ui/InstanceMonoBase.h"

namespace NetWorkPayC {

class WaittingUI : public Korvane::Utils::InstanceMonoBase<WaittingUI> {
 public:
  struct Cell {
    Engine::Ref<Engine::Transform> rect;
    Engine::Ref<Engine::GameObject> obj;
    Engine::Ref<Engine::Text> text;  // on the "Content/Text" child
    int status = 0;                  // 0 or less: may be shown; above: the player chose not to wait
    Engine::Ref<Engine::GameObject> wayOut;  // the "WayOut" child, shown once the wait is long
    float shownAt = 0;               // unscaled seconds
    std::string desc;                // what it waits for
  };

  // Seconds a cell waits before it says so and offers its way out.
  float patienceSeconds = 4.0f;
  static constexpr const char* LongWaitText = "Waiting for the payment server...";
  static constexpr const char* WayOutToast =
      "Still checking your payment. The order stays pending: if it went through, its coins are added as soon "
      "as it is confirmed (see Settings).";
  // What leaving a wait does, by cell name (a panel closes itself); the cell hides in any case.
  // Panels put themselves here when they wake, whichever wakes first.
  static inline std::map<std::string, std::function<void()>> wayOuts;

  // The cell template, set by the layout; without one a plain cell is built: a dimmed
  // backdrop that holds off taps, a panel and its "Content/Text" line.
  Engine::Prefab cellPrefab;

  std::vector<Cell> cells;
  std::map<std::string, size_t> usedCells;   // name -> index into cells
  Engine::Ref<Engine::GameObject> cellTemp;  // the "CellTemp" child, kept hidden

  void _Awake() override;

  void Show(const std::string& name, Engine::Transform* parent, const std::string& desc);
  void Show(Engine::Transform& parent, const std::string& desc);
  void Hide(const std::string& name);
  bool HasOpenedUI() const;
  void Update() override;
  // The player's way out of the wait under `name`.
  void LeaveWait(const std::string& name);

  const Cell* Find(const std::string& name) const;

 private:
  Cell MakeCell(Engine::Transform& parent);
};

}  // namespace NetWorkPayC
