// A start with a clock that cannot be trusted (turned back behind the time the game last verified): the player is
// told once, and no full-screen ad comes at that start to cover the warning; a start with a sound clock shows its
// ad as before. Two games in process on one data folder: the first verifies the clock and saves, the second starts
// two days earlier.
#include "LaunchedGame.h"

#include "HostMethods.h"
#include "ad/IMobile.h"
#include "util/GameUtil.h"

#include "SproutSettings.h"

#include "engine/HostBridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Start : playtest::LaunchedGame {
    Start(double clock, std::string database) : m_clock(clock), m_database(std::move(database)) {}
    double launchClock() const override { return m_clock; }
    void TestBody() override {}
    // The save of an earlier game, if any, is this game's.
    void beforeLaunch() override {
        if (!m_database.empty())
            std::filesystem::copy_file(m_database, dir.file("sprout.db"),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    void afterLaunch() override {
        auto& bridge = engine::HostBridge::getInstance();
        bridge.registerMethod(SPROUT_HOST_CLASS, "showMsg", "(Ljava/lang/String;)V", [this](const engine::HostArgs& a) {
            messages.push_back(engine::HostBridge::asString(a.at(0)));
            return engine::HostValue{};
        });
        HostMethods::imobileShow.registerBody([this](const std::string&) { ++ads; });
    }
    double m_clock;
    std::string m_database;
    std::vector<std::string> messages;
    int ads = 0;
};

}  // namespace

TEST(ClockWarningPlay, AStartThatWarnsOfTheClockBringsNoFullScreenAdOverTheWarning) {
    const double now = 1700000000.0;
    sprout::test::TempDir keep;
    const std::string saved = keep.file("sprout.db");
    {
        Start first(now, "");
        first.SetUp();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_TRUE(first.messages.empty());
        EXPECT_EQ(first.ads, 1) << "a sound clock: the start's full-screen ad";
        first.app.enterBackground();
        std::filesystem::copy_file(first.dir.file("sprout.db"), saved);
        first.TearDown();
    }
    Start second(now - 2 * 86400, saved);
    second.SetUp();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(second.messages, std::vector<std::string>{VDUtil::GameUtil::getCheatMessage()});
    EXPECT_EQ(second.ads, 0) << "no ad on top of the warning";
    second.TearDown();
}
