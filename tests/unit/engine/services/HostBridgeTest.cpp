/*
 * These tests register closures as host methods and call them through the typed static helpers, as
 * engine code would call into its platform. The registry is one shared object that finds a method
 * by class, name and signature together. A call that finds no method, gets an answer of an
 * unsuitable type or runs into an exception gives the zero value of its return type and does not
 * disturb the caller. The fixture empties the registry after each test. The last test changes the
 * registry from several threads while another one calls into it.
 */
#include "engine/HostBridge.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using engine::HostArgs;
using engine::HostBridge;
using engine::HostValue;

constexpr const char* kClass = "test/HostClass";

class HostBridgeTest : public ::testing::Test {
protected:
    // Several closures capture locals of a test by reference. Clearing the registry keeps them
    // from being called in a later test, when those locals are gone.
    void TearDown() override { HostBridge::getInstance().unregisterAll(); }
    HostBridge& bridge = HostBridge::getInstance();
};

TEST_F(HostBridgeTest, RegisteredMethodsGetTheirArgumentsAndAnswer) {
    HostArgs seen;
    bridge.registerMethod(kClass, "showMsg", "(Ljava/lang/String;I)V", [&](const HostArgs& args) {
        // Copies the arguments so that they can be examined after the call has returned.
        seen = args;
        return HostValue{};
    });
    bridge.registerMethod(kClass, "isDeviceReversed", "()Z", [](const HostArgs&) { return HostValue{true}; });
    // The braces with an explicit `int32_t` fix which alternative of the variant is stored, and
    // the typed helpers go by that alternative.
    bridge.registerMethod(kClass, "getBatteryLevel", "()I", [](const HostArgs&) { return HostValue{int32_t{42}}; });
    bridge.registerMethod(kClass, "getBrightnessLevel", "()F", [](const HostArgs&) { return HostValue{0.25f}; });
    bridge.registerMethod(kClass, "getRatio", "()D", [](const HostArgs&) { return HostValue{1.5}; });
    bridge.registerMethod(kClass, "getVerString", "()Ljava/lang/String;",
                          [](const HostArgs&) { return HostValue{std::string("1.2.3")}; });
    bridge.registerMethod(
        kClass, "concat", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
        [](const HostArgs& a) { return HostValue{HostBridge::asString(a.at(0)) + HostBridge::asString(a.at(1))}; });

    // A string literal and an int are packed into `HostArgs` in the order given. The non-ASCII
    // text must arrive byte for byte.
    HostBridge::callStaticVoidMethod(kClass, "showMsg", "(Ljava/lang/String;I)V", "こんにちは", 7);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(HostBridge::asString(seen[0]), "こんにちは");
    EXPECT_EQ(HostBridge::asInt(seen[1]), 7);

    EXPECT_TRUE(HostBridge::callStaticBooleanMethod(kClass, "isDeviceReversed", "()Z"));
    EXPECT_EQ(HostBridge::callStaticIntMethod(kClass, "getBatteryLevel", "()I"), 42);
    EXPECT_FLOAT_EQ(HostBridge::callStaticFloatMethod(kClass, "getBrightnessLevel", "()F"), 0.25f);
    EXPECT_DOUBLE_EQ(HostBridge::callStaticDoubleMethod(kClass, "getRatio", "()D"), 1.5);
    // One `std::string` and one literal are passed in the concat call below, so both kinds of
    // argument must arrive as strings.
    EXPECT_EQ(HostBridge::callStaticStringMethod(kClass, "getVerString", "()Ljava/lang/String;"), "1.2.3");
    EXPECT_EQ(HostBridge::callStaticStringMethod(
                  kClass, "concat", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", std::string("a"), "b"),
              "ab");
}

TEST_F(HostBridgeTest, FailedLookupsYieldZeroValuesForEveryReturnType) {
    // Nothing registered at all.
    EXPECT_FALSE(HostBridge::callStaticBooleanMethod(kClass, "isDeviceShaked", "()Z"));
    EXPECT_EQ(HostBridge::callStaticIntMethod(kClass, "getBatteryLevel", "()I"), 0);
    EXPECT_EQ(HostBridge::callStaticFloatMethod(kClass, "getBrightnessLevel", "()F"), 0.0f);
    EXPECT_EQ(HostBridge::callStaticDoubleMethod(kClass, "getRatio", "()D"), 0.0);
    EXPECT_EQ(HostBridge::callStaticStringMethod(kClass, "getVerString", "()Ljava/lang/String;"), "");
    // There is no result to check here; the call just has to return normally with no method behind
    // it.
    HostBridge::callStaticVoidMethod(kClass, "onLaunchBrowser", "(Ljava/lang/String;)V", "http://example.invalid");

    // The key is the whole triple: right method, wrong class or wrong signature.
    int calls = 0;
    bridge.registerMethod(kClass, "getBatteryLevel", "()I", [&](const HostArgs&) {
        ++calls;
        return HostValue{int32_t{80}};
    });
    EXPECT_EQ(HostBridge::callStaticIntMethod("other/Class", "getBatteryLevel", "()I"), 0);
    EXPECT_EQ(HostBridge::callStaticIntMethod(kClass, "getBatteryLevel", "()F"), 0);
    // The zeros alone could also come from a rejected answer. The counter shows that the closure
    // was never run for a key that matches only in part.
    EXPECT_EQ(calls, 0);
    // Starts as true so that the check below proves `invoke` wrote false and did not merely leave
    // the flag alone.
    bool found = true;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(bridge.invoke(kClass, "nope", "()V", {}, &found)));
    EXPECT_FALSE(found);
}

