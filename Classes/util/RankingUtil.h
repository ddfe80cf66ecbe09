// VDUtil::RankingUtil: the rules of a ranking name.
//
// Ranking names are both typed by the player and sent back by the ranking service, so both pass through
// cleanRankingName: control, direction-changing and invisible characters and malformed bytes go (a zero-width
// joiner stays only between two characters it joins), spaces at either end go (any Unicode space), a mark with no
// character before it goes, and the name is cut to a number of UTF-16 units without splitting a character or an
// emoji (a surrogate pair, a ZWJ sequence, a flag, a keycap, a skin tone or variation selector stay with their
// base). The ranking service applies the same rules (server/ranking/sprout_ranking/names.py); both are tested
// against the cases of tests/fixtures/ranking/names.json.
// Pure: touches no game state and may run anywhere.
#pragma once

#include <string>

namespace VDUtil {

class RankingUtil {
public:
    // UTF-16 units a name the player types may have (the name popup's title says 10 characters).
    static constexpr int kMaxTypedNameUnits = 10;
    // UTF-16 units kept of a name the service sends; the screens show at most 10 of them anyway.
    static constexpr int kMaxServiceNameUnits = 64;

    // The name with the rules above applied (at most `maxUnits` UTF-16 units).
    static std::string cleanRankingName(const std::string& text, int maxUnits);
    // A typed name, cleaned into `accepted`; false (and `accepted` untouched) when nothing is left of it, so the
    // player's old name stays.
    static bool acceptTypedRankingName(const std::string& typed, std::string* accepted);
};

}  // namespace VDUtil
