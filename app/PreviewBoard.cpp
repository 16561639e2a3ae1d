/*
 * Keeps a small sorting puzzle as plain stacks of cube kinds and redraws the scene objects from
 * them. Update turns a press into a tube index for Tap, which selects a tube or asks TryMove to
 * pour one into another. Whatever changes the stacks ends in Rebuild, which recreates the tube
 * objects and calls Layout; a change of selection alone needs only Layout. tubeObjects_ runs
 * parallel to tubes, so an edit of the stacks must be followed by Rebuild before Layout runs. A
 * solved board is noticed in Update, which starts the coroutine that loads the next level.
 */
#include "app/PreviewBoard.h"

#include <algorithm>
#include <cmath>

#include "app/GameArt.h"
#include "app/GameSounds.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Physics2D.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/tween/Tweens.h"
#include "game/data/LevelData.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/ui/EventSystem.h"
#include "platform/haptics/Haptics.h"
#include "ui/SoundManager.h"

namespace Korvane::App {

using namespace Engine;

namespace {
constexpr float kCube = 0.78f;      // world units per cube
constexpr float kTubeW = 1.0f;
// Room for four cubes plus 0.55 for base and rim: 0.78 * 4 + 0.55 = 3.67 units. The 4 has to
// follow kCapacity.
constexpr float kTubeH = kCube * 4 + 0.55f;
constexpr float kLift = 0.55f;

// Stays silent when the scene has no sound manager.
void Sfx(const AudioClipPtr& clip) {
  if (auto* s = Managers::SoundManager::Instance.get()) s->PlaySFX(clip, 1);
}
}  // namespace

void PreviewBoard::Awake() {
  Instance = this;
  Rebuild();
}

namespace {
// Level files list blocks top first with 0 for an empty slot; the board keeps stacks bottom first.
std::vector<std::vector<int>> StacksOf(const std::string& path, const std::string& name) {
  // An empty result tells LoadLevel to try its next source, whether the text was missing or could
  // not be parsed.
  std::vector<std::vector<int>> stacks;
  auto text = Resources::LoadText(path);
  if (!text) return stacks;
  auto level = Korvane::Data::LevelData::LoadFromText(name, *text);
  if (!level) return stacks;
  for (int i = 0; i < level->GetTubeCount(); ++i) {
    std::vector<int> s;
    if (auto t = level->GetTube(i)) {
      // Blocks {0, 3, 1, 2} become the stack {2, 1, 3}. A missing tube record still adds an empty
      // stack, so later tubes keep their index.
      const auto& blocks = t->Blocks();
      for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (*it != 0) s.push_back(*it);
    }
    stacks.push_back(std::move(s));
  }
  return stacks;
}
}  // namespace

void PreviewBoard::LoadLevel(int n) {
  auto stacks = StacksOf("Data/SO/Level" + std::to_string(n), "Level" + std::to_string(n));
  if (stacks.empty()) stacks = StacksOf("Data/TestLevel", "TestLevel");
  if (stacks.empty()) stacks = {{1, 2, 1, 2}, {2, 1, 2, 1}, {}};
  // The requested number is kept even when a fallback deal is shown, so the next level still
  // counts on from it.
  levelNumber = n;
  if (auto* t = levelText.get()) t->text = "Level " + std::to_string(n);
  SetTubes(std::move(stacks));
}

Routine PreviewBoard::NextLevelSoon() {
  co_await WaitForSeconds(1.5f);
  LoadLevel(levelNumber + 1);
}

void PreviewBoard::SetTubes(std::vector<std::vector<int>> stacks) {
  tubes = std::move(stacks);
  // Recorded moves and the selection hold indices into the old tubes, so they go before Rebuild
  // lays out the new ones. Clearing announced_ lets Update report the next win.
  history_.clear();
  selected_ = -1;
  extraTubes_ = 0;
  announced_ = false;
  Rebuild();
}

void PreviewBoard::OnDestroy() {
  // Another board may have taken over Instance in its own Awake; only the current holder clears
  // it.
  if (Instance.get() == this) Instance.reset();
}

// An empty tube is not complete, which is why Solved tests for it separately. Three equal cubes
// are not complete either: the tube must be full.
bool PreviewBoard::Complete(const std::vector<int>& t) {
  return static_cast<int>(t.size()) == kCapacity && std::all_of(t.begin(), t.end(), [&](int v) { return v == t[0]; });
}

bool PreviewBoard::Solved() const {
  // True for a board with no tubes at all, so Update checks for that case first.
  return std::all_of(tubes.begin(), tubes.end(), [](const std::vector<int>& t) { return t.empty() || Complete(t); });
}

GameObject* PreviewBoard::TubeObject(int index) const {
  if (index < 0 || index >= static_cast<int>(tubeObjects_.size())) return nullptr;
  return tubeObjects_[static_cast<size_t>(index)].get();
}

// Destroys every tube object and makes new ones, so pointers to tubes or cubes taken before this
// call are dead after it. Each cube is named after its position in the stack ("Cube0" at the
// bottom), and Layout, TryMove and FlyIn find it by that name.
void PreviewBoard::Rebuild() {
  for (auto& t : tubeObjects_)
    if (t) world().DestroyImmediate(*t);
  tubeObjects_.clear();
  const GameArt& art = GameArt::Get();
  for (size_t i = 0; i < tubes.size(); ++i) {
    GameObject& tube = world().CreateGameObject("Tube" + std::to_string(i), &transform());
    auto& glass = tube.AddComponent<SpriteRenderer>();
    glass.sprite = art.tube;
    glass.size = {kTubeW * 1.22f, kTubeH};
    // Drawing order within a tube, back to front: shadow 0, back 1, resting cubes 10 to 13, glass
    // 20, cap 30, check 31, glow 35, lifted cubes from 40.
    glass.sortingOrder = 20;
    // The hit area covers the tube and the space above it where a lifted group floats.
    auto& hit = tube.AddComponent<BoxCollider2D>();
    hit.size = {kTubeW * 1.2f, kTubeH + kLift + kCube};
    // Moving the box up by half its extra height keeps its lower edge on the tube's bottom: 0.665
    // - 5.0 / 2 = -1.835, which is -kTubeH / 2.
    hit.offset = {0, (kLift + kCube) / 2};
    GameObject& back = world().CreateGameObject("Back", &tube.transform());
    auto& backSr = back.AddComponent<SpriteRenderer>();
    backSr.sprite = art.tubeBack;
    backSr.size = glass.size;
    backSr.sortingOrder = 1;
    GameObject& shadow = world().CreateGameObject("Shadow", &tube.transform());
    shadow.transform().localPosition = {0, -kTubeH / 2 + 0.02f, 0};
    auto& sh = shadow.AddComponent<SpriteRenderer>();
    sh.sprite = art.shadow;
    sh.size = {kTubeW * 1.7f, 0.5f};
    sh.sortingOrder = 0;
    // A soft light behind a lifted group, so the selection reads at a glance.
    GameObject& glow = world().CreateGameObject("Glow", &tube.transform());
    auto& gl = glow.AddComponent<SpriteRenderer>();
    gl.sprite = art.glow;
    gl.size = {kCube * 2.8f, kCube * 2.8f};
    gl.color = Color(1.0f, 0.9f, 0.55f, 0.9f);
    gl.sortingOrder = 35;
    gl.OwnMaterial().additive = true;
    gl.enabled = false;
    const auto& stack = tubes[i];
    for (size_t k = 0; k < stack.size(); ++k) {
      GameObject& cube = world().CreateGameObject("Cube" + std::to_string(k), &tube.transform());
      auto& sr = cube.AddComponent<SpriteRenderer>();
      sr.sprite = art.Cube(stack[k]);
      sr.size = {kCube * 0.98f, kCube * 0.98f};
      sr.sortingOrder = 10 + static_cast<int>(k);
    }
    if (Complete(stack)) {
      GameObject& cap = world().CreateGameObject("Cap", &tube.transform());
      cap.transform().localPosition = {0, kTubeH / 2 - 0.02f, 0};
      auto& c = cap.AddComponent<SpriteRenderer>();
      c.sprite = art.cap;
      c.size = {kTubeW * 1.3f, 0.42f};
      c.sortingOrder = 30;
      GameObject& check = world().CreateGameObject("Check", &tube.transform());
      check.transform().localPosition = {0, kTubeH / 2 + 0.5f, 0};
      auto& ck = check.AddComponent<SpriteRenderer>();
      ck.sprite = art.check;
      ck.size = {0.55f, 0.55f};
      ck.sortingOrder = 31;
    }
    tubeObjects_.emplace_back(&tube);
  }
  Layout();
}

void PreviewBoard::Layout() {
  int n = static_cast<int>(tubeObjects_.size());
  int rows = n <= 5 ? 1 : 2;
  // Rounds up, so the first row is the fuller one: seven tubes give 4 and 3.
  int perRow = (n + rows - 1) / rows;
  // Rows are laid out at full size, then the whole board shrinks to fit between the top bar and
  // the booster buttons (a band of about six units on a ten-unit-tall view).
  const float gap = 1.25f, rowPitch = kTubeH + kLift + kCube * 1.2f;
  const float bandTop = 3.0f, bandBottom = -3.15f, bandWidth = 5.4f;
  float needH = rowPitch * static_cast<float>(rows);
  float needW = gap * static_cast<float>(std::max(1, perRow));
  // The tightest limit wins. Five tubes in one row need 6.25 units of width, so the scale is 5.4 /
  // 6.25 = 0.864; seven in two rows need 10.31 of height, so it is 6.15 / 10.31, about 0.6.
  float scale = std::min({1.0f, (bandTop - bandBottom) / needH, bandWidth / needW});
  transform().localScale = {scale, scale, 1};
  transform().localPosition = {0, (bandTop + bandBottom) / 2, 0};
  for (int i = 0; i < n; ++i) {
    int row = i / std::max(1, perRow), col = i % std::max(1, perRow);
    // The last row takes what is left and is centred by its own count: three tubes stand at -1.25,
    // 0 and 1.25.
    int inRow = row == rows - 1 ? n - perRow * (rows - 1) : perRow;
    float x = (static_cast<float>(col) - (static_cast<float>(inRow) - 1) / 2) * gap;
    // Lowered by half the floating space, so that tube and space together are centred on the row.
    // The hit areas are 5.0 tall and the rows 5.156 apart, so they never overlap between rows.
    float y = (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * rowPitch - (kLift + kCube) / 2;
    GameObject* t = TubeObject(i);
    t->transform().localPosition = {x, y, 0};
    // Cubes sit from the bottom up; the selected tube's top group floats above the rim.
    const auto& stack = tubes[static_cast<size_t>(i)];
    int group = 0;
    if (Transform* g = t->transform().Find("Glow"))
      if (auto* sr = g->gameObject().GetComponent<SpriteRenderer>()) sr->enabled = i == selected_ && !stack.empty();
    // Counts equal cubes down from the top: {1, 2, 2} lifts two. It stays 0 for tubes that are not
    // selected, so none of their cubes count as lifted.
    if (i == selected_ && !stack.empty())
      for (int k = static_cast<int>(stack.size()) - 1; k >= 0 && stack[static_cast<size_t>(k)] == stack.back(); --k) ++group;
    for (size_t k = 0; k < stack.size(); ++k) {
      Transform* c = t->transform().Find("Cube" + std::to_string(k));
      if (!c) continue;
      float cy = -kTubeH / 2 + 0.2f + kCube * (static_cast<float>(k) + 0.5f);
      bool lifted = static_cast<int>(k) >= static_cast<int>(stack.size()) - group;
      if (lifted) cy = kTubeH / 2 + kLift + kCube * static_cast<float>(static_cast<int>(k) - (static_cast<int>(stack.size()) - group)) + kCube * 0.2f;
      c->localPosition = {0, cy, 0};
      // Runs once per group, at its lowest cube, and centres the glow on the group: with three
      // cubes it sits 0.78 above the lowest one's centre.
      if (lifted && static_cast<int>(k) == static_cast<int>(stack.size()) - group)
        if (Transform* g = t->transform().Find("Glow")) g->localPosition = {0, cy + kCube * 0.5f * (group - 1), 0};
      // Lifted cubes must pass in front of the glow and the glasses; the others get their resting
      // order back when the selection ends.
      if (auto* sr = c->gameObject().GetComponent<SpriteRenderer>()) sr->sortingOrder = lifted ? 40 + static_cast<int>(k) : 10 + static_cast<int>(k);
    }
  }
}

int PreviewBoard::TubeAtScreen(Vector2 screen) const {
  Camera* cam = Camera::main();
  if (!cam) return -1;
  // The camera stands at z = -10, so a depth of 10 reaches the board's plane at z = 0.
  Vector3 p = cam->ScreenToWorldPoint({screen.x, screen.y, 10});
  BoxCollider2D* hit = Physics2D::OverlapPoint({p.x, p.y});
  for (int i = 0; hit && i < static_cast<int>(tubeObjects_.size()); ++i)
    if (TubeObject(i) == &hit->gameObject()) return i;
  return -1;
}

// A move needs a source that is neither empty nor complete, and a target with room that is empty
// or has the same kind on top. A refusal changes nothing. Only as many cubes go as fit: {1, 2, 2}
// onto {2, 2, 2} moves one.
bool PreviewBoard::TryMove(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= static_cast<int>(tubes.size()) || to >= static_cast<int>(tubes.size()))
    return false;
  auto& a = tubes[static_cast<size_t>(from)];
  auto& b = tubes[static_cast<size_t>(to)];
  if (a.empty() || Complete(a) || static_cast<int>(b.size()) >= kCapacity) return false;
  if (!b.empty() && b.back() != a.back()) return false;
  int kind = a.back(), count = 0;
  // Where the travelling cubes are now, top first, so they can fly from there.
  std::vector<Vector3> startAt;
  GameObject* fromObj = TubeObject(from);
  while (!a.empty() && a.back() == kind && static_cast<int>(b.size()) < kCapacity) {
    // The name gives the top cube only while the stack is still whole, so the lookup comes before
    // pop_back.
    if (fromObj)
      if (Transform* c = fromObj->transform().Find("Cube" + std::to_string(a.size() - 1))) startAt.push_back(c->position());
    a.pop_back();
    b.push_back(kind);
    ++count;
  }
  // Undo needs the count, since the landed cubes may have joined equal ones: two 2s poured onto
  // {2} leave three, of which two must go back.
  history_.push_back({from, to, count});
  selected_ = -1;
  Rebuild();
  // Comes after Rebuild, because it animates the new cubes from the old positions saved above to
  // the places Layout has just given them.
  FlyIn(to, startAt);
  return true;
}

void PreviewBoard::FlyIn(int to, const std::vector<Vector3>& startAt) {
  GameObject* tube = TubeObject(to);
  if (!tube) return;
  const auto& stack = tubes[static_cast<size_t>(to)];
  float top = kTubeH / 2 + kLift;  // the arc's height, just above the rim
  for (size_t j = 0; j < startAt.size(); ++j) {
    size_t k = stack.size() - 1 - j;  // the first to leave lands highest
    Transform* c = tube->transform().Find("Cube" + std::to_string(k));
    if (!c) continue;
    Vector3 land = c->localPosition;
    // The cubes are children of the target tube on a scaled board, so the world point is converted
    // to that tube's own space.
    Vector3 from = tube->transform().InverseTransformPoint(startAt[j]);
    c->localPosition = from;
    // The last cube to leave lands lowest and so starts first: three cubes wait 0.10, 0.05 and 0
    // seconds.
    float delay = 0.05f * static_cast<float>(startAt.size() - 1 - j);
    Tweens::Sequence()
        ->AppendInterval(delay)
        ->Append(DOLocalMove(*c, {from.x, std::max(from.y, top), 0}, 0.06f)->SetEase(Ease::OutQuad))
        ->Append(DOLocalMove(*c, {0, top, 0}, 0.16f)->SetEase(Ease::InOutQuad))
        ->Append(DOLocalMove(*c, land, 0.14f)->SetEase(Ease::InQuad));
  }
}

// The recorded indices stay valid because tubes are only appended during a level, and SetTubes
// clears the history.
void PreviewBoard::Undo() {
  if (history_.empty()) return;
  Move m = history_.back();
  history_.pop_back();
  auto& a = tubes[static_cast<size_t>(m.from)];
  auto& b = tubes[static_cast<size_t>(m.to)];
  for (int i = 0; i < m.count && !b.empty(); ++i) {
    a.push_back(b.back());
    b.pop_back();
  }
  selected_ = -1;
  announced_ = false;
  Sfx(GameSounds::Get().moveBall);
  Rebuild();
}

// Allowed once per level; SetTubes resets the count. The addition is not in the history, so Undo
// leaves the tube in place.
bool PreviewBoard::AddTube() {
  if (extraTubes_ >= 1) return false;
  ++extraTubes_;
  tubes.emplace_back();
  selected_ = -1;
  Rebuild();
  return true;
}

void PreviewBoard::Tap(int tube) {
  if (tube < 0) return;
  if (selected_ < 0) {
    const auto& t = tubes[static_cast<size_t>(tube)];
    if (t.empty() || Complete(t)) return;
    selected_ = tube;
    Platform::Haptics::PlayImpact(Platform::Haptics::Impact::Light);
    Layout();
    return;
  }
  int from = selected_;
  selected_ = -1;
  if (from == tube) {
    Layout();
    return;
  }
  if (!TryMove(from, tube)) {
    // Not allowed there: that tube becomes the selection instead, as players expect.
    Rebuild();
    // The selection is already cleared, so this call takes the selecting branch and goes no
    // deeper. A complete tube is refused there, leaving nothing selected.
    Tap(tube);
    return;
  }
  bool finished = Complete(tubes[static_cast<size_t>(tube)]);
  Debug::Log("PreviewBoard: moved from tube {0} to tube {1}", from, tube);
  Sfx(finished ? GameSounds::Get().finishTube : GameSounds::Get().moveBall);
  Platform::Haptics::PlayImpact(finished ? Platform::Haptics::Impact::Medium : Platform::Haptics::Impact::Light);
}

void PreviewBoard::Update() {
  if (Input::GetMouseButtonDown(0)) {
    EventSystem* es = EventSystem::current();
    // A press on a UI element must not also reach the tube behind it.
    if (!(es && es->IsPointerOverGameObject())) {
      Vector3 m = Input::mousePosition();
      Tap(TubeAtScreen({m.x, m.y}));
    }
  }
  // Solved is polled every frame; announced_ keeps the sound and the coroutine to one start per
  // win.
  if (!announced_ && !tubes.empty() && Solved()) {
    announced_ = true;
    Debug::Log("PreviewBoard: level complete in {0} moves", moves());
    Sfx(GameSounds::Get().winGame);
    if (auto* t = statusText.get()) t->text = "Level complete!";
    StartCoroutine(NextLevelSoon());
  } else if (!Solved()) {
    if (auto* t = statusText.get()) t->text = "Sort the cubes: one kind per tube";
  }
}

}  // namespace Korvane::App
