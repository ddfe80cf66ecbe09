#include "util/RankingUtil.h"

#include "Manager/GameManager.h"
#include "util/GameUtil.h"

namespace VDUtil {

bool RankingUtil::canSatisfyVersion(int rankingId) {
    auto& rankings = GameManager::getInstance()->getRankingMap();
    const auto it = rankings.find(rankingId);
    if (it == rankings.end()) return false;
    return GameUtil::isValidVersion(it->second.androidVersion);
}

}  // namespace VDUtil
