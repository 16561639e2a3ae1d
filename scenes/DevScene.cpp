/*
 * Builds a playground out of code: a game manager wired to its level, booster, UI and board
 * managers, three small effect demos, and one object carrying the developer tools. BuildDevScene
 * creates the managers first and hands them to the game manager, then adds the demos, and adds the
 * tools last. The floor, lighting and trail helpers stand alone and share nothing but the world,
 * while the level panel helper fills in the references of a demo component that must already
 * exist. Configs are copied before they go to the game manager, so this scene can change them
 * without touching the loaded ones.
 */
#include "scenes/DevScene.h"

#include "scenes/SceneParts.h"

#include <algorithm>
#include <string>

#include "art/GameArt.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/Light.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "game/board/BoardManager.h"
#include "game/board/Cube.h"
#include "game/board/CubeManager.h"
#include "game/board/LightingEffect.h"
#include "game/board/TrailEffect.h"
#include "game/data/CubeConfig.h"
#include "game/data/GameConfig.h"
#include "game/data/LevelCollection.h"
#include "game/managers/BoosterManager.h"
#include "game/managers/GameManager.h"
#include "game/managers/LevelManager.h"
#include "game/tools/GameManagerTest.h"
#include "game/tools/LevelDataTest.h"
#include "game/tools/LevelManagerDemo.h"
#include "game/tools/LevelManagerTest.h"
#include "game/tools/ScreenshotOnKey.h"
#include "game/tools/TutorialTestHelper.h"
#include "scenes/GamePrefabs.h"
#include "scenes/UiBuilder.h"
#include "ui/UIManager.h"

