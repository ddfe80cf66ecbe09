#include "rules/Field.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "rules/Catalogue.h"
#include "util/NumberUtil.h"
#include "util/TimeUtil.h"

#include "engine/Assert.h"
#include "engine/Log.h"

namespace {

// Keys asked on every frame, made once: the tutorial step after which moisture runs down, and the device condition
// whose thresholds recognise a shake.
const std::string kSprayTutorialEnd = "spray4";
const std::string kShakeCondition = "deviceShaked";

// Shake recognition with the thresholds of the "deviceShaked" device condition; nothing without one.
void checkShake(const Rules::Context& context, float seconds) {
    const auto& conditions = context.master.deviceConditions;
    const auto it = conditions.find(kShakeCondition);
    if (it == conditions.end()) return;
    context.env.watchShake(seconds, it->second.parameter1, it->second.parameter2, it->second.parameter3);
}

}  // namespace

Field::Field(const Rules::Context& context) : Field(context, ViewFactory()) {}

Field::Field(const Rules::Context& context, const ViewFactory& views)
    : m_context(context), m_moist(m_context), m_spray(m_context), m_fever(m_context) {
    const Rules::MasterTables& master = m_context.master;
    m_sprayRecoveryInterval = master.parameter("sprayRecoveryInterval") / 1000.0f;
    m_moistPauseAfterSpray = master.parameter("decreaseMoistIntervalAfterSpray");
    const int holes = std::clamp(master.parameterInt("maxFarmCount"), 0, Rules::kFieldHoleCount);
    auto& records = m_context.user.fields;
    for (int hole = 1; hole <= holes; ++hole) {
        Sprout::Observer* view = views ? views(hole) : nullptr;
        if (views && !view) {
            engine::Log::error("field: hole %d could not be made; the field has %d holes", hole, hole - 1);
            break;
        }
        // Fresh: a seed with a new water need.
        auto sprout = std::make_unique<Sprout>(m_context);
        if (view) {
            view->observe(*sprout);
            sprout->setObserver(view);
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
    m_context.sink.videoDayCheck();
    m_context.sink.medalEvent(Rules::kCheckResearch, 0.0f, 0.0f);
    // A pull's fever whose delay the last field did not live to see (a kill, another scene) is asked for now.
    m_fever.claimHeldRequest();
}

void Field::catchUpAbsence() {
    auto& records = m_context.user.fields;
    for (size_t i = 0; i < m_sprouts.size(); ++i) {
        if (records.count(static_cast<int>(i) + 1) != 0) m_sprouts[i]->applyAbsence();
    }
    m_moist.applyBackgroundDecrease();
    m_context.sink.videoDayCheck();
    m_spray.applyBackgroundRecovery();
}

// Runs at once what still waits, such as the fever request of a recent pull, the sprouts' own
// calls first.
void Field::flushDelayed() {
    for (auto& sprout : m_sprouts) sprout->flushDelayedCalls();
    m_delayedSteps.flush();
}

void Field::copyToRecord(int holeIndex) {
    const auto& records = m_context.user.fields;
    copyToRecord(holeIndex, records.find(holeIndex + 1));
}

void Field::copyToRecord(int holeIndex, Table<UserRecords::UserFieldStatus>::const_iterator place) {
    auto& records = m_context.user.fields;
    const UserRecords::UserFieldStatus* saved = place == records.end() ? nullptr : &place->second;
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
    UserRecords::UserFieldStatus& record = saved ? records.edit(place) : records.edit(id);
    record.sproutId = sproutId;
    record.dateConditionId = dateConditionId;
    record.water = water;
    record.growth = growth;
}

void Field::growHoles(int level, float seconds, bool fever) {
    // The holes go from the last to the first and their records (by hole id, 1 up) with them, one step back each
    // instead of a search per hole on every frame; a missing record is made by copyToRecord. Nothing here removes
    // a record, and a record made does not move the others, so the place kept stays valid.
    const auto& records = m_context.user.fields;
    auto place = records.end();
    const float water = fever ? 0.0f : Sprout::levelWater(m_context.master, level);
    for (int i = getHoleCount() - 1; i >= 0; --i) {
        Sprout& sprout = *m_sprouts[static_cast<size_t>(i)];
        const bool matured = fever ? sprout.growSprout(level, seconds, true) : sprout.growSproutWith(water, seconds);
        const int id = i + 1;
        bool saved = true;
        if (place != records.begin() && std::prev(place)->first == id) {
            --place;
        } else if ((place = records.find(id)) == records.end()) {
            saved = false;
        }
        // The field medals read the hole records, so the hole that just matured is written first; otherwise the
        // last hole to mature would never be seen grown and "every hole grown" could not be earned.
        copyToRecord(i, place);
        if (!saved) place = records.find(id);
        if (matured) m_context.sink.medalEvent(Rules::kCheckGrown, 0.0f, 0.0f);
    }
}

void Field::update(float seconds) {
    m_delayedSteps.advance(seconds);
    for (auto& sprout : m_sprouts) sprout->advanceDelayedCalls(seconds);
    m_context.sink.medalClock(seconds);

    if (m_fever.getState() == Fever::kFeverNone) {
        growHoles(m_moist.getLevel(), seconds, false);
        m_postSprayClock += seconds;
        if (m_postSprayClock > m_moistPauseAfterSpray &&
            Rules::Catalogue::tutorialFinished(m_context.master, m_context.user, kSprayTutorialEnd)) {
            m_moist.decreaseMoist(seconds);
        }
        if (m_context.fever.requested && !m_tutorialPopupShown) m_fever.startFeverMode();
        checkShake(m_context, seconds);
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
            m_context.sink.medalEvent(Rules::kCheckFever, 0.0f, 0.0f);
        }
    }

    if (m_spray.getButtonPushed()) {
        m_spray.setButtonPushed(false);
        m_context.sink.medalEvent(Rules::kCheckSprayPushed, m_sprayPressClock, 0.0f);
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
    m_context.sink.medalEvent(Rules::kCheckSprayFired, m_sprayPressClock, 0.0f);
    m_moist.increaseMoist();
    m_postSprayClock = 0.0f;
    return fromStock;
}

int Field::grantVideoReward() {
    UserRecords::UserStatus& status = m_context.user.status;
    const int videos = std::max(0, status.availableVideoCount - 1);
    status.availableVideoCount = videos;
    m_spray.recoverSprayCountByVideo();
    m_context.sink.keepSoon("a video's reward");
    return videos;
}

bool Field::touchHole(int holeIndex) {
    if (holeIndex < 0 || holeIndex >= getHoleCount()) return false;
    Sprout& sprout = getSprout(holeIndex);
    if (!sprout.isTouchable()) return false;
    sprout.setState(Sprout::kStateHeld);
    m_context.sink.medalEvent(Rules::kCheckTouchHole, static_cast<float>(holeIndex), 0.0f);
    return true;
}

Field::PullResult Field::pull(int holeIndex) {
    PullResult result;
    if (holeIndex < 0 || holeIndex >= getHoleCount()) return result;
    Sprout& sprout = getSprout(holeIndex);
    if (!sprout.isHeld()) return result;
    const Rules::MasterTables& master = m_context.master;
    Rules::UserTables& user = m_context.user;
    UserRecords::UserStatus& status = user.status;

    m_pullsInThisTouch += 1;
    result.pulled = true;
    result.holeIndex = holeIndex;
    result.pullsInThisTouch = m_pullsInThisTouch;
    result.feverTriggered = m_fever.canStartFever();
    if (result.feverTriggered) {
        m_fever.holdRequest();
        m_delayedSteps.add(master.parameter("delayStartFever"), [this] {
            m_fever.requestDueFever();
            if (m_feverRequestListener && m_context.fever.requested) m_feverRequestListener();
        });
    }

    const int sproutId = sprout.getSproutId();
    const int dateConditionId = sprout.getDateConditionId();
    result.sproutId = sproutId;
    result.dateConditionId = dateConditionId;
    // The model is pulled here, scene or not; the scene only shows what happened.
    sprout.pull();
    SPROUT_ASSERT(sprout.getState() == Sprout::kStateIdle && sprout.getGrowth() == Sprout::kGrowthSeed &&
                      sprout.getSproutId() == sproutId && sprout.getWater() == 0.0f,
                  "a pulled sprout is an idle seed of the pulled kind");
    user.fields.edit(holeIndex + 1).maxWater = sprout.getMaxWater();
    copyToRecord(holeIndex);

    const int group = Rules::Catalogue::popupGroupOf(master, dateConditionId);
    const auto pulled = user.sprouts.find(sproutId);
    const bool firstOfKind = pulled != user.sprouts.end() && pulled->second.count == 1;
    bool firstOfGroup = false;
    if (group > 0) {
        const auto it = user.dateConditionSproutGroups.find(group);
        firstOfGroup = it != user.dateConditionSproutGroups.end() && it->second.count == 1;
    }
    result.newKind = firstOfKind || firstOfGroup;
    // A first find is kept by the end of the frame, with the rest of the pull.
    if (result.newKind) m_context.sink.keepSoon("a first find");
    if (result.newKind || sproutId == master.parameterInt("reviewBonusBeanSproutId")) {
        result.announced = true;
        m_delayedSteps.add(0.5f, [this, sproutId, dateConditionId] {
            m_pendingNewSprouts.push_back({sproutId, dateConditionId});
        });
    }

    switch (VDUtil::TimeUtil::getLastDateType(status.lastSproutPickTime, m_context.env.now())) {
        case 0: status.pickCountOnTheDay += 1; break;
        case 1:
            status.continuousHarvestDates += 1;
            status.pickCountOnTheDay = 1;
            break;
        default:
            status.continuousHarvestDates = 1;
            status.pickCountOnTheDay = 1;
            break;
    }
    status.lastSproutPickTime = m_context.env.now();

    result.price = Rules::Catalogue::price(master, user, sproutId);
    status.yen = VDUtil::NumberUtil::addYen(status.yen, result.price);
    status.totalYen = VDUtil::NumberUtil::addYen(status.totalYen, result.price);

    result.rankingSproutId = sproutId;
    m_context.sink.pulled(result);
    return result;
}

// Lets one hole go without pulling it. After a pull the sprout is idle already, so this returns
// false, and the pull count of the touch is kept.
bool Field::releaseHole(int holeIndex) {
    if (holeIndex < 0 || holeIndex >= getHoleCount()) return false;
    Sprout& sprout = getSprout(holeIndex);
    if (!sprout.isHeld()) return false;
    sprout.setState(Sprout::kStateIdle);
    return true;
}

// Ends the whole touch: the next pull counts from 1 again, and sprouts still held go back to idle
// unpulled.
void Field::releaseTouches() {
    m_pullsInThisTouch = 0;
    for (auto& sprout : m_sprouts) {
        if (sprout->isHeld()) sprout->setState(Sprout::kStateIdle);
    }
}
