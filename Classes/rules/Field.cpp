#include "rules/Field.h"

#include <algorithm>
#include <iterator>

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "Manager/SensorManager.h"
#include "util/MasterValues.h"
#include "util/SproutUtil.h"
#include "util/TimeUtil.h"
#include "util/TutorialUtil.h"

#include "engine/Assert.h"
#include "engine/Log.h"
#include "util/NumberUtil.h"

using VDUtil::MasterValues;
using VDUtil::TimeUtil;

namespace {

void medalCheck(MedalManager::kMedalCheckType type, float value1 = 0.0f, float value2 = 0.0f) {
    MedalManager::getInstance()->updateMedalResult(type, value1, value2, 0.0f);
}

// Shake recognition with the thresholds of the "deviceShaked" device condition; nothing without one.
void checkShake(float seconds) {
    auto& conditions = GameManager::getInstance()->getDeviceConditionMap();
    const auto it = conditions.find("deviceShaked");
    if (it == conditions.end()) return;
    SensorManager::ShakeRule rule;
    rule.samplesNeeded = it->second.parameter1;
    rule.windowSeconds = it->second.parameter2;
    rule.sampleThreshold = it->second.parameter3;
    SensorManager::getInstance()->checkDeviceShaked(seconds, rule);
}

}  // namespace

Field::Field() : Field([](int) { return SproutHandle(new Sprout(), [](Sprout* sprout) { delete sprout; }); }) {}

Field::Field(const SproutFactory& factory) {
    GameManager* gm = GameManager::getInstance();
    m_sprayRecoveryInterval = MasterValues::parameter("sprayRecoveryInterval") / 1000.0f;
    m_moistPauseAfterSpray = MasterValues::parameter("decreaseMoistIntervalAfterSpray");
    const int holes = std::clamp(MasterValues::parameterInt("maxFarmCount"), 0, GameManager::kFieldHoleCount);
    auto& records = gm->getUserFieldStatusMap();
    for (int hole = 1; hole <= holes; ++hole) {
        SproutHandle sprout = factory(hole);
        if (!sprout) {
            engine::Log::error("field: hole %d could not be made; the field has %d holes", hole, hole - 1);
            break;
        }
        const auto it = records.find(hole);
        if (it != records.end()) {
            sprout->setSproutId(it->second.sproutId);
            sprout->setDateConditionId(it->second.dateConditionId);
            sprout->setWater(it->second.water);
            sprout->setGrowth(it->second.growth);
            sprout->setMaxWater(it->second.maxWater);
            sprout->applyAbsence();
        } else {
            UserRecords::UserFieldStatus& record = records.edit(hole);
            record.sproutId = sprout->getSproutId();
            record.dateConditionId = sprout->getDateConditionId();
            record.water = sprout->getWater();
            record.maxWater = sprout->getMaxWater();
            record.growth = sprout->getGrowth();
        }
        m_sprouts.push_back(std::move(sprout));
    }
    // Holes were caught up at the moisture the player left; now the moisture itself, then the sprays.
    m_moist.applyBackgroundDecrease();
    m_spray.applyBackgroundRecovery();
    gm->recoverVideoCountIfPossible();
    medalCheck(MedalManager::kCheckResearch);
    // A pull's fever whose delay the last field did not live to see (a kill, another scene) is asked for now.
    m_fever.claimHeldRequest();
}

void Field::catchUpAbsence() {
    GameManager* gm = GameManager::getInstance();
    auto& records = gm->getUserFieldStatusMap();
    for (size_t i = 0; i < m_sprouts.size(); ++i) {
        if (records.count(static_cast<int>(i) + 1) != 0) m_sprouts[i]->applyAbsence();
    }
    m_moist.applyBackgroundDecrease();
    gm->recoverVideoCountIfPossible();
    m_spray.applyBackgroundRecovery();
}

void Field::flushDelayed() {
    for (auto& sprout : m_sprouts) sprout->flushDelayedCalls();
    m_delayedSteps.flush();
}

void Field::copyToRecord(int holeIndex) {
    auto& records = GameManager::getInstance()->getUserFieldStatusMap();
    const auto found = records.find(holeIndex + 1);
    copyToRecord(holeIndex, found == records.end() ? nullptr : &found->second);
}

