#include "rules/Spray.h"

#include <algorithm>
#include <cmath>

#include "Manager/GameManager.h"
#include "util/MasterValues.h"
#include "util/TimeUtil.h"
#include "util/NumberUtil.h"

using VDUtil::MasterValues;

int Spray::getCount() const { return GameManager::getInstance()->getSprayCount(); }

bool Spray::decreaseCount() {
    GameManager* gm = GameManager::getInstance();
    if (gm->getSprayCount() <= 0) return false;
    gm->setSprayCount(gm->getSprayCount() - 1);
    gm->setTotalSprayCount(gm->getTotalSprayCount() + 1);
    m_buttonPushed = true;
    return true;
}

bool Spray::increaseCount() {
    GameManager* gm = GameManager::getInstance();
    if (gm->getSprayCount() >= MasterValues::parameterInt("maxSprayCount")) return false;
    gm->setSprayCount(gm->getSprayCount() + 1);
    return true;
}

void Spray::resetSprayCount() {
    GameManager::getInstance()->setSprayCount(MasterValues::parameterInt("maxSprayCount"));
}

void Spray::recoverSprayCountByVideo() {
    GameManager* gm = GameManager::getInstance();
    const int ceiling = MasterValues::parameterInt("maxSprayCount");
    gm->setSprayCount(std::min(gm->getSprayCount() + MasterValues::parameterInt("videoRecoveryCount"), ceiling));
}

int Spray::getTimeRemainingToFullRecovery() const {
    const float missing = static_cast<float>(MasterValues::parameterInt("maxSprayCount") - getCount());
    const float minutes = missing * MasterValues::parameter("sprayRecoveryInterval") / 1000.0f / 60.0f;
    return VDUtil::NumberUtil::toInt(std::ceil(minutes));
}

void Spray::applyBackgroundRecovery() {
    GameManager* gm = GameManager::getInstance();
    const long lastUpdate = gm->getLastUpdateTime();
    if (lastUpdate < 0) return;
    const double interval = MasterValues::parameter("sprayRecoveryInterval") / 1000.0;
    const long away = VDUtil::TimeUtil::getNow() - lastUpdate;
    if (interval <= 0.0 || away <= 0) return;
    const long intervals = VDUtil::NumberUtil::toInteger<long>(static_cast<double>(away) / interval, 0);
    for (long i = 1; i < intervals; ++i) {
        if (!increaseCount()) break;
    }
}
