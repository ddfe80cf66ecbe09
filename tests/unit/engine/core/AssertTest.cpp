// SPROUT_ASSERT in a debug build: a broken precondition stops the program naming the condition, the message and
// the place; the engine-thread check holds on the named thread (and everywhere before one is named).
#undef NDEBUG
#include "engine/Assert.h"
#include "engine/EngineThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace sprout_test {
namespace {

class AssertDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { engine::EngineThreadQueue::getInstance().setEngineThread(std::thread::id()); }
};

TEST_F(AssertDeathTest, AFalseConditionAbortsNamingItsTextMessageAndPlace) {
    int holes = 3;
    SPROUT_ASSERT(holes == 3, "three holes");  // holds: nothing happens
    EXPECT_DEATH(SPROUT_ASSERT(holes < 0, "a hole count is never negative"),
                 "assertion failed: holes < 0 \\(a hole count is never negative\\) at .*AssertTest\\.cpp:[0-9]+");
}

TEST_F(AssertDeathTest, TheEngineThreadCheckHoldsOnlyOnTheNamedThread) {
    auto& queue = engine::EngineThreadQueue::getInstance();
    queue.setEngineThread(std::thread::id());
    bool anywhere = false;
    std::thread([&] { anywhere = queue.isEngineThreadOrUnset(); }).join();
    EXPECT_TRUE(anywhere);  // none named yet

    queue.setEngineThread(std::this_thread::get_id());
    SPROUT_ASSERT_ENGINE_THREAD();
    bool elsewhere = true;
    std::thread([&] { elsewhere = queue.isEngineThreadOrUnset(); }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_DEATH(std::thread([] { SPROUT_ASSERT_ENGINE_THREAD(); }).join(), "assertion failed: .*engine thread only");
}

}  // namespace
}  // namespace sprout_test
