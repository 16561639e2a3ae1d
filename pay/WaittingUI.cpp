#include "pay/WaittingUI.h"

#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/managers/GameManager.h"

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
  auto& label = UiChild(w, content, "Text");
  label.Stretch();
  auto& text = label.gameObject().AddComponent<Engine::Text>();
  text.fontSize = 26;
  text.bold = true;
  auto& way = UiChild(w, root, "WayOut");
  way.anchoredPosition = {0, -110};
  way.sizeDelta = {300, 64};
  way.gameObject().AddComponent<Engine::Image>().color = Engine::Color(0.12f, 0.14f, 0.30f, 1);
  way.gameObject().AddComponent<Engine::Button>();
  auto& wayLabel = UiChild(w, way, "Text");
  wayLabel.Stretch();
  wayLabel.gameObject().AddComponent<Engine::Text>().text = "Don't wait";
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
    cell.text = Engine::Ref<Engine::Text>(text ? text : &t->gameObject().AddComponent<Engine::Text>());
  }
  if (Engine::Transform* t = root->transform().Find("WayOut")) {
    cell.wayOut = Engine::Ref<Engine::GameObject>(t->gameObject());
    t->gameObject().SetActive(false);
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
  if (!cell.obj->activeSelf()) {
    cell.shownAt = Engine::Time::unscaledTime();
    if (auto* way = cell.wayOut.get()) way->SetActive(false);
  }
  cell.obj->SetActive(true);
  cell.desc = desc;
  if (auto* text = cell.text.get()) {
    text->text = desc;
    text->gameObject().SetActive(!desc.empty());
  }
  // The way out, pressed as the player presses it.
  if (auto* way = cell.wayOut.get())
    if (auto* button = way->GetComponent<Engine::Button>()) {
      button->onClick.RemoveAllListeners();
      Engine::Ref<WaittingUI> self(this);
      button->onClick.AddListener([self, name] {
        if (auto* ui = self.get()) ui->LeaveWait(name);
      });
    }
}

void WaittingUI::Update() {
  const float now = Engine::Time::unscaledTime();
  for (auto& cell : cells) {
    auto* obj = cell.obj.get();
    if (!obj || !obj->activeSelf() || now - cell.shownAt < patienceSeconds) continue;
    auto* way = cell.wayOut.get();
    if (way && way->activeSelf()) continue;
    // A long wait says what it waits for, and how to stop waiting.
    if (auto* text = cell.text.get()) {
      if (cell.desc.empty()) text->text = LongWaitText;
      text->gameObject().SetActive(true);
    }
    if (way) way->SetActive(true);
  }
}

void WaittingUI::LeaveWait(const std::string& name) {
  auto it = usedCells.find(name);
  if (it == usedCells.end()) return;
  Cell& cell = cells[it->second];
  // Hidden until its request ends (Hide), however often a retry asks for it again.
  cell.status = 1;
  if (auto* o = cell.obj.get()) o->SetActive(false);
  Engine::Debug::Log("WaittingUI: the player stopped waiting for {0}; the request goes on", name);
  if (auto found = wayOuts.find(name); found != wayOuts.end() && found->second) found->second();
  auto* gm = Korvane::Managers::GameManager::InstanceIfAny();
  if (auto* ui = gm ? gm->GetUIManager() : nullptr) ui->ShowToast(WayOutToast, 5.0f);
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
