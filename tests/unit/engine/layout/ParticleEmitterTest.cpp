// Particle emitters: the format's checks, emission over fixed steps, stop/reset/emission switch, determinism.
#include "engine/ParticleEmitter.h"

#include "engine/Random.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ParticleConfig;
using engine::ParticleEmitter;

// Parses emitter settings from JSON and drives emitters directly through update, with no director
// or scene. A parse failure is recorded as a test failure and the test goes on with default
// settings, so an emitter can still be built. With the default step of 0.1 s, ten frames make one
// second, and the tests work out the expected number of particles from rate, life and elapsed
// time. The random generator is shared, so it must be seeded before the emitter whose particles
// are to be repeated.
ParticleConfig parseOrDie(const std::string& json) {
    std::string error;
    auto config = ParticleConfig::parse(json, "test.plist", &error);
    EXPECT_TRUE(config) << error;
    return config.value_or(ParticleConfig{});
}

void step(ParticleEmitter& emitter, int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) emitter.update(dt);
}

TEST(ParticleConfigTest, ReadsEveryKindOfField) {
    const auto config = parseOrDie(R"({
        "version": 1, "texture": "particle/star.png", "maxParticles": 50, "duration": 2.5, "rate": 20,
        "burst": 5, "life": 1.5, "lifeVariance": 0.5, "speed": 120, "speedVariance": 10, "angle": 45,
        "angleVariance": 15, "gravity": [0, -98], "positionVariance": [4, 2],
        "startColor": [255, 128, 0, 255], "endColor": [255, 255, 255, 0], "startSize": 12, "endSize": 2,
        "startSpin": 0, "endSpin": 360, "positionType": "relative", "blend": "additive"})");
    EXPECT_EQ(config.texture, "particle/star.png");
    EXPECT_EQ(config.maxParticles, 50u);
    EXPECT_FLOAT_EQ(config.duration, 2.5f);
    EXPECT_EQ(config.burst, 5u);
    EXPECT_FLOAT_EQ(config.gravity.y, -98.0f);
    // Colour channels are written as 0 to 255 and kept as 0 to 1, so 128 becomes about 0.502; the
    // tolerance covers float rounding.
    EXPECT_NEAR(config.startColor.g, 128 / 255.0f, 1e-6);
    EXPECT_EQ(config.positionType, ParticleConfig::kPositionType::kRelative);
    EXPECT_EQ(config.blend, ParticleConfig::kBlend::kAdditive);
}

