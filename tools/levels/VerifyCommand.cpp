/*
 * Proves that a level's recorded steps win it by playing them on the real board components,
 * without a window. Each file is classified, converted and checked; then a new Rig builds a world,
 * taps the source and target tube of each step and runs frames until the board rests. The win must
 * come exactly with the last step, after which the board must clear itself and the layout must
 * still fit with added tubes. The command gathers the files, plays them in turn and shares one
 * cache of layout results among them.
 */
#include "tools/levels/VerifyCommand.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Input.h"
#include "engine/Prefab.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/BoardManager.h"
#include "game/board/Cube.h"
#include "game/board/Tube.h"
#include "game/data/LevelDataConverter.h"
#include "tools/levels/LevelFiles.h"

namespace Korvane::Tools {

namespace fs = std::filesystem;
using Block::Tube;
using Block::TubeState;
using Engine::GameObject;

namespace {

constexpr int kBoardCapacity = 4;  // the volume of the tube template below

// Creates the object in the parent's own world and returns it, so calls can be nested to build
// deeper trees, as the guide's BottomPoint is.
GameObject& Child(GameObject& parent, const std::string& name, bool sprite) {
  auto& obj = parent.world().CreateGameObject(name, &parent.transform());
  if (sprite) obj.AddComponent<Engine::SpriteRenderer>();
  return obj;
}

// Tube and cube templates with the children the components look for; no art is needed to play.
Engine::Prefab CubeTemplate() {
  return Engine::Prefab("Cube", [](GameObject& root) {
    auto& ball = Child(root, "Ball", true);
    Child(ball, "bgLight", true);
    Child(ball, "outline", true);
    Child(ball, "Question", true);
    Child(ball, "Shadow", true);
    Child(root, "Trail", false);
    root.AddComponent<Block::Cube>();
  });
}

Engine::Prefab TubeTemplate() {
  return Engine::Prefab("Tube", [](GameObject& root) {
    root.AddComponent<Engine::SpriteRenderer>();
    Child(root, "lines", false);
    Child(root, "cubes", false);
    Child(Child(root, "guide", false), "BottomPoint", false);
    // The icon and the cap start switched off.
    Child(root, "CompleteIcon", true).SetActive(false);
    Child(root, "Cap", true).SetActive(false);
    root.AddComponent<Tube>().cubeTemplate = CubeTemplate();
  });
}

// A headless board with rows far enough apart that two-row levels never overlap under a tap.
class Rig {
 public:
  // Builds the least scene a board needs: a camera tagged as the main one, three rows under one
  // root and the two templates. The rows sit at 5.5, 0 and -5.5, which puts the outer two 11 units
  // apart.
  Rig() {
    world.screenWidth = 1000;
    world.screenHeight = 1000;
    auto& cam = world.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 0, -10};
    camera = &cam.AddComponent<Engine::Camera>();
    camera->orthographicSize = 12;
    camera->SetAspect(1);
    auto& root = world.CreateGameObject("Board");
    auto row = [&](const char* name, float y) {
      auto& r = world.CreateGameObject(name, &root.transform());
      r.transform().localPosition = {0, y, 0};
      return &r.transform();
    };
    // Stays open until the constructor ends, so the rows and the template are all assigned before
    // the board's build scope closes.
    Engine::World::BuildScope scope(world);
    board = &root.AddComponent<Managers::BoardManager>();
    board->rowUp = row("rowUp", 5.5f);
    board->rowCenter = row("rowCenter", 0);
    board->rowDown = row("rowDown", -5.5f);
    board->tubeTemplate = TubeTemplate();
  }

  // Plays a tap as a player would make it: the centre of the tube's hit box is turned into a
  // screen point and fed as a mouse press. One frame runs with the button down; the release is fed
  // afterwards, for later frames to see.
  void Tap(Tube* tube) {
    Engine::Vector2 c = tube->hitBox->worldCenter();
    Engine::Vector3 screen = camera->WorldToScreenPoint({c.x, c.y, 0});
    world.input().FeedMousePosition({screen.x, screen.y});
    world.input().FeedMouseButton(0, true);
    world.Frames(1);
    world.input().FeedMouseButton(0, false);
  }

  // At rest means no open move and every spawned tube either idle or completed; null entries are
  // passed over.
  bool Settled() const {
    if (board->OpenMoveCount() > 0) return false;
    for (auto& t : board->SpawnedTubes())
      if (t && t->CurrentState() != TubeState::Idle && t->CurrentState() != TubeState::Completed) return false;
    return true;
  }

