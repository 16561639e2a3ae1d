/*
 * Checks the order in which an event calls its handlers and what happens when handlers change the
 * event while it is being raised. Handlers append to a local list or bump a counter, and the tests
 * compare that record after one or more raises. A subscription object controls one handler's
 * lifetime, while listeners added without one stay until they are cleared together. Several cases
 * end the life of the event, the subscription or the owner in an unusual order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"

using namespace Engine;

namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderWithTheArguments) {
  Event<int, const std::string&> e;
  std::vector<std::string> calls;
  auto a = e.Subscribe([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  auto b = e.Subscribe([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  e.Invoke(1, "x");
  // The call operator raises the event just as Invoke does.
  e(2, "y");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "a2y", "b2y"}));
}

TEST(EventTest, HandlerResettingItsOwnAndALaterSubscription) {
  Event<> e;
  std::vector<char> calls;
  // Declared before subscribing so that the handlers can capture them by reference and reset them
  // during the raise.
  Subscription a, b, c;
  a = e.Subscribe([&] {
    calls.push_back('a');
    a.Reset();
    c.Reset();
  });
  b = e.Subscribe([&] { calls.push_back('b'); });
  c = e.Subscribe([&] { calls.push_back('c'); });
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<char>{'a', 'b'}));  // c was removed before its turn
  EXPECT_FALSE(a.Active());
  EXPECT_FALSE(c.Active());
  EXPECT_EQ(e.Count(), 1u);
  calls.clear();
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<char>{'b'}));
}

TEST(EventTest, HandlerResettingAnEarlierSubscriptionKeepsTheRestRunning) {
  Event<> e;
  std::vector<char> calls;
  Subscription a, b, c;
  a = e.Subscribe([&] { calls.push_back('a'); });
  b = e.Subscribe([&] {
    calls.push_back('b');
    a.Reset();
  });
  c = e.Subscribe([&] { calls.push_back('c'); });
  e.Invoke();
  e.Invoke();
  // The first raise gives a, b, c: removing a, which has already run, must not make the loop skip
  // c. The second gives b, c.
  EXPECT_EQ(calls, (std::vector<char>{'a', 'b', 'c', 'b', 'c'}));
}

TEST(EventTest, SubscribingDuringARaiseWaitsForTheNextOne) {
  Event<> e;
  int lateCalls = 0;
  std::vector<Subscription> late;
  // The new subscription is stored outside the handler so that it outlives the call that made it.
  auto adder = e.Subscribe([&] { late.push_back(e.Subscribe([&] { ++lateCalls; })); });
  e.Invoke();
  EXPECT_EQ(lateCalls, 0);
  EXPECT_EQ(e.Count(), 2u);
  e.Invoke();  // the first late one runs, another is added
  EXPECT_EQ(lateCalls, 1);
  EXPECT_EQ(e.Count(), 3u);
}

TEST(EventTest, SubscriptionOutlivingItsEvent) {
  Subscription s;
  int calls = 0;
  {
    Event<int> e;
    s = e.Subscribe([&](int) { ++calls; });
    e.Invoke(1);
  }
  EXPECT_EQ(calls, 1);
  s.Reset();  // the event is gone: nothing to remove, nothing to crash on
  EXPECT_FALSE(s.Active());
  auto owned = std::make_unique<Event<>>();
  Subscription t = owned->Subscribe([] {});
  // Destroys the event while t still refers to it.
  owned.reset();
}  // t's destructor runs after its event's

TEST(EventTest, MovedSubscriptionKeepsTheHandler) {
  Event<> e;
  int first = 0, second = 0;
  Subscription a = e.Subscribe([&] { ++first; });
  Subscription moved(std::move(a));
  EXPECT_FALSE(a.Active());  // NOLINT(bugprone-use-after-move): moved-from reads inactive
  a.Reset();                 // and resetting it removes nothing
  e.Invoke();
  EXPECT_EQ(first, 1);

  // Move-assigning over a live subscription removes the handler it held.
  Subscription other = e.Subscribe([&] { ++second; });
  // The handler counting into second is dropped here, and other now owns the one counting into
  // first.
  other = std::move(moved);
  e.Invoke();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(e.Count(), 1u);

  other.Reset();
  e.Invoke();
  EXPECT_EQ(first, 2);
  EXPECT_TRUE(e.Empty());
}

TEST(EventTest, ListenersStayUntilRemoveAllEvenDuringARaise) {
  Event<> e;
  std::vector<char> calls;
  e.AddListener([&] {
    calls.push_back('a');
    // Clearing takes effect within the running raise, so b is not reached even the first time.
    e.RemoveAllListeners();
  });
  e.AddListener([&] { calls.push_back('b'); });
  e.Invoke();
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<char>{'a'}));
  EXPECT_TRUE(e.Empty());
}

TEST(EventTest, HandlerThatDestroysTheEventsOwner) {
  struct Owner {
    Event<> changed;
  };
  auto owner = std::make_unique<Owner>();
  int calls = 0;
  owner->changed.AddListener([&] {
    ++calls;
    // This destroys the event while its own Invoke is still on the stack, so Invoke must not touch
    // the event's members after the handler returns.
    owner.reset();
  });
  owner->changed.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(owner, nullptr);
}

TEST(EventTest, RaisingFromInsideAHandler) {
  Event<int> e;
  std::vector<int> seen;
  auto s = e.Subscribe([&](int depth) {
    seen.push_back(depth);
    // Nested raises run to depth 2 and stop there; the handler list has to survive being walked at
    // three levels at once.
    if (depth < 2) e.Invoke(depth + 1);
  });
  e.Invoke(0);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, CopiedEventStartsWithoutListeners) {
  Event<> e;
  int calls = 0;
  auto s = e.Subscribe([&] { ++calls; });
  // The copy takes no handlers along, and resetting s still acts on the original.
  Event<> copy = e;
  copy.Invoke();
  EXPECT_EQ(calls, 0);
  s.Reset();
  EXPECT_TRUE(e.Empty());
}

}  // namespace
