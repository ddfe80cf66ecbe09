#include "Manager/GameRules.h"

#include <optional>

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "Manager/SensorManager.h"
#include "native/SensorNativeBridge.h"
#include "util/ProbabilityUtil.h"
#include "util/TimeUtil.h"

// The rules name the medal events with their own enumeration; MedalManager's has the same values.
static_assert(static_cast<int>(Rules::kCheckTouchHole) == MedalManager::kCheckTouchHole &&
              static_cast<int>(Rules::kCheckPick) == MedalManager::kCheckPick &&
              static_cast<int>(Rules::kCheckHold) == MedalManager::kCheckHold &&
              static_cast<int>(Rules::kCheckGrown) == MedalManager::kCheckGrown &&
              static_cast<int>(Rules::kCheckSprayFired) == MedalManager::kCheckSprayFired &&
              static_cast<int>(Rules::kCheckSprayPushed) == MedalManager::kCheckSprayPushed &&
              static_cast<int>(Rules::kCheckResearch) == MedalManager::kCheckResearch &&
              static_cast<int>(Rules::kCheckLaboGrade) == MedalManager::kCheckLaboGrade &&
              static_cast<int>(Rules::kCheckFever) == MedalManager::kCheckFever &&
              static_cast<int>(Rules::kCheckShare) == MedalManager::kCheckShare &&
              static_cast<int>(Rules::kCheckTutorialEnd) == MedalManager::kCheckTutorialEnd);

namespace {

// The table views of the context, over the members of one GameManager.
struct Tables {
    Rules::MasterTables master;
    Rules::UserTables user;
};

Tables tablesOf(GameManager* gm) {
    return Tables{
        Rules::MasterTables{gm->getParameterMap(), gm->getBaseMap(), gm->getDateConditionMap(),
                            gm->getDeviceConditionMap(), gm->getExistingSproutConditionMap(),
                            gm->getFeverConditionMap(), gm->getHumidityMap(), gm->getLaboratoryMap(), gm->getPriceMap(),
                            gm->getRelativeFrequencyMap(), gm->getSkinnySproutMap(), gm->getTimeConditionMap(),
                            gm->getTutorialMap(), gm->getUnlockConditionMap(), gm->getMasterRevisionRef()},
        Rules::UserTables{gm->getStatus(), gm->getUserFieldStatusMap(), gm->getUserSproutMap(),
                          gm->getUserDateConditionSproutMap(), gm->getUserDateConditionSproutGroupMap()},
    };
}

}  // namespace

Rules::Context GameRules::context() {
    // The views are rebuilt when the game state was started afresh (a test's reset).
    static GameManager* owner = nullptr;
    static std::optional<Tables> tables;
    GameManager* gm = GameManager::getInstance();
    if (!tables || owner != gm) {
        tables.emplace(tablesOf(gm));
        owner = gm;
    }
    GameRules& rules = instance();
    return Rules::Context{tables->master, tables->user, SceneFlags::getInstance()->getFeverFlags(), rules, rules};
}

GameRules& GameRules::instance() {
    static GameRules rules;
    return rules;
}

long GameRules::now() { return VDUtil::TimeUtil::getNow(); }

bool GameRules::clockTrusted() { return VDUtil::TimeUtil::isConsistedWithTheTime(); }

uint32_t GameRules::random() { return VDUtil::ProbabilityUtil::getRandom(); }

bool GameRules::chance(int percent) { return VDUtil::ProbabilityUtil::canSatisfyProbability(percent); }

const std::string& GameRules::appVersion() { return GameManager::getInstance()->appVersion(); }

bool GameRules::deviceReversed(float threshold) { return NativeExt::SensorNativeBridge::isDeviceReversed(threshold); }

std::optional<float> GameRules::batteryLevel() { return NativeExt::SensorNativeBridge::getBatteryLevel(); }

bool GameRules::networkNotReachable() { return NativeExt::SensorNativeBridge::isNetworkNotReachable(); }

std::optional<float> GameRules::brightnessLevel() { return NativeExt::SensorNativeBridge::getBrightnessLevel(); }

bool GameRules::soundVolumeMax() { return NativeExt::SensorNativeBridge::isSoundVolumeMax(); }

void GameRules::watchShake(float seconds, float samplesNeeded, float windowSeconds, float sampleThreshold) {
    SensorManager::ShakeRule rule;
    rule.samplesNeeded = samplesNeeded;
    rule.windowSeconds = windowSeconds;
    rule.sampleThreshold = sampleThreshold;
    SensorManager::getInstance()->checkDeviceShaked(seconds, rule);
}

bool GameRules::shaken() { return SensorManager::getInstance()->getIsDeviceShaked(); }

void GameRules::takeShake() { SensorManager::getInstance()->setIsDeviceShaked(false); }

void GameRules::medalEvent(Rules::MedalCheck check, float value1, float value2) {
    MedalManager::getInstance()->updateMedalResult(static_cast<MedalManager::kMedalCheckType>(check), value1, value2,
                                                   0.0f);
}

void GameRules::medalClock(float seconds) { MedalManager::getInstance()->addRetakeTimer(seconds); }

void GameRules::pulled(const Rules::Pull& pull) {
    MedalManager::getInstance()->updateMedalResult(MedalManager::kCheckPick, static_cast<float>(pull.pullsInThisTouch),
                                                   static_cast<float>(pull.holeIndex), 0.0f);
    if (pull.rankingSproutId >= 0) RankingManager::getInstance()->addRankingPickCount(pull.rankingSproutId);
}

void GameRules::keepSoon(const char* what) { GameManager::getInstance()->saveSoon(what); }

void GameRules::videoDayCheck() { GameManager::getInstance()->recoverVideoCountIfPossible(); }
