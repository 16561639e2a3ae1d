#pragma once
// Named waiting indicators: one cell per name, made from the cell template on first use under
// the given parent and reused afterwards.

#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "pay/WaittingText.h"
#include "ui/InstanceMonoBase.h"

namespace NetWorkPayC {

class WaittingUI : public Korvane::Utils::InstanceMonoBase<WaittingUI> {
 public:
  struct Cell {
    Engine::Ref<Engine::Transform> rect;
    Engine::Ref<Engine::GameObject> obj;
    Engine::Ref<WaittingText> text;  // on the "Content/Text" child
    int status = 0;                  // 0 or less: may be shown
  };

  // The cell template, set by the layout; without one a bare cell with a "Content/Text" child
  // is built.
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
