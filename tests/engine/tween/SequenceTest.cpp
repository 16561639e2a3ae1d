/*
 * Builds sequences of simple linear tweens on plain floats, steps a test world to chosen moments
 * and compares the floats with values worked out by hand. The tests cover where items land on the
 * timeline, how loops, easing and reverse play move through it, when callbacks fire, and who
 * controls a tween once a sequence holds it. Values in mid-tween are compared with a tolerance,
 * while ends are often compared exactly, because a finished tween has to land on its end value.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using namespace Engine;

namespace {
// Tweens write straight into x, y and z, which start at 0 for each test. Moments given to At must
// not go back, since it steps the world by the difference from now.
class SequenceTest : public ::testing::Test {
 protected:
  TestWorld w;
  float x = 0, y = 0, z = 0;
  double now = 0;  // seconds stepped so far

  // The getter supplies the start value and the setter receives each new one. Linear easing makes
  // the expected numbers plain proportions: 0 to 10 in one second is 2.5 after 0.25 s.
  static TweenPtr Linear(float& v, float end, float duration) {
    return Tweens::To([&v] { return v; }, [&v](float n) { v = n; }, end, duration)->SetEase(Ease::Linear);
  }
  // Steps on to `seconds` from the start.
  void At(double seconds) {
    w.Step(static_cast<float>(seconds - now));
    now = seconds;
  }
};
}  // namespace

TEST_F(SequenceTest, AppendJoinAndInsertPlaceItemsOnTheTimeline) {
  int completes = 0;
  // Join starts y together with x, and Insert puts z at a fixed time: x runs 0..1, y 0..0.5 and z
  // 1.5..2.5, so the last end gives the duration.
  auto s = Tweens::Sequence()
               ->Append(Linear(x, 10, 1))
               ->Join(Linear(y, 10, 0.5f))
               ->Insert(1.5f, Linear(z, 10, 1))
               ->OnComplete([&] { ++completes; });
  EXPECT_FLOAT_EQ(s->Duration(), 2.5f);
  struct Check {
    double at;
    float x, y, z;
  };
  const Check checks[] = {{0.25, 2.5f, 5, 0}, {0.75, 7.5f, 10, 0}, {1.25, 10, 10, 0}, {2.0, 10, 10, 5}};
  for (const auto& c : checks) {
    At(c.at);
    SCOPED_TRACE(testing::Message() << "at " << c.at);
    EXPECT_NEAR(x, c.x, 1e-3f);
    EXPECT_NEAR(y, c.y, 1e-3f);
    EXPECT_NEAR(z, c.z, 1e-3f);
  }
  // One frame before the end, to show that completion doesn't come early.
  At(2.5 - 1.0 / 60);
  EXPECT_EQ(completes, 0);
  At(2.5);
  EXPECT_EQ(z, 10.0f);
  EXPECT_EQ(completes, 1);
  At(3.0);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(s->IsActive());
}

TEST_F(SequenceTest, JoinFollowsAnIntervalAndPrependPushesEverythingLater) {
  // Before the prepend: x 0..1, the interval 1..1.5 with y joined to it, z 1.5..2.5.
  auto s = Tweens::Sequence()
               ->Append(Linear(x, 10, 1))
               ->AppendInterval(0.5f)
               ->Join(Linear(y, 10, 0.5f))
               ->Append(Linear(z, 10, 1))
               ->PrependInterval(0.5f);
  // After the prepend x runs 0.5..1.5, the interval and y 1.5..2, and z 2..3. Join lines y up with
  // the interval because that was the item appended last.
  EXPECT_FLOAT_EQ(s->Duration(), 3.0f);
  At(0.5);
  EXPECT_NEAR(x, 0, 1e-3f);
  At(1.0);
  EXPECT_NEAR(x, 5, 1e-3f);
  At(1.75);
  EXPECT_EQ(x, 10.0f);
  EXPECT_NEAR(y, 5, 1e-3f);
  EXPECT_EQ(z, 0.0f);
  At(2.5);
  EXPECT_NEAR(z, 5, 1e-3f);
}

TEST_F(SequenceTest, ATweenAfterAnotherOnTheSameValueTakesOverFromItsEnd) {
  struct Check {
    double at;
    float x;
  };
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<Check> checks;
    double total;
    float endX;
  };
  // The second tween has to read its start value when its turn comes: at 1.5 s it is halfway from
  // 10 to 20, so 15. A start read on creation would be 0 and give 10. In the yoyo case 2.5 s is
  // half a second into the way back, so 20 has dropped to 15.
  const Case cases[] = {
      {"once", 1, LoopType::Restart, {{0.5, 5}, {1.5, 15}}, 2, 20},
      {"restart twice", 2, LoopType::Restart, {{1.5, 15}, {2.5, 5}, {3.5, 15}}, 4, 20},
      {"yoyo twice comes back", 2, LoopType::Yoyo, {{1.5, 15}, {2.5, 15}, {3.5, 5}}, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Tweens made from here on are driven by this world's steps, not by those of the fixture's w.
    TestWorld world;
    float v = 0;
    int completes = 0;
    Tweens::Sequence()->Append(Linear(v, 10, 1))->Append(Linear(v, 20, 1))->SetLoops(c.loops, c.type)->OnComplete([&] {
      ++completes;
    });
    double t = 0;
    for (const auto& check : c.checks) {
      world.Step(static_cast<float>(check.at - t));
      t = check.at;
      EXPECT_NEAR(v, check.x, 1e-3f) << "at " << check.at;
    }
    world.Step(static_cast<float>(c.total - t));
    EXPECT_EQ(v, c.endX);
    EXPECT_EQ(completes, 1);
  }
}

TEST_F(SequenceTest, CallbacksFireOncePerPassWhenTheirTimeIsCrossed) {
  std::vector<std::pair<std::string, int>> calls;
  // Notes the frame of each call, so the check below covers order, count and timing at once.
  auto mark = [&](std::string name) { return [&calls, name] { calls.emplace_back(name, Time::frameCount()); }; };
  Tweens::Sequence()
      ->AppendCallback(mark("start"))
      ->Append(Linear(x, 10, 1))
      ->InsertCallback(0.5f, mark("half"))
      ->AppendCallback(mark("end"))
      ->AppendInterval(0.5f)
      ->AppendCallback(mark("after"))
      ->PrependInterval(0.25f)
      ->SetLoops(2);
  // A pass lasts 0.25 + 1 + 0.5 = 1.75 s, so both are over at 3.5 s; the extra half second shows
  // that nothing fires afterwards. The prepend moves the callback inserted at 0.5 s to 0.75 s,
  // frame 45.
  w.Step(4.0f);
  using Calls = std::vector<std::pair<std::string, int>>;
  // 60 frames a second: 0.25 s is frame 15; the second pass starts at 1.75 s (frame 105).
  EXPECT_EQ(calls, (Calls{{"start", 15},
                          {"half", 45},
                          {"end", 75},
                          {"after", 105},
                          {"start", 120},
                          {"half", 150},
                          {"end", 180},
                          {"after", 210}}));
}

TEST_F(SequenceTest, RestartLoopsRewindEveryItemToItsStart) {
  // A pass lasts 2 s, so 2.5 s lies in the second pass while x plays. y must be rewound by then
  // even though its turn hasn't come.
  Tweens::Sequence()->Append(Linear(x, 10, 1))->Append(Linear(y, 10, 1))->SetLoops(2);
  At(1.5);
  EXPECT_EQ(x, 10.0f);
  EXPECT_NEAR(y, 5, 1e-3f);
  At(2.5);
  EXPECT_NEAR(x, 5, 1e-3f);
  EXPECT_EQ(y, 0.0f);  // back to its start for the second pass
  At(4.0);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(y, 10.0f);
}

TEST_F(SequenceTest, PlayingBackwardsRunsTheTimelineInReverse) {
  int crossed = 0;
  auto s = Tweens::Sequence()
               ->Append(Linear(x, 10, 1))
               ->InsertCallback(0.5f, [&] { ++crossed; })
               ->Append(Linear(x, 20, 1))
               ->SetAutoKill(false);
  At(1.5);
  EXPECT_NEAR(x, 15, 1e-3f);
  EXPECT_EQ(crossed, 1);
  // From here the timeline position is 3 minus the time: 2.25 s is position 0.75, and the callback
  // at 0.5 is met again at 2.5 s. The start is reached at 3 s, where play stops without counting
  // as complete.
  s->PlayBackwards();
  At(2.0);
  EXPECT_NEAR(x, 10, 1e-3f);
  At(2.25);
  EXPECT_NEAR(x, 7.5f, 1e-3f);
  EXPECT_EQ(crossed, 1);
  At(2.75);
  EXPECT_NEAR(x, 2.5f, 1e-3f);
  EXPECT_EQ(crossed, 2);  // crossed again on the way back
  At(4.0);
  EXPECT_EQ(x, 0.0f);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_FALSE(s->IsComplete());
}

TEST_F(SequenceTest, NestedTweensBelongToTheSequence) {
  auto t = Linear(x, 10, 1);
  auto u = Linear(y, 10, 1);
  auto s = Tweens::Sequence()->Append(t)->Join(u);
  s->Pause();
  EXPECT_TRUE(t->IsNested());
  At(1.0);
  EXPECT_EQ(x, 0.0f);  // no longer runs on its own
  // Only the sequence counts as active; the two tweens inside it don't count on their own.
  EXPECT_EQ(w.tweens().activeCount(), 1u);
  t->Complete();  // a nested tween follows its sequence only
  t->Restart();
  EXPECT_EQ(x, 0.0f);
  s->Play();
  // The second spent paused isn't made up for: half a second after Play, x is halfway.
  At(1.5);
  EXPECT_NEAR(x, 5, 1e-3f);
  s->Kill();
  EXPECT_FALSE(t->IsActive());
  EXPECT_FALSE(u->IsActive());
  At(2.5);
  EXPECT_NEAR(x, 5, 1e-3f);
}

TEST_F(SequenceTest, KillTargetReachesIntoSequencesAndTheRestPlaysOn) {
  int tx = 0, ty = 0;
  int completes = 0;
  auto inner = Tweens::Sequence()->Append(Linear(z, 10, 1)->SetTarget(&tx));
  Tweens::Sequence()
      ->Append(Linear(x, 10, 1)->SetTarget(&tx))
      ->Join(Linear(y, 10, 1)->SetTarget(&ty))
      ->Join(inner)
      ->OnComplete([&] { ++completes; });
  At(0.5);
  // Counts x and also z, which sits one level down in the inner sequence. Both stay at 5, while y
  // goes on to its end and the outer sequence still completes.
  EXPECT_EQ(Tweens::Kill(&tx), 2);
  At(1.0);
  EXPECT_NEAR(x, 5, 1e-3f);
  EXPECT_NEAR(z, 5, 1e-3f);
  EXPECT_EQ(y, 10.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, TheEaseShapesTheWholeTimeline) {
  auto s = Tweens::Sequence()->Append(Linear(x, 10, 0.5f))->Append(Linear(x, 20, 0.5f));
  EXPECT_EQ(s->GetEase(), Ease::Linear);
  s->SetEase(Ease::InQuad);
  At(0.5);
  EXPECT_NEAR(x, 5, 1e-3f);  // InQuad(0.5) = 0.25 of the timeline: halfway through the first tween
  // InQuad(0.75) = 0.5625, which is 0.0625 s into the second tween: 10 + 10 * 0.125 = 11.25.
  At(0.75);
  EXPECT_NEAR(x, 11.25f, 1e-3f);
}

TEST_F(SequenceTest, SequencesNestAndRewindTheirInsidesOnRestart) {
  int innerDone = 0;
  auto inner = Tweens::Sequence()->Append(Linear(x, 10, 1))->Append(Linear(y, 10, 1))->OnComplete([&] { ++innerDone; });
  Tweens::Sequence()->AppendInterval(0.5f)->Append(inner)->SetLoops(2);
  At(2.0);
  EXPECT_EQ(x, 10.0f);
  EXPECT_NEAR(y, 5, 1e-3f);
  // A pass lasts 0.5 + 2 = 2.5 s, so this is 0.25 s into the second one. The inner sequence hasn't
  // begun again yet, but its values must already be back at their start.
  At(2.75);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(innerDone, 1);
  At(5.0);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(y, 10.0f);
  EXPECT_EQ(innerDone, 2);  // once per pass
}

TEST_F(SequenceTest, ItemsAreRefusedOnceStartedOrWhenAlreadyElsewhere) {
  LogCapture logs;
  auto t = Linear(x, 10, 1);
  auto first = Tweens::Sequence()->Append(t);
  // Both appends are refused, the first because t already belongs to the other sequence and the
  // second because it is null, so nothing is added.
  auto second = Tweens::Sequence()->Append(t)->Append(nullptr);
  EXPECT_EQ(second->itemCount(), 0u);
  // One frame starts the sequence, and from then on its items are fixed.
  w.Frames(1);
  auto late = Linear(y, 10, 1);
  first->Append(late)->AppendCallback([] {})->AppendInterval(3);
  EXPECT_EQ(first->itemCount(), 1u);
  EXPECT_FLOAT_EQ(first->Duration(), 1.0f);
  EXPECT_FALSE(late->IsNested());
  At(1.5);
  EXPECT_GT(y, 0.0f);  // refused, so it plays on its own
  EXPECT_TRUE(logs.ContainsAt(LogLevel::Warning, "Tween: a sequence takes no new items"));
  EXPECT_TRUE(logs.ContainsAt(LogLevel::Warning, "already in a sequence"));
}

TEST_F(SequenceTest, AnEndlessTweenInsideASequencePlaysOneLoop) {
  LogCapture logs;
  // The endless tween counts as a single loop of 1 s; otherwise the timeline would have no end and
  // y would never get its turn.
  auto s = Tweens::Sequence()->Append(Linear(x, 10, 1)->SetLoops(-1, LoopType::Yoyo))->Append(Linear(y, 10, 1));
  EXPECT_FLOAT_EQ(s->Duration(), 2.0f);
  At(2.0);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(y, 10.0f);
  EXPECT_FALSE(s->IsActive());
  EXPECT_TRUE(logs.Contains("can't loop without end"));
}

TEST_F(SequenceTest, AnEmptyTimelineWithACallbackFiresItOnceOnTheFirstUpdate) {
  int calls = 0, completes = 0;
  // With a duration of zero there is no time to cross, yet the callback and the completion must
  // each come exactly once over three frames.
  Tweens::Sequence()->AppendCallback([&] { ++calls; })->OnComplete([&] { ++completes; });
  w.Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completes, 1);
}
