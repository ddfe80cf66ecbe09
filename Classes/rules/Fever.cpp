#include "rules/Fever.h"

#include "Manager/GameManager.h"
#include "Manager/SceneFlags.h"
#include "util/MasterValues.h"
#include "util/ProbabilityUtil.h"
#include "util/SproutUtil.h"
#include "util/TimeUtil.h"
#include "util/TutorialUtil.h"

using VDUtil::MasterValues;
using VDUtil::TimeUtil;
using VDUtil::TutorialUtil;

Fever::Fever() {
    m_probability = MasterValues::parameterInt("randomFeverProbability");
    m_interval = MasterValues::parameterInt("randomFeverInterval");
    for (const auto& [id, condition] : GameManager::getInstance()->getFeverConditionMap()) {
        if (TimeUtil::isDuringTheTerm(condition.start, condition.end, false)) {
            m_probability = condition.probability;
            m_interval = condition.feverInterval;
            break;
        }
    }
}

float Fever::getDuration() const { return MasterValues::parameter("feverTime") / 1000.0f; }

bool Fever::canStartFever() const {
    GameManager* gm = GameManager::getInstance();
    if (m_requestPending || SceneFlags::getInstance()->getFeverRequested() || m_remaining > 0.0f) return false;
    if (VDUtil::ProbabilityUtil::canSatisfyProbability(m_probability) && TimeUtil::isConsistedWithTheTime() &&
        TutorialUtil::isFinishedTutorial("fever1") &&
        TimeUtil::getNow() >= gm->getLastRandomFeverHappenedAt() + static_cast<long>(m_interval)) {
        return true;
    }
    if (TutorialUtil::canStartTutorial("fever1")) {
        return MasterValues::parameterInt("startTutorialFeverCount") <= VDUtil::SproutUtil::getTotalPickCount();
    }
    return false;
}

void Fever::holdRequest() {
    m_requestPending = true;
    SceneFlags::getInstance()->setFeverHeld(true);
    GameManager::getInstance()->saveSoon("a fever");
}

void Fever::requestDueFever() {
    m_requestPending = false;
    SceneFlags::getInstance()->setFeverHeld(false);
    if (m_state != kFeverNone) return;
    requestFever();
}

void Fever::claimHeldRequest() {
    if (m_requestPending || !SceneFlags::getInstance()->getFeverHeld()) return;
    requestDueFever();
}

void Fever::requestFever() {
    SceneFlags* sceneFlags = SceneFlags::getInstance();
    if (sceneFlags->getFeverRequested()) return;
    GameManager* gm = GameManager::getInstance();
    sceneFlags->setFeverRequested(true);
    gm->setFeverCount(gm->getFeverCount() + 1);
    gm->saveSoon("a fever");
}

void Fever::reserveFever() {
    SceneFlags::getInstance()->setFeverReserved(true);
    GameManager::getInstance()->saveSoon("a fever");
}

bool Fever::releaseReservedFever() {
    SceneFlags* sceneFlags = SceneFlags::getInstance();
    if (!sceneFlags->getFeverReserved()) return false;
    sceneFlags->setFeverReserved(false);
    sceneFlags->setFeverRequested(true);
    return true;
}

void Fever::startFeverMode() {
    SceneFlags::getInstance()->setFeverRequested(false);
    m_state = kFeverRunning;
    m_remaining = getDuration();
    // The fever owed is being given: saved so that a start after a kill does not give it again.
    GameManager::getInstance()->saveSoon("the start of a fever");
}

void Fever::endFeverMode() {
    m_state = kFeverEnding;
    m_remaining = 0.0f;
    GameManager::getInstance()->setLastRandomFeverHappenedAt(TimeUtil::getNow());
}

void Fever::finishEnding() {
    if (m_state == kFeverEnding) m_state = kFeverNone;
}
