#pragma once
// Named waiting indicators: one cell per name, made from the cell template on first use under
// the given parent and reused afterwards. A cell is a UI object (it needs a canvas above it);
// its description is the Text at "Content/Text".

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
    int status = 0;                  // 0 or less: may be shown
  };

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

  const Cell* Find(const std::string& name) const;

 private:
  Cell MakeCell(Engine::Transform& parent);
};

}  // namespace NetWorkPayC
