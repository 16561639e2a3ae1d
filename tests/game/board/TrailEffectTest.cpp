/*
 * Runs a TrailEffect over a row of child pieces and judges it by recording each piece's scale
 * frame by frame. Make builds the trail and lets it wake, which hides the pieces; after a first
 * frame the tests start, stop, pause or reconfigure it and compare peaks and end times from
 * Sample. The trail's active mark is separate from its running sequence: it remains set after a
 * single pass has played out, until StopTrail clears it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "game/board/TrailEffect.h"

using namespace Engine;
using Korvane::Block::TrailEffect;

namespace {

class TrailEffectTest : public ::testing::Test {
 protected:
  // A trail object with `n` pieces as children (every piece but `bare` with a sprite).
  TrailEffect& Make(int n, bool loop = false, bool autoStart = false, int bare = -1) {
    // Wake-up waits until this scope closes, so the effect finds all its children and uses the
    // colour set after AddComponent.
    World::BuildScope scope(world);
    auto& root = world.CreateGameObject("Trail");
    for (int i = 0; i < n; ++i) {
      auto& piece = world.CreateGameObject("piece" + std::to_string(i), &root.transform());
      // Not zero, so that hiding the pieces at wake-up is a visible change.
      piece.transform().localScale = {0.5f, 0.5f, 0.5f};
      // With a bare piece the list is shorter than pieces, so the two cannot be matched by index.
      if (i != bare) renderers.push_back(&piece.AddComponent<SpriteRenderer>());
      pieces.push_back(&piece.transform());
    }
    auto& t = root.AddComponent<TrailEffect>();
    t.loopTrail = loop;
    t.autoStart = autoStart;
    t.trailColor = Color(0.2f, 0.4f, 1, 1);
    return t;
  }
  float S(int i) const { return pieces[static_cast<size_t>(i)]->localScale.x; }

  // Samples every piece each frame for `seconds`: the time each reached its largest scale,
  // that scale, and the time it was last above zero.
  struct Track {
    // A negative time means that the piece was never seen above zero.
    float peakTime = -1, peak = 0, lastVisible = -1;
  };
  std::vector<Track> Sample(float seconds) {
    std::vector<Track> tracks(pieces.size());
    // Adding a half rounds to the nearest frame; plain truncation could lose one when the division
    // falls just short of a whole number.
    const int frames = static_cast<int>(seconds / world.step() + 0.5f);
    for (int f = 1; f <= frames; ++f) {
      world.Frames(1);
      const float t = static_cast<float>(f) * world.step();
      for (size_t i = 0; i < pieces.size(); ++i) {
        float s = pieces[i]->localScale.x;
        // The small margin keeps the first frame of the peak when later frames differ only by
        // rounding.
        if (s > tracks[i].peak + 1e-6f) tracks[i].peak = s, tracks[i].peakTime = t;
        if (s > 1e-6f) tracks[i].lastVisible = t;
      }
    }
    return tracks;
  }

  TestWorld world{0.01f};
  std::vector<Transform*> pieces;
  std::vector<SpriteRenderer*> renderers;
};

TEST_F(TrailEffectTest, WakeUpHidesThePiecesAndTintsTheirMaterials) {
  TrailEffect& t = Make(3, false, false, /*bare=*/1);
  EXPECT_EQ(t.trailObjects.size(), 3u);
  EXPECT_EQ(t.trailRenderers.size(), 2u) << "pieces without a renderer are still pieces";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(S(i), 0) << i;
  for (auto* r : renderers) {
    ASSERT_TRUE(r->material);
    EXPECT_EQ(r->material->color, Color(0.2f, 0.4f, 1, 1));
  }
  t.SetTrailColor(Color::red());
  for (auto* r : renderers) EXPECT_EQ(r->material->color, Color::red());
}

