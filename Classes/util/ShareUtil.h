// VDUtil::ShareUtil: the once-a-day share bonus. The user status keeps whether the bonus is available
// (isDailyShare) and, once used, when it comes back (dailyShareRecoverTime: the local midnight after the use), so
// the state survives a restart through the status row. A clock moved back before that midnight leaves the bonus
// used: it never comes back twice on one day. The caller hands in the status row and the time. Static members only;
// engine thread.
#pragma once

#include "database/UserRecords.h"

namespace VDUtil {

class ShareUtil {
public:
    // false: the bonus is used; it comes back at the next local midnight after now.
    static void setDailyShare(UserRecords::UserStatus& status, bool available, long now);
    // Whether the bonus is available now; a used one becomes available once its midnight has come.
    static bool getDailyShare(UserRecords::UserStatus& status, long now);
    // The first local midnight after `time` (seconds since the epoch).
    static long nextLocalMidnight(long time);
};

}  // namespace VDUtil