  // Frames until every move has landed and every tube rests; false past `seconds`. A tube
  // takes a requested state at its next update, so the first look comes a frame later: a
  // board just built still shows its tubes resting before their opening fall.
  bool WaitSettled(float seconds) {
    // Turns the time limit into a whole number of frames, rounded down: with a step of 0.25, 10
    // seconds would give 40 frames.
    int limit = static_cast<int>(seconds / world.step());
    for (int i = 0; i < limit; ++i) {
      world.Frames(1);
      if (Settled()) return true;
    }
    return Settled();
  }

  // The win test. A board without tubes gives false, so one that has already cleared itself does
  // not pass for a win.
  bool AllCompletedOrEmpty() const {
    for (auto& t : board->SpawnedTubes())
      if (t && t->CurrentState() != TubeState::Completed && !t->IsEmpty()) return false;
    return !board->SpawnedTubes().empty();
  }

  Engine::TestWorld world;
  Engine::Camera* camera = nullptr;
  Managers::BoardManager* board = nullptr;
};

// Lists the cube ids for a failure message, such as [1,2,2], with ? for a null cube.
std::string Cubes(const Tube* t) {
  std::string s;
  for (auto& c : t->SpawnedCubes()) s += (s.empty() ? "" : ",") + (c ? c->cubeId : std::string("?"));
  return "[" + s + "]";
}

}  // namespace

// Every failure returns early with a message, and passed is set only at the very end. The fits
// cache may be null, in which case the layout is checked afresh.
VerifyResult VerifyLevelFile(const fs::path& file, LayoutFits* fits) {
  VerifyResult r;
  std::string text;
  if (!ReadTextFile(file, text)) {
    r.message = "cannot read the file";
    return r;
  }
  // Text that is not JSON goes on to the converter and is reported there as no level file.
  if (LevelFileKind kind = ClassifyLevelFile(text);
      kind == LevelFileKind::Collection || kind == LevelFileKind::OtherJson) {
    r.message = DescribeNonLevel(kind) + ", not a level";
    return r;
  }
  std::shared_ptr<Data::LevelData> level;
  {
    Engine::LogCapture quiet;
    level = Data::LevelDataConverter::ConvertFromJson(text);
  }
  if (!level) {
    r.message = "not a level file";
    return r;
  }
  level->name = file.stem().string();
  // Stored in the result before the error test, so the caller can print the findings whether or
  // not the level is played.
  r.findings = CheckLevel(*level, kBoardCapacity);
  if (HasError(r.findings)) {
    auto first = std::find_if(r.findings.begin(), r.findings.end(), [](const LevelFinding& f) { return f.error; });
    r.message = "invalid: " + first->text;
    return r;
  }
  const auto& steps = level->Steps();
  // A level without a recording fails even if it could be won, as there is nothing to play.
  if (!steps || steps->empty()) {
    r.message = "no recorded steps";
    return r;
  }

  Engine::LogCapture quiet;  // the board's own lines stay out of the report
  // Declared after the capture, so the rig is torn down while the log is still being captured.
  Rig rig;
  rig.board->SetLevelData(level);
  rig.board->StartGame();
  if (!rig.WaitSettled(10)) {
    r.message = "the tubes never came to rest after the opening fall";
    return r;
  }
  int count = rig.board->GetTubeCount();
  for (size_t i = 0; i < steps->size(); ++i) {
    const auto& step = (*steps)[i];
    // A null step becomes -1 -> -1 and is rejected by the range test below.
    int from = step ? step->FromTube() : -1, to = step ? step->ToTube() : -1;
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) {
      r.message = fmt::format("step {0} ({1} -> {2}) names no pair of tubes", i + 1, from, to);
      return r;
    }
    Tube* source = rig.board->GetTube(from);
    Tube* target = rig.board->GetTube(to);
    // Taken before the taps, as growth of the target is the proof that the move happened. A target
    // going from 2 cubes to 4 passes; one still at 2 after a refused move fails the step.
    int before = target->CurrentCubeCount();
    rig.Tap(source);
    rig.Tap(target);
    if (!rig.WaitSettled(30)) {
      r.message = fmt::format("step {0} ({1} -> {2}) never finished", i + 1, from, to);
      return r;
    }
    // Set before the checks below, so it also counts a step that finished without moving anything.
    r.stepsPlayed = static_cast<int>(i) + 1;
    if (target->CurrentCubeCount() <= before) {
      r.message = fmt::format("step {0} ({1} -> {2}) moved nothing: {3} onto {4}", i + 1, from, to, Cubes(source),
                              Cubes(target));
      return r;
    }
    bool last = i + 1 == steps->size();
    // The board must be won after the last step and not before. If 12 steps are recorded and the
    // board is done after step 10, the level fails as won already.
    if (rig.AllCompletedOrEmpty() != last) {
      r.message = last ? fmt::format("not won after all {0} steps", steps->size())
                       : fmt::format("won already after step {0} of {1}", i + 1, steps->size());
      return r;
    }
  }
  // The board clears itself one second after a win.
  rig.world.Step(1.2f);
  if (rig.board->GetTubeCount() != 0) {
    r.message = "the board did not finish the won level";
    return r;
  }
  // A player may add three tubes to any level: the board must still fit the portrait view.
  // Rows and spacing follow from the number of tubes alone, so a run builds each count once.
  const int tubes = level->GetTubeCount();
  // The iterator is read only when a cache was given; without one, the placeholder is never
  // compared or dereferenced.
  auto known = fits ? fits->find(tubes) : LayoutFits::iterator{};
  LayoutFit fit = fits && known != fits->end() ? known->second : CheckFitWithAddedTubes(level);
  // emplace leaves an existing entry alone, so a result that came from the cache needs no test
  // here.
  if (fits) fits->emplace(tubes, fit);
  if (!fit.fits) {
    r.message = "won, but does not fit the view after three added tubes: " + fit.problem;
    return r;
  }
  r.passed = true;
  r.message = fmt::format("won in {0} steps", steps->size());
  return r;
}

