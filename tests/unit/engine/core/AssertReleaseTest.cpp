// SPROUT_ASSERT in a release build (NDEBUG): compiled to nothing, the condition is never evaluated.
#ifndef NDEBUG
#define NDEBUG
#endif
#include "engine/Assert.h"

#include <gtest/gtest.h>

namespace sprout_test {
namespace {

TEST(AssertReleaseTest, TheConditionIsNotEvaluated) {
    int evaluated = 0;
    SPROUT_ASSERT(++evaluated < 0, "never checked in a release build");
    SPROUT_ASSERT_ENGINE_THREAD();
    EXPECT_EQ(evaluated, 0);
}

}  // namespace
}  // namespace sprout_test
