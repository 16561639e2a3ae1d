#include "pay/WaittingUI.h"

#include "engine/World.h"

namespace NetWorkPayC {

void WaittingUI::_Awake() {
  if (Engine::Transform* t = transform().Find("CellTemp")) {
    cellTemp = Engine::Ref<Engine::GameObject>(t->gameObject());
    t->gameObject().SetActive(false);
  }
}

WaittingUI::Cell WaittingUI::MakeCell(Engine::Transform& parent) {
  Engine::GameObject* root = nullptr;
  if (cellPrefab) root = cellPrefab.Instantiate(&parent);
  if (!root) {
    Engine::World& w = world();
    root = &w.CreateGameObject("Cell", &parent);
    Engine::GameObject& content = w.CreateGameObject("Content", &root->transform());
    w.CreateGameObject("Text", &content.transform()).AddComponent<WaittingText>();
  }
  root->name = "Waitting_" + parent.gameObject().name;
  Cell cell;
  cell.rect = Engine::Ref<Engine::Transform>(root->transform());
  cell.obj = Engine::Ref<Engine::GameObject>(*root);
  if (Engine::Transform* t = root->transform().Find("Content/Text")) {
    auto* text = t->gameObject().GetComponent<WaittingText>();
    cell.text = Engine::Ref<WaittingText>(text ? text : &t->gameObject().AddComponent<WaittingText>());
  }
  return cell;
}

void WaittingUI::Show(const std::string& name, Engine::Transform* parent, const std::string& desc) {
  auto it = usedCells.find(name);
  // A cell whose parent went away with its screen is made again.
  if (it == usedCells.end() || !cells[it->second].obj) {
    Engine::Transform& under = parent ? *parent : transform();
    Cell cell = MakeCell(under);
    if (it == usedCells.end()) {
      cells.push_back(cell);
      it = usedCells.emplace(name, cells.size() - 1).first;
    } else {
      cells[it->second] = cell;
    }
  }
  Cell& cell = cells[it->second];
  if (cell.status > 0) return;
  cell.obj->SetActive(true);
  if (auto* text = cell.text.get()) {
    text->text = desc;
    text->gameObject().SetActive(!desc.empty());
  }
}

void WaittingUI::Show(Engine::Transform& parent, const std::string& desc) {
  Show(parent.gameObject().name, &parent, desc);
}

void WaittingUI::Hide(const std::string& name) {
  auto it = usedCells.find(name);
  if (it == usedCells.end()) return;
  Cell& cell = cells[it->second];
  cell.status = 0;
  if (auto* o = cell.obj.get()) o->SetActive(false);
}

bool WaittingUI::HasOpenedUI() const {
  for (const auto& c : cells)
    if (auto* o = c.obj.get(); o && o->activeSelf()) return true;
  return false;
}

const WaittingUI::Cell* WaittingUI::Find(const std::string& name) const {
  auto it = usedCells.find(name);
  return it == usedCells.end() ? nullptr : &cells[it->second];
}

}  // namespace NetWorkPayC