namespace Korvane::App {

using namespace Engine;

namespace {

// The cube floor is the x-z plane seen from straight above by its own camera; the 2D drawing
// shows the x-y plane, so each cube's body is drawn at the height its floor depth maps to.
constexpr float kFloorViewDepth = 2.5f;  // floor z = 0 is drawn 2.5 units below the middle

class FloorView : public Component {
 public:
  Ref<Transform> body;
  void Update() override {
    // Nothing is drawn anywhere until a body has been assigned, so an empty reference just skips
    // the frame.
    if (!body) return;
    Vector3 p = transform().position();
    body->SetPosition({p.x, p.z - kFloorViewDepth, 0});
  }
};

// Each cube is two objects: the outer one holds the collider and the cube logic on the x-z plane,
// its child holds the sprite, which FloorView moves to the matching spot on the x-y plane. Keeping
// them apart lets the picture move without dragging the collider off the floor.
void MakeFloorCubes(World& w) {
  const GameArt& art = GameArt::Get();
  GameObject& camObj = w.CreateGameObject("FloorCamera");
  // The camera sits over floor depth 2.5, the very depth that FloorView draws at y = 0, so the
  // middle of this view and the middle of the drawing agree. Change one and the other has to
  // follow.
  camObj.transform().localPosition = {0, 20, kFloorViewDepth};
  camObj.transform().localRotation = Quaternion::Euler(90, 0, 0);
  auto& cam = camObj.AddComponent<Camera>();
  cam.orthographicSize = 5;
  cam.depth = -1;

  // The three arrays run in parallel, one entry per cube: the second cube is kind 5 at x = -0.6
  // and z = -0.5, so its body is drawn at y = -3.0. The loop below counts to 4, so a longer list
  // needs a larger bound too.
  const int kinds[] = {2, 5, 9, 11};
  const float xs[] = {1.8f, -0.6f, 2.4f, -1.8f};
  const float zs[] = {0.4f, -0.5f, -0.8f, 0.6f};
  for (int i = 0; i < 4; ++i) {
    GameObject& cube = w.CreateGameObject("FloorCube" + std::to_string(i));
    cube.transform().localPosition = {xs[i], 0, zs[i]};
    cube.AddComponent<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
    GameObject& body = w.CreateGameObject("Body", &cube.transform());
    auto& sr = body.AddComponent<SpriteRenderer>();
    sr.sprite = art.Cube(kinds[i]);
    sr.size = {0.8f, 0.8f};
    sr.sortingOrder = 5;
    auto& c = cube.AddComponent<Block::Cube>();
    // The id is the kind number as text, taken from the same entry as the sprite, so look and id
    // cannot drift apart.
    c.cubeId = std::to_string(kinds[i]);
    c.moveSpeed = 8;
    cube.AddComponent<FloorView>().body = body.transform();
  }
  auto& manager = w.CreateGameObject("CubeManager").AddComponent<Block::CubeManager>();
  // The manager gets the floor camera, not the scene's main one, because its cubes lie on the x-z
  // plane that only this camera looks down on.
  manager.mainCamera = cam;
}

// The lit cube, its light and its shadow are separate top-level objects, joined only by the
// transforms handed to the effect. The sorting orders stack them as shadow 2, cube 3, glow 4.
void MakeLightingDemo(World& w) {
  const GameArt& art = GameArt::Get();
  GameObject& lit = w.CreateGameObject("LightingEffect");
  lit.transform().localPosition = {-1.3f, -0.3f, 0};
  auto& body = lit.AddComponent<SpriteRenderer>();
  body.sprite = art.Cube(4);
  body.size = {0.9f, 0.9f};
  body.sortingOrder = 3;

  GameObject& light = w.CreateGameObject("bgLight");
  light.transform().localPosition = {-2.0f, 0.5f, 0};
  auto& glow = light.AddComponent<SpriteRenderer>();
  glow.sprite = art.glow;
  glow.size = {0.7f, 0.7f};
  glow.sortingOrder = 4;
  // Additive blending makes the glow brighten what is behind it instead of covering it.
  glow.OwnMaterial().additive = true;
  light.AddComponent<Light>().sortingOrder = 4;

  GameObject& shadow = w.CreateGameObject("Shadow");
  auto& shadowSr = shadow.AddComponent<SpriteRenderer>();
  shadowSr.sprite = art.shadow;
  shadowSr.size = {1.0f, 0.35f};
  shadowSr.sortingOrder = 2;

  // The effect is added after the light and the shadow because it refers to both. The shadow was
  // given no position of its own; its place is stated only as shadowOffset.
  auto& effect = lit.AddComponent<Block::LightingEffect>();
  effect.bgLight = light.transform();
  effect.shadow = shadow.transform();
  effect.lightColor = Color(1.0f, 0.78f, 0.35f, 1);
  effect.lightIntensity = 1.4f;
  effect.lightRange = 2.6f;
  effect.shadowOffset = {0, -0.55f, 0};
  effect.shadowColor = Color(0, 0, 0, 0.55f);
  effect.enablePulse = true;
  effect.pulseIntensity = 0.5f;
}

// Lays six glowing pieces in a zigzag under one parent, which carries the effect. They run from x
// = -1.0 to 1.0 in steps of 0.4, with the odd ones raised by 0.15: piece 3 sits at (0.2, 0.15).
void MakeTrailDemo(World& w) {
  const GameArt& art = GameArt::Get();
  GameObject& trail = w.CreateGameObject("TrailEffect");
  trail.transform().localPosition = {1.3f, -0.2f, 0};
  for (int i = 0; i < 6; ++i) {
    GameObject& piece = w.CreateGameObject("piece" + std::to_string(i), &trail.transform());
    piece.transform().localPosition = {-1.0f + 0.4f * static_cast<float>(i), 0.15f * static_cast<float>(i % 2), 0};
    auto& sr = piece.AddComponent<SpriteRenderer>();
    sr.sprite = art.glow;
    sr.size = {0.6f, 0.6f};
    sr.sortingOrder = 3;
    sr.OwnMaterial().additive = true;
  }
  auto& effect = trail.AddComponent<Block::TrailEffect>();
  effect.trailColor = Color(0.45f, 0.85f, 1.0f, 1);
  effect.trailScale = 1.0f;
  effect.trailDuration = 0.8f;
  effect.autoStart = true;
  effect.loopTrail = true;
}

// Builds an input field from a bar image with two texts of the same size and place on it, one for
// what is typed and a fainter one for the hint. Both are 14 narrower than the bar, which leaves 7
// free at each side: a width of 130 gives texts 116 wide.
InputField& MakeInput(Transform& parent, const std::string& name, const std::string& hint, Vector2 pos, float width,
                      InputField::ContentType type) {
  const GameArt& art = GameArt::Get();
  Image& back = Ui::MakeImage(parent, name, art.barBack, {0.5f, 1}, pos, {width, 44});
  auto& field = back.gameObject().AddComponent<InputField>();
  field.contentType = type;
  field.characterLimit = 32;
  Text& text = Ui::MakeText(back.transform(), "Text", "", 20, {0.5f, 0.5f}, {0, 0}, {width - 14, 40}, false);
  Text& placeholder = Ui::MakeText(back.transform(), "Placeholder", hint, 20, {0.5f, 0.5f}, {0, 0}, {width - 14, 40},
                                   false, Color(1, 1, 1, 0.45f));
  field.textComponent = text;
  field.placeholder = placeholder;
  return field;
}

// Creates the panel's widgets and stores each in the matching reference of the demo. No click
// handlers are attached here, so a new button also needs a reference in the demo and code there
// that uses it.
void MakeLevelPanel(World& w, Utils::LevelManagerDemo& demo) {
  const GameArt& art = GameArt::Get();
  GameObject& canvas = Ui::MakeCanvas(w, "DevCanvas");
  Transform& root = canvas.transform();
  Ui::MakeText(root, "Title", "Developer Scene", 34, {0.5f, 1}, {0, -28}, {500, 50});
  Image& panel = Ui::MakeImage(root, "LevelPanel", art.panel, {0.5f, 1}, {0, -90}, {500, 235});
  // The panel's picture takes no raycasts, so it does not catch a pointer that lands between its
  // controls.
  panel.raycastTarget = false;
  Transform& p = panel.transform();
  demo.levelInfoText = Ui::MakeText(p, "levelInfoText", "No level loaded", 20, {0.5f, 1}, {0, -14}, {470, 36}, true,
                                    Color(0.16f, 0.17f, 0.36f, 1));
  // A clear colour switches off the drop shadow behind this dark text.
  demo.levelInfoText->shadowColor = Color::clear();
  // All buttons share the parent, the top-centre anchor and the font size. The first row steps by
  // 120 from -180 to 180, which leaves 10 between buttons of the default width of 110.
  auto button = [&](const std::string& name, const std::string& label, SpritePtr sprite, Vector2 pos,
                    Vector2 size = {110, 50}) {
    return Ref<Button>(Ui::MakeButton(p, name, std::move(sprite), label, {0.5f, 1}, pos, size, 20));
  };
  demo.loadFirstButton = button("loadFirstButton", "First", art.buttonBlue, {-180, -58});
  demo.previousLevelButton = button("previousLevelButton", "Prev", art.buttonBlue, {-60, -58});
  demo.nextLevelButton = button("nextLevelButton", "Next", art.buttonBlue, {60, -58});
  demo.loadLastButton = button("loadLastButton", "Last", art.buttonBlue, {180, -58});
  demo.levelIndexInput =
      MakeInput(p, "levelIndexInput", "index", {-175, -120}, 130, InputField::ContentType::IntegerNumber);
  demo.loadByIndexButton = button("loadByIndexButton", "Load", art.buttonGreen, {-50, -120}, {100, 46});
  demo.puzzleIdInput = MakeInput(p, "puzzleIdInput", "puzzle id", {75, -120}, 130, InputField::ContentType::Standard);
  demo.loadByIdButton = button("loadByIdButton", "Load", art.buttonGreen, {195, -120}, {90, 46});
  demo.testModeButton = button("testModeButton", "Enable Test Mode", art.buttonOrange, {0, -178}, {260, 46});

  Ui::MakeText(
      root, "Keys",
      "C screenshot  ·  T Y U L tutorial and toasts\nSpace sorts the floor cubes  ·  R scatters  ·  drag to move", 18,
      {0.5f, 0}, {0, 40}, {520, 60}, false, Color(1, 1, 1, 0.8f));
}

}  // namespace

void BuildDevScene(World& w) {
  World::BuildScope scope(w);
  w.CreateGameObject("EventSystem").AddComponent<EventSystem>();

  MakeMainCamera(w, Color::FromBytes(0x1E, 0x22, 0x3A));
  auto& bgSr = MakeBackdrop(w);
  float aspect = static_cast<float>(w.screenWidth) / static_cast<float>(std::max(1, w.screenHeight));
  // The backdrop is 2% larger than a view 10 units high, and never narrower than 5.625 units
  // before that margin. On a 1920 by 1080 screen it is about 18.1 wide; on 720 by 1280 it is about
  // 5.74. The max with 1 above keeps a zero screen height from dividing by zero.
  bgSr.size = {std::max(10.0f * aspect, 5.625f) * 1.02f, 10.2f};
  bgSr.color = Color(0.55f, 0.55f, 0.65f, 1);

  // The game flow the tools exercise: the shipped levels, no screens and no board.
  GameObject& gmObj = w.CreateGameObject("GameManager");
  auto& levels = w.CreateGameObject("LevelManager").AddComponent<Managers::LevelManager>();
  levels.levelLoadMode = Managers::LevelLoadMode::Auto;
  auto& boosters = w.CreateGameObject("BoosterManager").AddComponent<Managers::BoosterManager>();
  auto& game = gmObj.AddComponent<Managers::GameManager>();
  game.levelManager = levels;
  game.boosterManager = boosters;
  // What the editor assigns in the game scene, so the tools meet a complete game manager: the
  // tuning values, and a UI manager that finds no screens here.
  if (auto config = Resources::Load<Data::GameConfig>("Configs/GameConfig"))
    game.gameConfig = std::make_shared<Data::GameConfig>(*config);
  auto& ui = w.CreateGameObject("UIManager").AddComponent<Managers::UIManager>();
  ui.enableTestMode = false;
  game.uiManager = ui;
  // The game manager's self-check asks for the editor's sample kind "ball01": this scene's copy
  // of the kinds names kind 1's look so as well.
  if (auto kinds = Resources::Load<Data::CubeConfig>("Configs/CubeConfig")) {
    // AddCubeData below changes the config, so it is done on a copy and the loaded resource keeps
    // its own list.
    auto copy = std::make_shared<Data::CubeConfig>(*kinds);
    if (auto first = copy->GetCubeDataByIndex(0)) {
      // The first kind is cloned before it is renamed; changing the id in place would take away
      // its original id.
      auto sample = first->Clone();
      sample->id = "ball01";
      copy->AddCubeData(sample);
    }
    game.cubeConfig = copy;
  }
  // A board for the tutorial checks, over the lower half; its tubes appear once a game starts (S).
  GameObject& boardObj = w.CreateGameObject("Board");
  // Makes an empty child of the board at the given height. The three rows lie 1.6 apart, all below
  // the middle.
  auto row = [&](const char* name, float y) {
    Transform& t = w.CreateGameObject(name, &boardObj.transform()).transform();
    t.localPosition = {0, y, 0};
    return &t;
  };
  auto& board = boardObj.AddComponent<Managers::BoardManager>();
  board.rowUp = row("rowUp", -0.6f);
  board.rowCenter = row("rowCenter", -2.2f);
  board.rowDown = row("rowDown", -3.8f);
  // The tube template brings its own cube and line templates along, so none are set on the board
  // here.
  board.tubeTemplate = MakeTubePrefab();
  game.boardManager = board;

  MakeFloorCubes(w);
  MakeLightingDemo(w);
  MakeTrailDemo(w);

  GameObject& tools = w.CreateGameObject("DeveloperTools");
  tools.AddComponent<Utils::ScreenshotOnKey>();
  tools.AddComponent<Utils::TutorialTestHelper>();
  // The self-checks walk the game states and the levels at start; nothing of it is saved.
  tools.AddComponent<Utils::GameManagerTest>();
  tools.AddComponent<Utils::LevelManagerTest>();
  auto& dataTest = tools.AddComponent<Data::LevelDataTest>();
  dataTest.runTestOnStart = true;
  // The level-data check prints a level and the first of a short list.
  auto sampleLevels = std::make_shared<Data::LevelCollection>();
  sampleLevels->name = "DevSampleLevels";
  for (const char* name : {"Data/SO/Level1", "Data/SO/Level2", "Data/SO/Level3"})
    sampleLevels->AddLevel(Resources::LoadShared<Data::LevelData>(name));
  dataTest.testLevelData = sampleLevels->GetLevel(0);
  dataTest.testCollection = sampleLevels;
  auto& demo = tools.AddComponent<Utils::LevelManagerDemo>();
  MakeLevelPanel(w, demo);
}

}  // namespace Korvane::App