TEST(ParticleConfigTest, RejectsFaultsNamingFileAndField) {
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"sped": 3})", "test.plist: unknown field \"sped\""},
        {R"({"rate": "fast"})", "test.plist: field \"rate\" must be a number"},
        {R"({"rate": -1})", "test.plist: field \"rate\" is out of range"},
        {R"({"startColor": [255, 0, 0]})", "test.plist: field \"startColor\" must be [r, g, b, a]"},
        {R"({"gravity": 3})", "test.plist: field \"gravity\" must be [x, y]"},
        {R"({"maxParticles": 2.5})", "test.plist: field \"maxParticles\" must be a whole number"},
        {R"({"blend": "screen"})", "test.plist: field \"blend\" must be"},
        {R"([1, 2])", "test.plist: not a JSON object"},
        {R"({"rate": )", "test.plist: not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(ParticleConfig::parse(c.json, "test.plist", &error));
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        // The "blend" case needs it, as its expected text stops at "must be".
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

TEST(ParticleEmitterTest, EmitsAtItsRateUpToTheCapAndForItsDuration) {
    // A life of 100 s outlasts the test, so no particle dies and the count shows emission alone.
    // Two seconds at 10 per second would give 20, but the cap holds it at 15.
    ParticleEmitter emitter(parseOrDie(R"({"rate": 10, "life": 100, "duration": 2, "maxParticles": 15})"));
    step(emitter, 10);  // 1 s at 10 per second
    EXPECT_EQ(emitter.getParticles().size(), 10u);
    EXPECT_TRUE(emitter.isActive());
    step(emitter, 10);
    EXPECT_EQ(emitter.getParticles().size(), 15u);  // capped
    EXPECT_FALSE(emitter.isActive());               // duration over
    EXPECT_FALSE(emitter.isFinished());             // the particles still live
}

TEST(ParticleEmitterTest, ParticlesDieAndMoveWithGravity) {
    ParticleEmitter emitter(parseOrDie(R"({"rate": 0, "burst": 3, "life": 0.5, "speed": 0, "gravity": [0, -10]})"));
    // With a rate of 0, all particles come from the burst, and the first update must release the
    // three together.
    step(emitter, 1);
    ASSERT_EQ(emitter.getParticles().size(), 3u);
    step(emitter, 2);
    // The speed is 0, so any movement downwards comes from gravity.
    EXPECT_LT(emitter.getParticles()[0].position.y, 0.0f);
    EXPECT_LT(emitter.getParticles()[0].velocity.y, 0.0f);
    // Six steps make 0.6 s, past the life of 0.5 s.
    step(emitter, 3);
    EXPECT_TRUE(emitter.getParticles().empty());
}

TEST(ParticleEmitterTest, StopResetAndEmissionSwitch) {
    ParticleEmitter emitter(parseOrDie(R"({"rate": 10, "life": 0.35})"));  // endless
    step(emitter, 5);
    EXPECT_TRUE(emitter.isActive());
    EXPECT_FALSE(emitter.getParticles().empty());

    emitter.setEmissionEnabled(false);
    // These 0.5 s are longer than the life of 0.35 s, so every particle emitted before the switch
    // has gone.
    step(emitter, 5);
    EXPECT_TRUE(emitter.getParticles().empty());  // nothing new; the old ones died
    // Switching emission off only pauses it: the emitter stays active and can be switched on
    // again, whereas stop ends the activity.
    EXPECT_TRUE(emitter.isActive());
    emitter.setEmissionEnabled(true);
    step(emitter, 2);
    EXPECT_FALSE(emitter.getParticles().empty());

    emitter.stop();
    EXPECT_FALSE(emitter.isActive());
    step(emitter, 5);
    // Finished needs both conditions, emission over and no particle left, so it is checked only
    // after the last ones have died.
    EXPECT_TRUE(emitter.isFinished());

    emitter.reset();
    EXPECT_TRUE(emitter.isActive());
    EXPECT_FLOAT_EQ(emitter.getElapsed(), 0.0f);
    step(emitter, 1);
    // One step of 0.1 s at 10 per second emits exactly one particle; a higher count would mean
    // something had survived the reset.
    EXPECT_EQ(emitter.getParticles().size(), 1u);
}

TEST(ParticleEmitterTest, SameSeedSameParticles) {
    const auto config = parseOrDie(R"({"rate": 30, "life": 2, "lifeVariance": 1, "speed": 50, "speedVariance": 40,
        "angleVariance": 180, "positionVariance": [10, 10], "startSizeVariance": 4})");
    auto run = [&](uint64_t seed) {
        // Seeding comes right before the emitter is built, because any other draw in between would
        // shift the sequence.
        engine::Random::seed(seed);
        ParticleEmitter emitter(config);
        // 20 steps of 1/30 s at 30 per second give about 20 particles to compare.
        step(emitter, 20, 1.0f / 30.0f);
        // The lambda returns by value, so the particles are copied out before the local emitter is
        // destroyed.
        return emitter.getParticles();
    };
    const auto first = run(42);
    const auto second = run(42);
    const auto other = run(43);
    ASSERT_EQ(first.size(), second.size());
    // Two empty lists would compare equal and prove nothing, and first[0] is read below.
    ASSERT_FALSE(first.empty());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].position, second[i].position);
        EXPECT_EQ(first[i].size, second[i].size);
    }
    EXPECT_NE(first[0].position, other[0].position);
}

}  // namespace
