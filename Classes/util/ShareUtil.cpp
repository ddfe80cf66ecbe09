/*
 * Recovery is lazy: a used bonus is switched back by the first getDailyShare call at or after the
 * stored time.
 */
#include "util/ShareUtil.h"

#include "Manager/GameManager.h"
#include "util/TimeUtil.h"

#include <ctime>

namespace VDUtil {

long ShareUtil::nextLocalMidnight(long time) {
    const std::time_t now = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&now, &local);
    // The day may run past the month's end; mktime normalises it, so 31 January plus one becomes 1
    // February.
    local.tm_mday += 1;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Let the C library decide whether that midnight falls in summer time.
    local.tm_isdst = -1;
    return static_cast<long>(std::mktime(&local));
}

void ShareUtil::setDailyShare(bool available) {
    GameManager* gm = GameManager::getInstance();
    gm->setIsDailyShare(available);
    if (!available) gm->setDailyShareRecoverTime(nextLocalMidnight(TimeUtil::getNow()));
}

bool ShareUtil::getDailyShare() {
    GameManager* gm = GameManager::getInstance();
    if (!gm->getIsDailyShare() && gm->getDailyShareRecoverTime() - TimeUtil::getNow() <= 0) gm->setIsDailyShare(true);
    return gm->getIsDailyShare();
}

}  // namespace VDUtil
