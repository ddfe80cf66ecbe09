// VDUtil::RankingUtil: helpers of the ranking events.
// Engine thread only.
#pragma once

namespace VDUtil {

class RankingUtil {
public:
    // The application version satisfies the event's androidVersion (false for an unknown event).
    static bool canSatisfyVersion(int rankingId);
};

}  // namespace VDUtil