TEST_F(HostBridgeTest, AnswerOfAnotherTypeYieldsTheZeroValue) {
    // The signature is only part of the key here: "()X" names no real type, yet all the helpers
    // find the method under it. What decides the result is the type of the value returned.
    bridge.registerMethod(kClass, "m", "()X", [](const HostArgs&) { return HostValue{std::string("7")}; });
    EXPECT_FALSE(HostBridge::callStaticBooleanMethod(kClass, "m", "()X"));
    // The text "7" is not parsed into a number.
    EXPECT_EQ(HostBridge::callStaticIntMethod(kClass, "m", "()X"), 0);
    EXPECT_EQ(HostBridge::callStaticFloatMethod(kClass, "m", "()X"), 0.0f);
    // Registering the same triple again replaces the first closure.
    bridge.registerMethod(kClass, "m", "()X", [](const HostArgs&) { return HostValue{int64_t{9}}; });
    // A 64-bit integer is accepted where an int is asked for, but the lines below show that it is
    // not turned into a string, a boolean or a double.
    EXPECT_EQ(HostBridge::callStaticIntMethod(kClass, "m", "()X"), 9);
    EXPECT_EQ(HostBridge::callStaticStringMethod(kClass, "m", "()X"), "");
    EXPECT_FALSE(HostBridge::callStaticBooleanMethod(kClass, "m", "()X"));
    EXPECT_EQ(HostBridge::callStaticDoubleMethod(kClass, "m", "()X"), 0.0);
}

TEST_F(HostBridgeTest, RemovedMethodGoesQuietAndTheCallerCarriesOn) {
    bridge.registerMethod(kClass, "isNetworkNotReachable", "()Z", [](const HostArgs&) { return HostValue{true}; });
    EXPECT_TRUE(bridge.hasMethod(kClass, "isNetworkNotReachable", "()Z"));
    EXPECT_TRUE(HostBridge::callStaticBooleanMethod(kClass, "isNetworkNotReachable", "()Z"));
    bridge.unregisterMethod(kClass, "isNetworkNotReachable", "()Z");
    EXPECT_FALSE(bridge.hasMethod(kClass, "isNetworkNotReachable", "()Z"));
    EXPECT_FALSE(HostBridge::callStaticBooleanMethod(kClass, "isNetworkNotReachable", "()Z"));

    // Registering an empty closure also removes.
    bridge.registerMethod(kClass, "a", "()V", [](const HostArgs&) { return HostValue{}; });
    // A null closure erases the entry instead of storing something that cannot be called.
    bridge.registerMethod(kClass, "a", "()V", nullptr);
    EXPECT_FALSE(bridge.hasMethod(kClass, "a", "()V"));
}

TEST_F(HostBridgeTest, MethodMayRemoveItselfAndThrowingMethodsYieldZero) {
    bridge.registerMethod(kClass, "once", "()I", [this](const HostArgs&) {
        // The method changes the registry while it is being called, so `invoke` must not hold a
        // lock that `unregisterMethod` would wait for, or this would hang.
        bridge.unregisterMethod(kClass, "once", "()I");
        return HostValue{int32_t{1}};
    });
    EXPECT_EQ(HostBridge::callStaticIntMethod(kClass, "once", "()I"), 1);
    EXPECT_EQ(HostBridge::callStaticIntMethod(kClass, "once", "()I"), 0);

    // The return type is written out because a body that only throws would otherwise be deduced as
    // void and not fit the registry.
    bridge.registerMethod(kClass, "boom", "()I", [](const HostArgs&) -> HostValue { throw std::runtime_error("x"); });
    sprout::test::LogCapture log;
    EXPECT_EQ(HostBridge::callStaticIntMethod(kClass, "boom", "()I"), 0);
    // The exception is swallowed for the caller but leaves a log entry that names the method.
    EXPECT_TRUE(log.contains("boom"));
}

TEST_F(HostBridgeTest, RegistrationFromManyThreadsWhileCalling) {
    std::atomic<bool> stop{false};
    // The result is ignored because it may rightly be 5 or 0, depending on whether m0 is
    // registered at that moment. What is tested is that calls and changes can overlap.
    std::thread caller([&] {
        while (!stop) HostBridge::callStaticIntMethod(kClass, "m0", "()I");
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                std::string name = "m";
                // As 200 is a multiple of 50, all four threads walk through the same names m0 to
                // m49, four times each, and so collide on the same entries.
                name += std::to_string((t * 200 + i) % 50);
                bridge.registerMethod(kClass, name, "()I", [](const HostArgs&) { return HostValue{int32_t{5}}; });
                // Every third step removes the name again. For m0 this happens at i = 0 and i =
                // 150 but not at 50 and 100, so the polled method keeps coming and going.
                if (i % 3 == 0) bridge.unregisterMethod(kClass, name, "()I");
            }
        });
    }
    for (auto& th : threads) th.join();
    // The flag is set only after the writers are done, so the caller keeps calling through all
    // their changes.
    stop = true;
    caller.join();
    // Whether m0 is registered at this point depends on how the threads interleaved, so it is set
    // once more before the check that the registry still works.
    bridge.registerMethod(kClass, "m0", "()I", [](const HostArgs&) { return HostValue{int32_t{5}}; });
    EXPECT_EQ(HostBridge::callStaticIntMethod(kClass, "m0", "()I"), 5);
}

}  // namespace