void Field::copyToRecord(int holeIndex, const UserRecords::UserFieldStatus* saved) {
    const int id = holeIndex + 1;
    const Sprout& sprout = *m_sprouts[static_cast<size_t>(holeIndex)];
    // Every hole comes here on every frame: the sprout is read once.
    const int sproutId = sprout.getSproutId();
    const int dateConditionId = sprout.getDateConditionId();
    const float water = sprout.getWater();
    const int growth = sprout.getGrowth();
    // A hole that did not change since this field wrote it (a ripe sprout waiting for the finger) leaves its record
    // as it is; each hole is written once by each field, since a record it never wrote may hold values not in the
    // file yet (a first game's holes).
    const auto index = static_cast<size_t>(holeIndex);
    if (m_recordWritten.size() < m_sprouts.size()) m_recordWritten.resize(m_sprouts.size(), false);
    if (m_recordWritten[index] && saved && saved->sproutId == sproutId && saved->dateConditionId == dateConditionId &&
        saved->water == water && saved->growth == growth)
        return;
    m_recordWritten[index] = true;
    UserRecords::UserFieldStatus& record = GameManager::getInstance()->getUserFieldStatusMap().edit(id);
    record.sproutId = sproutId;
    record.dateConditionId = dateConditionId;
    record.water = water;
    record.growth = growth;
}

void Field::growHoles(int level, float seconds, bool fever) {
    // The holes go from the last to the first and their records (by hole id, 1 up) with them, one step back each
    // instead of a search per hole on every frame; a missing record is made by copyToRecord. Nothing here removes
    // a record, and a record made does not move the others, so the place kept stays valid.
    auto& records = GameManager::getInstance()->getUserFieldStatusMap();
    auto place = records.end();
    const float water = fever ? 0.0f : Sprout::levelWater(level);
    for (int i = getHoleCount() - 1; i >= 0; --i) {
        Sprout& sprout = *m_sprouts[static_cast<size_t>(i)];
        const bool matured = fever ? sprout.growSprout(level, seconds, true) : sprout.growSproutWith(water, seconds);
        const int id = i + 1;
        const UserRecords::UserFieldStatus* saved = nullptr;
        if (place != records.begin() && std::prev(place)->first == id) {
            --place;
            saved = &place->second;
        } else if ((place = records.find(id)) != records.end()) {
            saved = &place->second;
        }
        // The field medals read the hole records, so the hole that just matured is written first; otherwise the
        // last hole to mature would never be seen grown and "every hole grown" could not be earned.
        copyToRecord(i, saved);
        if (!saved) place = records.find(id);
        if (matured) medalCheck(MedalManager::kCheckGrown);
    }
}

void Field::update(float seconds) {
    SceneFlags* sceneFlags = SceneFlags::getInstance();
    m_delayedSteps.advance(seconds);
    for (auto& sprout : m_sprouts) sprout->advanceDelayedCalls(seconds);
    MedalManager::getInstance()->addRetakeTimer(seconds);

    if (m_fever.getState() == Fever::kFeverNone) {
        growHoles(m_moist.getLevel(), seconds, false);
        m_postSprayClock += seconds;
        if (m_postSprayClock > m_moistPauseAfterSpray && VDUtil::TutorialUtil::isFinishedTutorial("spray4")) {
            m_moist.decreaseMoist(seconds);
        }
        if (sceneFlags->getFeverRequested() && !m_tutorialPopupShown) m_fever.startFeverMode();
        checkShake(seconds);
    }

    if (m_fever.getState() == Fever::kFeverRunning) {
        if (m_fever.getRemaining() > 0.0f) {
            // Fever growth is written to the records too, so a save during a fever keeps it.
            growHoles(5, seconds, true);
            m_fever.consume(seconds);
        } else {
            m_fever.endFeverMode();
            m_feverEndingClock = 0.0f;
        }
    } else if (m_fever.getState() == Fever::kFeverEnding) {
        m_feverEndingClock += seconds;
        if (m_feverEndingClock >= Fever::kClosingSeconds) {
            m_fever.finishEnding();
            medalCheck(MedalManager::kCheckFever);
        }
    }

    if (m_spray.getButtonPushed()) {
        m_spray.setButtonPushed(false);
        medalCheck(MedalManager::kCheckSprayPushed, m_sprayPressClock);
        m_sprayPressClock = 0.0f;
    } else {
        m_sprayPressClock += seconds;
    }

    if (m_sprayRecoveryClock > m_sprayRecoveryInterval) {
        m_sprayRecoveryClock = 0.0f;
        m_spray.increaseCount();
    } else {
        m_sprayRecoveryClock += seconds;
    }
}

bool Field::fireSpray() {
    // A press always sprays: with an empty stock nothing is taken or counted, but the medal check runs and the
    // moisture still rises (the button is off at 0 sprays, so only a press that slips through gets here).
    const bool fromStock = m_spray.decreaseCount();
    medalCheck(MedalManager::kCheckSprayFired, m_sprayPressClock);
    m_moist.increaseMoist();
    m_postSprayClock = 0.0f;
    return fromStock;
}

int Field::grantVideoReward() {
    GameManager* gm = GameManager::getInstance();
    const int videos = std::max(0, gm->getAvailableVideoCount() - 1);
    gm->setAvailableVideoCount(videos);
    m_spray.recoverSprayCountByVideo();
    gm->saveSoon("a video's reward");
    return videos;
}

