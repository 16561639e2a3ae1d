/*
 * Draws the starting board of one level into a picture file. The level text is read, converted and
 * checked first, so bad input ends the command before the renderer starts. Then a headless app is
 * attached to a fresh world, the scene parts are built, the level is started and stepped until the
 * cubes have dropped, and a screenshot is saved.
 */
#include "tools/levels/RenderCommand.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "art/GameArt.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/sdl/SdlApp.h"
#include "game/board/BoardManager.h"
#include "game/board/GameLinks.h"
#include "game/data/CubeConfig.h"
#include "game/data/LevelDataConverter.h"
#include "scenes/SceneParts.h"
#include "tools/levels/LevelFiles.h"

namespace Korvane::Tools {

namespace fs = std::filesystem;
using namespace Engine;

namespace {

constexpr int kBoardCapacity = 4;  // the tube template's volume

// The cube kinds with the painted pictures, as the game scene binds them.
std::shared_ptr<Data::CubeConfig> PaintedKinds() {
  auto config = std::make_shared<Data::CubeConfig>();
  const App::GameArt& art = App::GameArt::Get();
  for (int id = 1; id <= App::GameArt::kCubeKinds; ++id)
    config->AddCubeData(std::make_shared<Data::CubeData>(std::to_string(id), art.Cube(id), App::GameArt::CubeColor(id),
                                                         id - 1));
  config->InitializeDictionary();
  return config;
}

}  // namespace

int RenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The arguments are accepted in this one order only. Wrong usage returns 2, and each later
  // failure returns 1.
  if (args.size() != 3 || args[1] != "--out") {
    err << "usage: korvane-levels render FILE --out PNG\n";
    return 2;
  }
  std::string text;
  if (!ReadTextFile(args[0], text)) {
    err << "error: cannot read " << args[0] << '\n';
    return 1;
  }
  std::shared_ptr<Data::LevelData> level;
  {
    // The capture ends with this block, before the command prints its own messages.
    LogCapture quiet;
    level = Data::LevelDataConverter::ConvertFromJson(text);
  }
  if (!level) {
    err << "error: " << args[0] << " is not a level file\n";
    return 1;
  }
  // What the picture will not show as the file says (kinds without a look are drawn as another).
  PrintFindings(CheckLevel(*level, kBoardCapacity), "", err, true);
  fs::path png = args[2];
  std::error_code ec;
  // A bare name such as "board.png" has no parent folder, so nothing is created and ec stays
  // clear.
  if (png.has_parent_path()) fs::create_directories(png.parent_path(), ec);
  if (ec) {
    err << "error: cannot make " << png.parent_path().string() << ": " << ec.message() << '\n';
    return 1;
  }

  LogCapture quiet;
  // Declared before the app, so the app is destroyed first and the world it is attached to
  // outlives it.
  TestWorld world;
  Sdl::SdlApp app;
  Sdl::SdlAppConfig config;
  config.headless = true;
  config.audio = false;
  config.drawEveryFrame = false;
  std::string error;
  if (!app.Init(config, error)) {
    err << "error: " << error << '\n';
    return 1;
  }
  app.Attach(world);

  // A named object, so the painted kinds stay bound while the board is built, stepped and drawn.
  Block::GameLinks::Scope links(PaintedKinds(), nullptr);
  App::MakeMainCamera(world, Color::black());
  App::MakeBackdrop(world);
  Managers::BoardManager* board = nullptr;
  {
    World::BuildScope scope(world);
    board = &App::MakeBoard(world);
  }
  board->SetLevelData(level);
  board->StartGame();
  world.Step(2.5f);  // the opening fall
  if (!app.SaveScreenshot(png.string())) {
    err << "error: cannot write " << png.string() << '\n';
    return 1;
  }
  out << "rendered " << board->GetTubeCount() << " tubes to " << png.string() << '\n';
  return 0;
}

}  // namespace Korvane::Tools
