/*
 * Formats numbers and splits or cuts texts, returning new values and leaving the inputs alone.
 * Both comma formatters print the number first and then share one grouping helper, which expects
 * bare digits without sign or point. Measuring and cutting share one step function that counts
 * UTF-16 units, so a text measured within a limit comes back whole when cut to it.
 */
#include "util/StringUtil.h"

#include <cstdio>
#include <cstdlib>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "util/MasterValues.h"

#include "engine/Utf8.h"

namespace VDUtil {
namespace {

// How many UTF-16 units the code point at byte `i` takes; moves `i` past it. A malformed byte is one unit.
int u16Step(const std::string& text, size_t& i) { return engine::utf8::decodeNext(text, i) >= 0x10000 ? 2 : 1; }

std::string groupDigits(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    out.reserve(n + n / 3);
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 12345 breaks at
        // index 2, giving 12,345. The test on i keeps 123456 from starting with one.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

std::vector<std::string> StringUtil::split(const std::string& text, const std::string& separators) {
    // Boost's compressed split: a run of separators is one break, a leading or trailing one leaves an empty piece.
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, text, boost::algorithm::is_any_of(separators), boost::algorithm::token_compress_on);
    return pieces;
}

std::vector<int> StringUtil::split_int(const std::string& text, const std::string& separators) {
    std::vector<int> values;
    // atoi reads an empty piece as 0, so ",3" gives 0 and 3, and an empty text gives a single 0.
    for (const auto& piece : split(text, separators)) values.push_back(std::atoi(piece.c_str()));
    return values;
}

std::string StringUtil::replaceWord(const std::string& text, const std::string& from, const std::string& to) {
    // An empty `from` would match at every position without moving `pos`, and the loop would never
    // end.
    if (from.empty()) return text;
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string StringUtil::zeroPadNumber(int value, int width) {
    std::string digits = std::to_string(value);
    if (width <= 0) return std::string();
    const auto w = static_cast<size_t>(width);
    if (digits.size() < w) return std::string(w - digits.size(), '0') + digits;
    return digits.substr(digits.size() - w);
}

std::string StringUtil::commaFormat(uint64_t value) { return groupDigits(std::to_string(value)); }

std::string StringUtil::commaFormatDouble(double value) {
    // The largest double prints 309 integer digits, so sign, point and decimal still fit.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.1lf", value);
    std::string text = buffer;
    std::string sign;
    // The digit check below would refuse a minus sign and leave -1234.5 ungrouped; set aside, it
    // gives -1,234.5.
    if (!text.empty() && text[0] == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    const size_t dot = text.find('.');
    const std::string integer = dot == std::string::npos ? text : text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot);
    // inf and nan are not digits; leave them as printf wrote them.
    if (integer.empty() || integer.find_first_not_of("0123456789") != std::string::npos) return sign + text;
    return sign + groupDigits(integer) + fraction;
}

int StringUtil::getU16Length(const std::string& utf8) {
    int total = 0;
    size_t i = 0;
    while (i < utf8.size()) total += u16Step(utf8, i);
    return total;
}

std::string StringUtil::substrU16(const std::string& utf8, int limit) {
    int total = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        // Stepping a copy keeps `i` at the end of the last character that fits: with limit 10 and
        // 9 units used, a two-unit emoji is left out.
        size_t next = i;
        const int units = u16Step(utf8, next);
        if (total + units > limit) break;
        total += units;
        i = next;
    }
    return utf8.substr(0, i);
}

std::string StringUtil::substrRankingName(const std::string& utf8) { return substrU16(utf8, 10); }

std::string StringUtil::getRankingClassRangeStr(int from, int to) {
    const std::string unit = MasterValues::word("rankingUnit");
    if (from == to) return std::to_string(from) + unit;
    if (from < to) return std::to_string(from) + unit + "〜" + std::to_string(to) + unit;
    // Only a descending pair gets here: `to` 0 means open-ended, while 5 and 3 give an empty
    // label.
    if (to == 0) return std::to_string(from) + unit + "〜";
    return std::string();
}

}  // namespace VDUtil
