// GameRules: the field's rules handed the game's one state — the one place the rules meet the managers.
//
// Builds the rules' context (rules/RulesContext.h) over GameManager's tables and status row and SceneFlags' fever
// flags; reads the clock, the random source and the device's sensors for the rules; and acts on what they tell:
// a medal event goes to MedalManager, a pull's result to MedalManager and RankingManager, something to keep soon
// to GameManager's save. The field scene, the headless field, the simulator and the tests all hand the rules this
// context. Engine thread only.
#pragma once

#include "rules/RulesContext.h"

class GameRules final : public Rules::Environment, public Rules::Sink {
public:
    // The context over the game's state as it is now; valid until GameManager::resetForTesting.
    static Rules::Context context();
    static GameRules& instance();

    long now() override;
    bool clockTrusted() override;
    uint32_t random() override;
    bool chance(int percent) override;
    const std::string& appVersion() override;
    bool deviceReversed(float threshold) override;
    std::optional<float> batteryLevel() override;
    bool networkNotReachable() override;
    std::optional<float> brightnessLevel() override;
    bool soundVolumeMax() override;
    void watchShake(float seconds, float samplesNeeded, float windowSeconds, float sampleThreshold) override;
    bool shaken() override;
    void takeShake() override;

    void medalEvent(Rules::MedalCheck check, float value1, float value2) override;
    void medalClock(float seconds) override;
    void pulled(const Rules::Pull& pull) override;
    void keepSoon(const char* what) override;
    void videoDayCheck() override;

private:
    GameRules() = default;
};
