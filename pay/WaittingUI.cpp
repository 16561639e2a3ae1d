/*
 * Keeps waiting indicators that callers show and hide by name. Show looks the name up in
 * usedCells, builds a cell through MakeCell when there is none or its object is gone, then
 * switches it on with the description; Hide only switches it off, so the next Show of that name
 * reuses it. The map stores indexes into cells, which therefore must not be reordered or shrunk.
 */
#include "pay/WaittingUI.h"

#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace NetWorkPayC {

void WaittingUI::_Awake() {
  if (Engine::Transform* t = transform().Find("CellTemp")) {
    cellTemp = Engine::Ref<Engine::GameObject>(t->gameObject());
    t->gameObject().SetActive(false);
  }
}

namespace {

Engine::RectTransform& UiChild(Engine::World& w, Engine::Transform& parent, const std::string& name) {
  return w.CreateGameObject(name, &parent).AddComponent<Engine::RectTransform>();
}

// The cell without a layout: still visible, so a request is never waited on unseen.
Engine::GameObject& PlainCell(Engine::World& w, Engine::Transform& parent) {
  auto& root = UiChild(w, parent, "Cell");
  root.Stretch();
  root.gameObject().AddComponent<Engine::Image>().color = Engine::Color(0, 0, 0, 0.45f);
  auto& content = UiChild(w, root, "Content");
  content.sizeDelta = {360, 120};
  content.gameObject().AddComponent<Engine::Image>().color = Engine::Color(0.12f, 0.14f, 0.30f, 0.92f);
  // Named to match the path MakeCell searches, so a plain cell gets its description the same way
  // as one from the layout.
  auto& label = UiChild(w, content, "Text");
  label.Stretch();
  auto& text = label.gameObject().AddComponent<Engine::Text>();
  text.fontSize = 26;
  text.bold = true;
  return root.gameObject();
}

}  // namespace

WaittingUI::Cell WaittingUI::MakeCell(Engine::Transform& parent) {
  Engine::GameObject* root = nullptr;
  if (cellPrefab) root = cellPrefab.Instantiate(&parent);
  if (!root) root = &PlainCell(world(), parent);
  root->name = "Waitting_" + parent.gameObject().name;
  Cell cell;
  cell.rect = Engine::Ref<Engine::Transform>(root->transform());
  cell.obj = Engine::Ref<Engine::GameObject>(*root);
  if (Engine::Transform* t = root->transform().Find("Content/Text")) {
    auto* text = t->gameObject().GetComponent<Engine::Text>();
    // A layout whose "Content/Text" child has no Text component gets one here, so the description
    // still has somewhere to go.
    cell.text = Engine::Ref<Engine::Text>(text ? text : &t->gameObject().AddComponent<Engine::Text>());
  }
  return cell;
}

void WaittingUI::Show(const std::string& name, Engine::Transform* parent, const std::string& desc) {
  auto it = usedCells.find(name);
  // A cell whose parent went away with its screen is made again.
  if (it == usedCells.end() || !cells[it->second].obj) {
    // The parent matters only when a cell is made: a name shown again under another parent stays
    // where it first was while that cell lives.
    Engine::Transform& under = parent ? *parent : transform();
    Cell cell = MakeCell(under);
    if (it == usedCells.end()) {
      cells.push_back(cell);
      // The new cell is the last one, so the third name gets index 2.
      it = usedCells.emplace(name, cells.size() - 1).first;
    } else {
      // Replaced in the same slot, so the index held in usedCells stays right.
      cells[it->second] = cell;
    }
  }
  Cell& cell = cells[it->second];
  // A cell with a status above 0 is left as it is, description included; Hide puts the status back
  // to 0.
  if (cell.status > 0) return;
  cell.obj->SetActive(true);
  if (auto* text = cell.text.get()) {
    text->text = desc;
    text->gameObject().SetActive(!desc.empty());
  }
}

void WaittingUI::Show(Engine::Transform& parent, const std::string& desc) {
  // The parent's object name is the key, so two parents of the same name share one cell.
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

// The pointer leads into the cells vector: don't keep it across a Show, which may add a cell and
// move the storage.
const WaittingUI::Cell* WaittingUI::Find(const std::string& name) const {
  auto it = usedCells.find(name);
  return it == usedCells.end() ? nullptr : &cells[it->second];
}

}  // namespace NetWorkPayC
