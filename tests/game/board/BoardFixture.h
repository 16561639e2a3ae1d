#pragma once
// A headless board: rows, a camera that sees W = 10 world units across, the test tube
// template, and taps delivered through the real input, camera and 2D hit test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardTemplates.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Input.h"
#include "game/board/BoardManager.h"
#include "game/data/LevelData.h"
#include "game/managers/UIManagerBase.h"

namespace BoardFixture {

// Level records from top-first block arrays, as level files list them.
inline std::shared_ptr<Korvane::Data::LevelData> MakeLevel(const std::vector<std::vector<int>>& tubes,
                                                           const std::string& name = "Level1") {
  auto level = std::make_shared<Korvane::Data::LevelData>();
  level->name = name;
  Korvane::Data::TubeList list;
  for (const auto& blocks : tubes)
    list.push_back(std::make_shared<Korvane::Data::TubeData>(std::make_shared<std::vector<int>>(blocks)));
  level->Initialize(0, "puzzle_" + name, list, std::nullopt);
  return level;
}

// Stands in for the screens: records what the game flow asked of them.
struct RecorderUI : Korvane::Managers::UIManagerBase {
  int initializeCalls = 0;
  std::vector<int> coins;
  std::vector<int> winViews;
  std::vector<std::string> toasts;
  std::vector<Engine::Color> toastColors;
  bool hasToastView = true;
  void Initialize() override { ++initializeCalls; }
  void SetCoins(int c) override { coins.push_back(c); }
  void ShowWinView(int reward) override { winViews.push_back(reward); }
  bool ShowToast(const std::string& message, float) override {
    if (!hasToastView) return false;
    toasts.push_back(message);
    toastColors.push_back({});
    return true;
  }
  bool ShowToast(const std::string& message, float, Engine::Color color) override {
    if (!hasToastView) return false;
    toasts.push_back(message);
    toastColors.push_back(color);
    return true;
  }
  std::vector<std::string> hidden;
  void HideToast(const std::string& message) override { hidden.push_back(message); }
};

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    world.screenWidth = 1000;
    world.screenHeight = 1000;
    auto& cam = world.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 2, -10};
    camera = &cam.AddComponent<Engine::Camera>();
    camera->orthographicSize = 5;
    camera->SetAspect(1);  // W = 10

    auto& root = world.CreateGameObject("Board");
    rowUp = &world.CreateGameObject("rowUp", &root.transform()).transform();
    rowCenter = &world.CreateGameObject("rowCenter", &root.transform()).transform();
    rowDown = &world.CreateGameObject("rowDown", &root.transform()).transform();
    rowUp->localPosition = {0, 3, 0};
    rowDown->localPosition = {0, -3, 0};
    Engine::World::BuildScope scope(world);
    board = &root.AddComponent<Korvane::Managers::BoardManager>();
    board->rowUp = rowUp;
    board->rowCenter = rowCenter;
    board->rowDown = rowDown;
    board->tubeTemplate = BoardTemplates::TubePrefab();
  }

  // Builds the level and lets every tube finish its opening fall.
  void Play(const std::vector<std::vector<int>>& tubes) {
    board->SetLevelData(MakeLevel(tubes));
    board->StartGame();
    world.Step(2.5f);
  }

  Korvane::Block::Tube* T(int i) const { return board->GetTube(i); }

  // A press and release on the tube, through the camera and the hit test.
  void Tap(Korvane::Block::Tube* tube) {
    Engine::Vector2 c = tube->hitBox->worldCenter();
    Engine::Vector3 screen = camera->WorldToScreenPoint({c.x, c.y, 0});
    world.input().FeedMousePosition({screen.x, screen.y});
    world.input().FeedMouseButton(0, true);
    world.Frames(1);
    world.input().FeedMouseButton(0, false);
  }

  std::vector<std::string> Kinds(int tube) const {
    std::vector<std::string> out;
    for (auto& c : T(tube)->SpawnedCubes()) out.push_back(c ? c->cubeId : "?");
    return out;
  }

  Engine::TestWorld world;
  Engine::Camera* camera = nullptr;
  Engine::Transform* rowUp = nullptr;
  Engine::Transform* rowCenter = nullptr;
  Engine::Transform* rowDown = nullptr;
  Korvane::Managers::BoardManager* board = nullptr;
  Engine::LogCapture log;
};

}  // namespace BoardFixture
