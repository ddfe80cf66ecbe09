/*
 * Feeds SensorManager one faked host sample per frame and checks when it reports a shake. The
 * fixture registers a host method that records the threshold it is given and answers with
 * `sample`; frame() sets the sample and then calls the manager, which asks the host during that
 * call. The manager, bridge and device conditions are singletons shared by the tests, so SetUp
 * resets the manager and TearDown drops the host method, whose lambda holds the fixture's `this`.
 */
#include "Manager/GameManager.h"
#include "Manager/SensorManager.h"

#include "SproutSettings.h"

#include "engine/HostBridge.h"

#include <gtest/gtest.h>

namespace {

// Shake samples as the host would report them, one per frame.
struct ShakeFixture : ::testing::Test {
    bool sample = false;
    float lastThreshold = 0.0f;
    void SetUp() override {
        SensorManager::getInstance()->reset();
        engine::HostBridge::getInstance().registerMethod(
            SPROUT_HOST_CLASS, "isDeviceShaked", "(F)Z", [this](const engine::HostArgs& a) {
                lastThreshold = static_cast<float>(engine::HostBridge::asDouble(a.at(0)));
                return engine::HostValue(sample);
            });
    }
    void TearDown() override { engine::HostBridge::getInstance().unregisterAll(); }
    bool frame(bool shaken, float dt = 0.1f) {
        sample = shaken;
        return SensorManager::getInstance()->checkDeviceShaked(dt, rule);
    }
    SensorManager::ShakeRule rule{3.0f, 1.0f, 1.5f};
};

}  // namespace

TEST_F(ShakeFixture, ThreeSamplesWithinTheWindowMakeOneShake) {
    EXPECT_FALSE(frame(true));
    EXPECT_FLOAT_EQ(lastThreshold, 1.5f);
    EXPECT_FALSE(frame(false));
    EXPECT_FALSE(frame(true));
    EXPECT_TRUE(frame(true));
    EXPECT_TRUE(SensorManager::getInstance()->getIsDeviceShaked());
    // The shake uses up its samples: the count is back at 0, so the next shake starts from
    // nothing.
    EXPECT_EQ(SensorManager::getInstance()->getShakeCount(), 0);
}

TEST_F(ShakeFixture, TwoSamplesAPauseAndOneMoreDoNot) {
    EXPECT_FALSE(frame(true));
    EXPECT_FALSE(frame(true));
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(frame(false));  // 1.2 s: the window closes
    EXPECT_FALSE(frame(true));
    EXPECT_FALSE(SensorManager::getInstance()->getIsDeviceShaked());
    // The count is 1, not 3: the two early samples lapsed with the window and the late one opened
    // a new one.
    EXPECT_EQ(SensorManager::getInstance()->getShakeCount(), 1);
}

TEST_F(ShakeFixture, RuleComesFromTheDeviceCondition) {
    auto& conditions = GameManager::getInstance()->getDeviceConditionMap();
    conditions.erase("deviceShaked");
    sample = true;
    // Without a record a shaken sample neither reports nor counts: the two-sample rule below still
    // needs two more calls.
    EXPECT_FALSE(SensorManager::getInstance()->checkDeviceShaked(0.1f));
    MasterRecords::DeviceCondition record;
    record.deviceConditionId = "deviceShaked";
    record.parameter1 = 2;
    record.parameter2 = 0.5f;
    record.parameter3 = 12.0f;
    conditions["deviceShaked"] = record;
    EXPECT_FALSE(SensorManager::getInstance()->checkDeviceShaked(0.1f));
    EXPECT_FLOAT_EQ(lastThreshold, 12.0f);
    EXPECT_TRUE(SensorManager::getInstance()->checkDeviceShaked(0.1f));
    conditions.erase("deviceShaked");
}

TEST_F(ShakeFixture, NoHostMethodMeansNoShake) {
    engine::HostBridge::getInstance().unregisterAll();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(frame(true));
    EXPECT_FALSE(SensorManager::getInstance()->getIsDeviceShaked());
}
