#include "util/RankingUtil.h"

#include "engine/Utf8.h"

#include <cstddef>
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

struct Range {
    char32_t low, high;
};

template <size_t N>
bool within(char32_t cp, const Range (&ranges)[N]) {
    for (const Range& r : ranges)
        if (cp >= r.low && cp <= r.high) return true;
    return false;
}

// Control characters, line and paragraph separators, direction marks, embeddings, overrides and isolates, the
// byte-order mark and the characters that show nothing (zero-width space and non-joiner, word joiner, invisible
// operators, soft hyphen, fillers): nothing a name shows, and some turn the text around it. The ranking service
// keeps the same lists (server/ranking/sprout_ranking/names.py); tests/fixtures/ranking/names.json holds the
// cases both sides are tested against.
constexpr Range kRemoved[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x034F, 0x034F},   {0x061C, 0x061C},
    {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180E, 0x180E}, {0x200B, 0x200C},   {0x200E, 0x200F},
    {0x2028, 0x202E}, {0x2060, 0x2064}, {0x2066, 0x206F}, {0x3164, 0x3164},   {0xD800, 0xDFFF},
    {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
};
constexpr Range kSpaces[] = {{0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A},
                             {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};
// Marks that belong to the character before them: combining marks, kana voicing marks, variation selectors, skin
// tones, emoji tags, the keycap (the joiner is handled on its own).
constexpr Range kExtenders[] = {{0x0300, 0x036F},   {0x1AB0, 0x1AFF},  {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF},
                                {0x3099, 0x309A},   {0xFE00, 0xFE0F},  {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF},
                                {0xE0020, 0xE007F}, {0xE0100, 0xE01EF}};
constexpr char32_t kJoiner = 0x200D;

bool isRemoved(char32_t cp) { return within(cp, kRemoved); }

bool isSpace(char32_t cp) { return within(cp, kSpaces); }

bool isRegionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

bool isExtender(char32_t cp) { return within(cp, kExtenders); }

int units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

}  // namespace

std::string RankingUtil::cleanRankingName(const std::string& text, int maxUnits) {
    std::vector<char32_t> kept;
    for (char32_t cp : decode(text))
        if (!isRemoved(cp)) kept.push_back(cp);
    // A joiner joins two characters; anywhere else it shows nothing.
    std::vector<char32_t> joined;
    for (size_t k = 0; k < kept.size(); ++k) {
        if (kept[k] == kJoiner) {
            const bool joins = !joined.empty() && !isSpace(joined.back()) && k + 1 < kept.size() &&
                               !isSpace(kept[k + 1]) && kept[k + 1] != kJoiner;
            if (!joins) continue;
        }
        joined.push_back(kept[k]);
    }
    size_t begin = 0, end = joined.size();
    while (begin < end && (isSpace(joined[begin]) || isExtender(joined[begin]) || joined[begin] == kJoiner)) ++begin;
    while (end > begin && isSpace(joined[end - 1])) --end;

    // Whole clusters only: a base with its marks, a ZWJ sequence, a pair of regional indicators.
    std::vector<char32_t> out;
    int used = 0;
    size_t i = begin;
    while (i < end) {
        size_t j = i + 1;
        if (isRegionalIndicator(joined[i]) && j < end && isRegionalIndicator(joined[j])) ++j;
        while (j < end && (isExtender(joined[j]) || joined[j] == kJoiner || joined[j - 1] == kJoiner)) ++j;
        int clusterUnits = 0;
        for (size_t k = i; k < j; ++k) clusterUnits += units(joined[k]);
        if (used + clusterUnits > maxUnits) break;
        out.insert(out.end(), joined.begin() + static_cast<std::ptrdiff_t>(i),
                   joined.begin() + static_cast<std::ptrdiff_t>(j));
        used += clusterUnits;
        i = j;
    }
    while (!out.empty() && isSpace(out.back())) out.pop_back();
    std::string result;
    for (char32_t cp : out) engine::utf8::append(result, cp);
    return result;
}

bool RankingUtil::acceptTypedRankingName(const std::string& typed, std::string* accepted) {
    std::string cleaned = cleanRankingName(typed, kMaxTypedNameUnits);
    if (cleaned.empty()) return false;
    if (accepted) *accepted = std::move(cleaned);
    return true;
}

}  // namespace VDUtil