TEST_F(TrailEffectTest, ThreePiecesSwellOneAfterAnotherAndTheTrailLastsSevenTenths) {
  TrailEffect& t = Make(3);
  world.Frames(1);
  int started = 0;
  auto sub = t.OnTrailStarted.Subscribe([&] { ++started; });
  t.StartTrail();
  EXPECT_EQ(started, 1);
  std::vector<Track> tracks = Sample(1.0f);
  // Piece i starts at 0.1 * i, peaks 0.3 * 0.5 = 0.15 s later and is gone after 0.5 s. The last of
  // three therefore ends at 0.2 + 0.5 = 0.7 s. The tolerance of 0.021 is two frames.
  for (int i = 0; i < 3; ++i) {
    const float start = 0.1f * static_cast<float>(i);
    EXPECT_NEAR(tracks[static_cast<size_t>(i)].peak, 0.8f, 1e-4f) << i;
    EXPECT_NEAR(tracks[static_cast<size_t>(i)].peakTime, start + 0.15f, 0.021f) << i;
    EXPECT_NEAR(tracks[static_cast<size_t>(i)].lastVisible, start + 0.5f, 0.021f) << i;
    EXPECT_EQ(S(i), 0) << i;
  }
  EXPECT_FALSE(t.trailSequence && t.trailSequence->IsActive()) << "played once, 0.7 s in all";
  EXPECT_TRUE(t.IsActive()) << "stays marked until stopped";

  t.StartTrail();
  EXPECT_EQ(started, 1) << "a second start while marked does nothing";
  Sample(0.3f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(S(i), 0);

  // Clears the mark; without this the next start would be ignored like the one above.
  t.StopTrail();
  t.StartTrail();
  EXPECT_EQ(started, 2);
  std::vector<Track> again = Sample(0.3f);
  EXPECT_NEAR(again[0].peak, 0.8f, 1e-4f);
}

TEST_F(TrailEffectTest, ALoopingTrailPlaysAgain) {
  TrailEffect& t = Make(2, /*loop=*/true, /*autoStart=*/true);
  world.Frames(1);
  ASSERT_TRUE(t.IsActive()) << "auto start";
  Sample(0.7f);  // first pass (0.6 s) and into the second
  // Covers 0.7 s to 1.2 s. The second pass begins at 0.6 s, so its peaks at 0.75 s and 0.85 s both
  // fall inside.
  std::vector<Track> second = Sample(0.5f);
  EXPECT_NEAR(second[0].peak, 0.8f, 1e-3f);
  EXPECT_NEAR(second[1].peak, 0.8f, 1e-3f);
}

TEST_F(TrailEffectTest, StopHidesThePiecesAtOnceAndRaisesItsEvent) {
  TrailEffect& t = Make(3);
  world.Frames(1);
  int stopped = 0;
  auto sub = t.OnTrailStopped.Subscribe([&] { ++stopped; });
  t.StopTrail();
  EXPECT_EQ(stopped, 0) << "not active: nothing to stop";
  t.StartTrail();
  // Piece 0 is past its peak but not yet gone, so the stop has something visible to hide.
  Sample(0.2f);
  ASSERT_GT(S(0), 0);
  t.StopTrail();
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(t.IsActive());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(S(i), 0);
  Sample(0.5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(S(i), 0) << "nothing left running";
}

TEST_F(TrailEffectTest, PauseHoldsThePiecesAndResumeGoesOn) {
  TrailEffect& t = Make(1);
  world.Frames(1);
  t.StartTrail();
  Sample(0.1f);
  t.PauseTrail();
  float held = S(0);
  ASSERT_GT(held, 0);
  Sample(0.5f);
  EXPECT_EQ(S(0), held);
  t.ResumeTrail();
  // The 0.1 s played before the pause plus 0.5 s exceeds the 0.5 s a piece needs.
  Sample(0.5f);
  EXPECT_EQ(S(0), 0);
}

TEST_F(TrailEffectTest, SettingsTakeEffectOnTheNextStart) {
  TrailEffect& t = Make(1);
  world.Frames(1);
  t.SetTrailScale(1.5f);
  t.SetTrailDuration(1.0f);
  t.StartTrail();
  std::vector<Track> tracks = Sample(1.2f);
  EXPECT_NEAR(tracks[0].peak, 1.5f, 1e-4f);
  // The peak stays at three tenths of the duration: 0.3 * 1.0 s.
  EXPECT_NEAR(tracks[0].peakTime, 0.3f, 0.021f);
  EXPECT_NEAR(tracks[0].lastVisible, 1.0f, 0.021f);
}

TEST_F(TrailEffectTest, SwitchingLoopingOnWhileActiveRestarts) {
  TrailEffect& t = Make(1);
  world.Frames(1);
  int started = 0;
  auto sub = t.OnTrailStarted.Subscribe([&] { ++started; });
  t.StartTrail();
  // The single pass ended at 0.5 s, but the trail is still marked active, so switching looping on
  // must start it afresh and raise the event again.
  Sample(0.6f);
  t.SetLooping(true);
  EXPECT_EQ(started, 2);
  Sample(0.6f);
  // Begins 0.6 s after the restart, when a single pass would be over; the second one peaks at 0.65
  // s.
  std::vector<Track> later = Sample(0.5f);
  EXPECT_NEAR(later[0].peak, 0.8f, 1e-3f) << "still going round";
}

TEST_F(TrailEffectTest, DestroyingTheEffectStopsItsTweens) {
  TrailEffect& t = Make(2);
  world.Frames(1);
  t.StartTrail();
  Sample(0.1f);
  // Piece 1 begins to swell at about 0.1 s, so a surviving tween would change its scale during the
  // 30 frames that follow.
  Transform* piece = pieces[1];
  piece->SetParent(nullptr);  // survives the trail object
  float held = piece->localScale.x;
  world.DestroyImmediate(t.gameObject());
  world.Frames(30);
  EXPECT_EQ(piece->localScale.x, held);
}

}  // namespace
