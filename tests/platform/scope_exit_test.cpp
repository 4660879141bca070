#include "platform/scope_exit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ScopeExit, RunsOnEveryExitAndLetsTheFirstErrorThrough) {
  int runs = 0;
  {
    TdxScopeExit count([&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(
      {
        TdxScopeExit count([&] { ++runs; });
        throw std::runtime_error("step");
      },
      std::runtime_error);
  EXPECT_EQ(runs, 2);
  // The action's own error leaves a scope that ended normally...
  EXPECT_THROW({ TdxScopeExit fail([] { throw std::logic_error("restore"); }); }, std::logic_error);
  // ...and is dropped while the step's error is on its way.
  try {
    TdxScopeExit fail([] { throw std::logic_error("restore"); });
    throw std::runtime_error("step");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "step");
  }
}

}  // namespace
