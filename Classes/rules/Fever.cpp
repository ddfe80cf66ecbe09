#include "rules/Fever.h"

#include "rules/Catalogue.h"
#include "util/TimeUtil.h"

Fever::Fever(const Rules::Context& context) : m_context(context) {
    const Rules::MasterTables& master = m_context.master;
    m_probability = master.parameterInt("randomFeverProbability");
    m_interval = master.parameterInt("randomFeverInterval");
    for (const auto& [id, condition] : master.feverConditions) {
        if (VDUtil::TimeUtil::isDuringTheTermAt(condition.start, condition.end, m_context.env.now())) {
            m_probability = condition.probability;
            m_interval = condition.feverInterval;
            break;
        }
    }
}

float Fever::getDuration() const { return m_context.master.parameter("feverTime") / 1000.0f; }

bool Fever::canStartFever() const {
    using namespace Rules::Catalogue;
    const Rules::MasterTables& master = m_context.master;
    const Rules::UserTables& user = m_context.user;
    if (m_requestPending || m_context.fever.requested || m_remaining > 0.0f) return false;
    if (m_context.env.chance(m_probability) && m_context.env.clockTrusted() &&
        tutorialFinished(master, user, "fever1") &&
        m_context.env.now() >= user.status.lastRandomFeverHappenedAt + static_cast<long>(m_interval)) {
        return true;
    }
    if (tutorialDue(master, user, "fever1")) {
        return master.parameterInt("startTutorialFeverCount") <= totalPickCount(user);
    }
    return false;
}

void Fever::holdRequest() {
    m_requestPending = true;
    m_context.fever.held = true;
    m_context.sink.keepSoon("a fever");
}

void Fever::requestDueFever() {
    m_requestPending = false;
    m_context.fever.held = false;
    if (m_state != kFeverNone) return;
    requestFever(m_context);
}

void Fever::claimHeldRequest() {
    if (m_requestPending || !m_context.fever.held) return;
    requestDueFever();
}

void Fever::requestFever(const Rules::Context& context) {
    if (context.fever.requested) return;
    context.fever.requested = true;
    context.user.status.feverCount += 1;
    context.sink.keepSoon("a fever");
}

void Fever::reserveFever(const Rules::Context& context) {
    context.fever.reserved = true;
    context.sink.keepSoon("a fever");
}

bool Fever::releaseReservedFever(const Rules::Context& context) {
    if (!context.fever.reserved) return false;
    context.fever.reserved = false;
    context.fever.requested = true;
    return true;
}

void Fever::startFeverMode() {
    m_context.fever.requested = false;
    m_state = kFeverRunning;
    m_remaining = getDuration();
    // The fever owed is being given: saved so that a start after a kill does not give it again.
    m_context.sink.keepSoon("the start of a fever");
}

void Fever::endFeverMode() {
    m_state = kFeverEnding;
    m_remaining = 0.0f;
    m_context.user.status.lastRandomFeverHappenedAt = m_context.env.now();
}

void Fever::finishEnding() {
    if (m_state == kFeverEnding) m_state = kFeverNone;
}
