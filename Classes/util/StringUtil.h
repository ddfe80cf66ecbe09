// VDUtil::StringUtil: number formatting, splitting and UTF-16 lengths for the game's texts.
//
// Stateless static helpers. The one text read from game state is the word "rankingUnit"
// (getRankingClassRangeStr), taken from GameManager's word map. Engine thread (the word map is engine-thread state);
// the helpers that touch no game state may be called from anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VDUtil {

class StringUtil {
public:
    // Pieces between runs of any of the separator characters (a leading or trailing run leaves one empty piece;
    // an empty text gives one empty piece).
    static std::vector<std::string> split(const std::string& text, const std::string& separators);
    static std::vector<int> split_int(const std::string& text, const std::string& separators);

    // Every occurrence of `from` replaced by `to` (an empty `from` leaves the text as it is).
    static std::string replaceWord(const std::string& text, const std::string& from, const std::string& to);

    // Decimal value left-padded with "0" to `width`; a longer number keeps its last `width` characters.
    static std::string zeroPadNumber(int value, int width);

    // 1234567 -> "1,234,567".
    static std::string commaFormat(uint64_t value);
    // "%.1lf" with the integer part grouped: 1200.5 -> "1,200.5".
    static std::string commaFormatDouble(double value);

    // Length in UTF-16 code units (a character outside the BMP counts two). Malformed bytes count one each.
    static int getU16Length(const std::string& utf8);
    // The first 10 UTF-16 code units, as UTF-8; a character that would be split in half is left out.
    static std::string substrRankingName(const std::string& utf8);
    // Like substrRankingName with any limit.
    static std::string substrU16(const std::string& utf8, int units);

    // Rank range label with the word "rankingUnit": "5位", "1位〜10位", "11位〜" or "".
    static std::string getRankingClassRangeStr(int from, int to);
};

}  // namespace VDUtil
