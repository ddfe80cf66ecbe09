#include "rules/Spray.h"

#include <algorithm>
#include <cmath>

#include "util/NumberUtil.h"

int Spray::getCount() const { return m_context.user.status.sprayCount; }

bool Spray::decreaseCount() {
    UserRecords::UserStatus& status = m_context.user.status;
    if (status.sprayCount <= 0) return false;
    status.sprayCount -= 1;
    status.totalSprayCount += 1;
    m_buttonPushed = true;
    return true;
}

bool Spray::increaseCount() {
    UserRecords::UserStatus& status = m_context.user.status;
    if (status.sprayCount >= m_context.master.parameterInt("maxSprayCount")) return false;
    status.sprayCount += 1;
    return true;
}

void Spray::resetSprayCount() { m_context.user.status.sprayCount = m_context.master.parameterInt("maxSprayCount"); }

void Spray::recoverSprayCountByVideo() {
    UserRecords::UserStatus& status = m_context.user.status;
    const int ceiling = m_context.master.parameterInt("maxSprayCount");
    status.sprayCount = std::min(status.sprayCount + m_context.master.parameterInt("videoRecoveryCount"), ceiling);
}

int Spray::getTimeRemainingToFullRecovery() const {
    const float missing = static_cast<float>(m_context.master.parameterInt("maxSprayCount") - getCount());
    const float minutes = missing * m_context.master.parameter("sprayRecoveryInterval") / 1000.0f / 60.0f;
    return VDUtil::NumberUtil::toInt(std::ceil(minutes));
}

void Spray::applyBackgroundRecovery() {
    const long lastUpdate = m_context.user.status.lastUpdateTime;
    if (lastUpdate < 0) return;
    const double interval = m_context.master.parameter("sprayRecoveryInterval") / 1000.0;
    const long away = m_context.env.now() - lastUpdate;
    if (interval <= 0.0 || away <= 0) return;
    const long intervals = VDUtil::NumberUtil::toInteger<long>(static_cast<double>(away) / interval, 0);
    for (long i = 1; i < intervals; ++i) {
        if (!increaseCount()) break;
    }
}
