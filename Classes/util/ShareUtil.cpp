#include "util/ShareUtil.h"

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

void ShareUtil::setDailyShare(UserRecords::UserStatus& status, bool available, long now) {
    status.isDailyShare = available;
    if (!available) status.dailyShareRecoverTime = nextLocalMidnight(now);
}

bool ShareUtil::getDailyShare(UserRecords::UserStatus& status, long now) {
    if (!status.isDailyShare && status.dailyShareRecoverTime - now <= 0) status.isDailyShare = true;
    return status.isDailyShare;
}

}  // namespace VDUtil
