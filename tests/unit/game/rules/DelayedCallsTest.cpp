// The rules' delayed-call queue: the field's steps and each sprout's staggered catch-up run in time order, and a
// call added while the queue runs waits for a later advance (flush runs it too).
#include "rules/DelayedCalls.h"

#include <gtest/gtest.h>

#include <string>

TEST(DelayedCalls, DueCallsRunEarliestFirstAndTiesInTheOrderAsked) {
    DelayedCalls calls;
    std::string ran;
    calls.add(0.3f, [&] { ran += 'c'; });
    calls.add(0.1f, [&] { ran += 'a'; });
    calls.add(0.1f, [&] { ran += 'b'; });
    calls.add(1.0f, [&] { ran += 'd'; });
    calls.advance(0.05f);
    EXPECT_EQ(ran, "");
    calls.advance(0.5f);
    EXPECT_EQ(ran, "abc");
    EXPECT_FALSE(calls.empty());
    calls.advance(0.45f);
    EXPECT_EQ(ran, "abcd");
    EXPECT_TRUE(calls.empty());
}

TEST(DelayedCalls, ACallAddedWhileRunningWaitsAndFlushRunsEverythingInTimeOrder) {
    DelayedCalls calls;
    std::string ran;
    calls.add(0.2f, [&] {
        ran += 'a';
        calls.add(0.0f, [&] { ran += 'c'; });
    });
    calls.add(0.5f, [&] { ran += 'b'; });
    calls.advance(0.2f);
    EXPECT_EQ(ran, "a") << "the call added by a running call waits for the next advance";
    calls.add(2.0f, [&] { ran += 'd'; });
    calls.flush();
    EXPECT_EQ(ran, "acbd");
    EXPECT_TRUE(calls.empty());
}