bool Field::touchHole(int holeIndex) {
    if (holeIndex < 0 || holeIndex >= getHoleCount()) return false;
    Sprout& sprout = getSprout(holeIndex);
    if (!sprout.isTouchable()) return false;
    sprout.setState(Sprout::kStateHeld);
    medalCheck(MedalManager::kCheckTouchHole, static_cast<float>(holeIndex));
    return true;
}

Field::PullResult Field::pull(int holeIndex) {
    PullResult result;
    if (holeIndex < 0 || holeIndex >= getHoleCount()) return result;
    Sprout& sprout = getSprout(holeIndex);
    if (!sprout.isHeld()) return result;
    GameManager* gm = GameManager::getInstance();

    m_pullsInThisTouch += 1;
    result.pulled = true;
    result.feverTriggered = m_fever.canStartFever();
    if (result.feverTriggered) {
        m_fever.holdRequest();
        m_delayedSteps.add(MasterValues::parameter("delayStartFever"), [this] {
            m_fever.requestDueFever();
            if (m_feverRequestListener && SceneFlags::getInstance()->getFeverRequested()) m_feverRequestListener();
        });
    }

    const int sproutId = sprout.getSproutId();
    const int dateConditionId = sprout.getDateConditionId();
    result.sproutId = sproutId;
    result.dateConditionId = dateConditionId;
    // The model is pulled here, scene or not; the presenter only shows what happened.
    sprout.pull();
    const float pulledMaxWater = sprout.getMaxWater();
    SPROUT_ASSERT(sprout.getState() == Sprout::kStateIdle && sprout.getGrowth() == Sprout::kGrowthSeed &&
                      sprout.getSproutId() == sproutId && sprout.getWater() == 0.0f,
                  "a pulled sprout is an idle seed of the pulled kind");
    if (m_pullPresenter) m_pullPresenter(holeIndex, result.feverTriggered);
    SPROUT_ASSERT(sprout.getState() == Sprout::kStateIdle && sprout.getGrowth() == Sprout::kGrowthSeed &&
                      sprout.getSproutId() == sproutId && sprout.getWater() == 0.0f &&
                      sprout.getMaxWater() == pulledMaxWater,
                  "the pull presenter only shows the pull and never changes the model");
    gm->getUserFieldStatusMap().edit(holeIndex + 1).maxWater = sprout.getMaxWater();
    copyToRecord(holeIndex);

    const int group = VDUtil::SproutUtil::getDateConditionSproutPopupGroupId(dateConditionId);
    const auto& sprouts = gm->getUserSproutMap();
    const auto pulled = sprouts.find(sproutId);
    const bool firstOfKind = pulled != sprouts.end() && pulled->second.count == 1;
    bool firstOfGroup = false;
    if (group > 0) {
        const auto& groups = gm->getUserDateConditionSproutGroupMap();
        const auto it = groups.find(group);
        firstOfGroup = it != groups.end() && it->second.count == 1;
    }
    // A first find is kept by the end of the frame, with the rest of the pull.
    if (firstOfKind || firstOfGroup) gm->saveSoon("a first find");
    if (firstOfKind || firstOfGroup || sproutId == MasterValues::parameterInt("reviewBonusBeanSproutId")) {
        result.announced = true;
        m_delayedSteps.add(0.5f, [this, sproutId, dateConditionId] {
            m_pendingNewSprouts.push_back({sproutId, dateConditionId});
        });
    }

    switch (TimeUtil::getLastDateType(gm->getLastSproutPickTime())) {
        case 0: gm->setPickCountOnTheDay(gm->getPickCountOnTheDay() + 1); break;
        case 1:
            gm->setContinuousHarvestDates(gm->getContinuousHarvestDates() + 1);
            gm->setPickCountOnTheDay(1);
            break;
        default:
            gm->setContinuousHarvestDates(1);
            gm->setPickCountOnTheDay(1);
            break;
    }
    gm->setLastSproutPickTime(TimeUtil::getNow());

    medalCheck(MedalManager::kCheckPick, static_cast<float>(m_pullsInThisTouch), static_cast<float>(holeIndex));

    result.price = VDUtil::SproutUtil::getPrice(sproutId);
    gm->setYen(VDUtil::NumberUtil::addYen(gm->getYen(), result.price));
    gm->setTotalYen(VDUtil::NumberUtil::addYen(gm->getTotalYen(), result.price));

    RankingManager::getInstance()->addRankingPickCount(sproutId);
    return result;
}

bool Field::releaseHole(int holeIndex) {
    if (holeIndex < 0 || holeIndex >= getHoleCount()) return false;
    Sprout& sprout = getSprout(holeIndex);
    if (!sprout.isHeld()) return false;
    sprout.setState(Sprout::kStateIdle);
    return true;
}

void Field::releaseTouches() {
    m_pullsInThisTouch = 0;
    for (auto& sprout : m_sprouts) {
        if (sprout->isHeld()) sprout->setState(Sprout::kStateIdle);
    }
}
