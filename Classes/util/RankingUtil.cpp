#include "util/RankingUtil.h"

#include "Manager/GameManager.h"
#include "Manager/RankingManager.h"
#include "util/GameUtil.h"

#include "engine/Utf8.h"

#include <vector>

namespace VDUtil {
namespace {

// Code points of UTF-8 text; the bytes of a malformed sequence are dropped.
std::vector<char32_t> decode(const std::string& text) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        bool valid = true;
        const char32_t cp = engine::utf8::decodeNext(text, i, &valid);
        if (valid) out.push_back(cp);
    }
    return out;
}

// Control characters, line and paragraph separators, direction marks and overrides, the byte-order mark: nothing a
// name shows, and things that can turn the text around it.
bool isRemoved(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x061C || cp == 0xFEFF;
}

bool isSpace(char32_t cp) { return cp == 0x20 || cp == 0x3000 || cp == 0xA0; }

bool isRegionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// Marks that belong to the character before them.
bool isExtender(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) ||    // combining diacritics
           (cp >= 0x3099 && cp <= 0x309A) ||    // combining kana voicing marks
           (cp >= 0xFE00 && cp <= 0xFE0F) ||    // variation selectors
           (cp >= 0x1F3FB && cp <= 0x1F3FF) ||  // skin tones
           (cp >= 0xE0020 && cp <= 0xE007F) ||  // emoji tag sequences
           cp == 0x20E3 || cp == 0x200D;        // keycap, zero-width joiner
}

int units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

}  // namespace

bool RankingUtil::canSatisfyVersion(int rankingId) {
    auto& rankings = GameManager::getInstance()->getRankingMap();
    const auto it = rankings.find(rankingId);
    if (it == rankings.end()) return false;
    return GameUtil::isValidVersion(it->second.androidVersion);
}

int RankingUtil::getShownRankingId() {
    RankingManager* rankings = RankingManager::getInstance();
    switch (rankings->getCurrentMode()) {
        case RankingManager::kRankingRunning: return rankings->getActiveRankingId();
        case RankingManager::kRankingAfterTerm: return rankings->getAfterTermRankingId();
        default: return -1;
    }
}

std::string RankingUtil::cleanRankingName(const std::string& text, int maxUnits) {
    std::vector<char32_t> kept;
    for (char32_t cp : decode(text))
        if (!isRemoved(cp)) kept.push_back(cp);
    size_t begin = 0, end = kept.size();
    while (begin < end && isSpace(kept[begin])) ++begin;
    while (end > begin && isSpace(kept[end - 1])) --end;

    // Whole clusters only: a base with its marks, a ZWJ sequence, a pair of regional indicators.
    std::string out;
    int used = 0;
    size_t i = begin;
    while (i < end) {
        size_t j = i + 1;
        if (isRegionalIndicator(kept[i]) && j < end && isRegionalIndicator(kept[j])) ++j;
        while (j < end && (isExtender(kept[j]) || kept[j - 1] == 0x200D)) ++j;
        int clusterUnits = 0;
        for (size_t k = i; k < j; ++k) clusterUnits += units(kept[k]);
        if (used + clusterUnits > maxUnits) break;
        for (size_t k = i; k < j; ++k) engine::utf8::append(out, kept[k]);
        used += clusterUnits;
        i = j;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool RankingUtil::acceptTypedRankingName(const std::string& typed, std::string* accepted) {
    std::string cleaned = cleanRankingName(typed, kMaxTypedNameUnits);
    if (cleaned.empty()) return false;
    if (accepted) *accepted = std::move(cleaned);
    return true;
}

}  // namespace VDUtil
