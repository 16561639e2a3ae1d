// The suite runs in one process as well as one process per test: what a test leaves behind in
// process-wide state must not reach the next one. A world alive after its test has ended keeps
// its singletons (and their callbacks) alive for the tests after it, so such a test fails the
// run, named, when the run ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"

namespace {

std::vector<std::string> g_leakers;

class LeftoverCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { before_ = Engine::World::LiveCount(); }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (Engine::World::LiveCount() > before_)
      g_leakers.push_back(std::string(test.test_suite_name()) + "." + test.name());
  }
  size_t before_ = 0;
};

class LeftoverReport : public ::testing::Environment {
  void TearDown() override {
    for (const auto& name : g_leakers) ADD_FAILURE() << "a world outlived " << name;
  }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverCheck);
  ::testing::AddGlobalTestEnvironment(new LeftoverReport);
  return true;
}();

}  // namespace