// Returns 2 for bad arguments or a missing path, 1 when a folder cannot be used or a level fails,
// and 0 when all pass. All paths are resolved before the first level is played, so one bad path
// stops the whole run.
int VerifyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // --every K plays every K-th level of the list (the first included), for slow builds.
  std::vector<std::string> paths;
  long long every = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--every") {
      bool ok = i + 1 < args.size();
      if (ok) {
        try {
          // Consumes the value as well, so it is not taken for a path. stoll throws on text
          // without a number or on one out of range, and both end in the same error as a missing
          // value.
          every = std::stoll(args[++i]);
        } catch (...) {
          ok = false;
        }
      }
      if (!ok || every < 1) {
        err << "error: --every needs a whole number of at least 1\n";
        return 2;
      }
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.empty()) {
    err << "usage: korvane-levels verify [--every K] FILE|DIR...\n";
    return 2;
  }
  std::vector<fs::path> files;
  for (const auto& a : paths) {
    std::error_code ec;
    if (fs::is_directory(a, ec)) {
      LevelFolder folder = ListLevelFolder(a);
      if (!folder.error.empty()) {
        err << "error: cannot read " << a << ": " << folder.error << '\n';
        return 1;
      }
      for (const auto& [file, what] : folder.skipped) err << "skipped " << file.filename().string() << ": " << what << '\n';
      if (folder.levels.empty()) {
        err << "error: no level files in " << a << '\n';
        return 1;
      }
      files.insert(files.end(), folder.levels.begin(), folder.levels.end());
    } else if (fs::exists(a, ec)) {
      // A file named directly is not sorted out here: a collection inside a folder is skipped, but
      // one given by name fails in VerifyLevelFile.
      files.emplace_back(a);
    } else {
      err << "error: no such file or folder: " << a << '\n';
      return 2;
    }
  }
  if (every > 1) {
    std::vector<fs::path> sample;
    // Samples the joined list of all arguments, not each folder by itself. With 8 files and
    // --every 3, the files at indices 0, 3 and 6 are played.
    for (size_t i = 0; i < files.size(); i += static_cast<size_t>(every)) sample.push_back(files[i]);
    files = std::move(sample);
  }
  int failed = 0;
  LayoutFits fits;  // one check per number of tubes for the whole run
  for (const auto& file : files) {
    VerifyResult r = VerifyLevelFile(file, &fits);
    // Shown as warnings even for errors, since the FAIL line below already carries the first error
    // as its reason.
    PrintFindings(r.findings, file.stem().string(), err, true);
    out << (r.passed ? "ok   " : "FAIL ") << file.stem().string() << ": " << r.message << '\n';
    if (!r.passed) ++failed;
  }
  out << "verified " << files.size() << " levels: " << (files.size() - static_cast<size_t>(failed)) << " passed, "
      << failed << " failed\n";
  return failed ? 1 : 0;
}

}  // namespace Korvane::Tools
