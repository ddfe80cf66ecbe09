// With a fixed seed and clock the same play gives the same field, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "RulesFixture.h"
#include "Manager/GameRules.h"
#include "rules/Field.h"

using namespace rulestest;

namespace {

class DeterminismTest : public RulesTest {
public:
    // A scripted session: an absence, frames, sprays and pulls of whatever has matured; then every byte of the
    // state the session touched.
    std::string play(uint64_t seed) {
        SetUp();
        for (int id = 2; id <= 6; ++id) addKind(id, 5 * id);
        gm->getParameterMap()["randomFeverProbability"] = 30;
        gm->getParameterMap()["minGrowthWater"] = 20;
        gm->getParameterMap()["maxGrowthWater"] = 60;
        gm->getSkinnySproutMap()[1] = {1, 600, 50};
        gm->setLastUpdateTime(now - 4000);
        for (int hole = 1; hole <= 17; ++hole) gm->getUserFieldStatusMap().edit(hole) = {hole, 1, -1, 0.0f, 30.0f, 0};
        engine::Random::seed(seed);
        Field field(GameRules::context());
        for (int frame = 0; frame < 30 * 120; ++frame) {
            if (frame % 45 == 0) field.fireSpray();
            for (int hole = 0; hole < field.getHoleCount(); ++hole) {
                if (field.touchHole(hole)) field.pull(hole);
            }
            field.releaseTouches();
            field.update(1.0f / 30.0f);
            engine::WallClock::advance(1.0 / 30.0);
        }
        std::ostringstream out;
        for (const auto& [id, hole] : gm->getUserFieldStatusMap()) {
            char water[sizeof(float) * 2];
            std::memcpy(water, &hole.water, sizeof(float));
            std::memcpy(water + sizeof(float), &hole.maxWater, sizeof(float));
            out << id << ':' << hole.sproutId << ':' << hole.dateConditionId << ':' << hole.growth << ':';
            out.write(water, sizeof water);
        }
        for (const auto& [id, sprout] : gm->getUserSproutMap()) out << '|' << id << ':' << sprout.count;
        const float percent = gm->getMoistPercent();
        out << '|' << gm->getMoistLevel() << ':';
        out.write(reinterpret_cast<const char*>(&percent), sizeof percent);
        out << ':' << gm->getSprayCount() << ':' << gm->getYen() << ':' << gm->getFeverCount();
        return out.str();
    }
};

TEST_F(DeterminismTest, SameSeedAndClockSameField) {
    const std::string first = play(42);
    const std::string second = play(42);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, play(43));
    // Reads the state left by the seed 43 run, and guards against comparing fields that earned
    // nothing.
    EXPECT_GT(gm->getYen(), 0u);
}

}  // namespace
