/*
 * Reads the small text formats of master data: versions, dates with times, weekday lists and
 * on/off flags. The parsers are independent of each other and keep no state. Numbers go through
 * atoi, so a part that is not a number reads as 0 and raises no error.
 */
#include "util/MasterUtil.h"

#include <cctype>
#include <cstdlib>

#include <boost/algorithm/string/trim.hpp>

#include "util/StringUtil.h"

namespace VDUtil {

// Parts the text lacks leave their output untouched: "2.5" sets major and minor but not patch, so
// callers give the outputs a value beforehand.
void MasterUtil::parseVer(const std::string& text, int* major, int* minor, int* patch) {
    int* outputs[3] = {major, minor, patch};
    const auto parts = StringUtil::split(text, ".");
    for (size_t i = 0; i < parts.size() && i < 3; ++i) {
        if (outputs[i] != nullptr) *outputs[i] = std::atoi(parts[i].c_str());
    }
}

std::optional<std::tm> MasterUtil::parseTime(std::tm& t, const std::string& date, const std::string& time) {
    if (!date.empty() && date != "0") {
        const auto parts = StringUtil::split(date, "/");
        if (parts.size() > 0 && parts[0] != "*") t.tm_year = std::atoi(parts[0].c_str()) - 1900;
        if (parts.size() > 1 && parts[1] != "*") t.tm_mon = std::atoi(parts[1].c_str()) - 1;
        if (parts.size() > 2 && parts[2] != "*") t.tm_mday = std::atoi(parts[2].c_str());
    }
    if (time.empty()) return t;
    if (time == "0") return std::nullopt;
    const auto parts = StringUtil::split(time, ":");
    if (parts.size() > 0 && parts[0] != "*") t.tm_hour = std::atoi(parts[0].c_str());
    if (parts.size() > 1 && parts[1] != "*") t.tm_min = std::atoi(parts[1].c_str());
    if (parts.size() > 2) {
        if (parts[2] != "*") t.tm_sec = std::atoi(parts[2].c_str());
    } else {
        // "12:30" means the full minute, whereas "12:30:*" keeps the seconds of `t`.
        t.tm_sec = 0;
    }
    return t;
}

// Days count from 0 for 日 to 6 for 土, as tm_wday does. Text order and duplicates are kept and
// unknown names skipped: "土, 日" gives {6, 0}.
std::vector<int> MasterUtil::parseDow(const std::string& text) {
    static const char* const kNames[7] = {"日", "月", "火", "水", "木", "金", "土"};
    std::vector<int> days;
    for (auto name : StringUtil::split(text, ",")) {
        boost::algorithm::trim(name);
        for (int d = 0; d < 7; ++d) {
            if (name == kNames[d]) {
                days.push_back(d);
                break;
            }
        }
    }
    return days;
}

bool MasterUtil::parceOnOffFlag(const std::string& text) {
    std::string upper = text;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "on" and "2" are true; "0", "true" and an empty text are false.
    return upper == "ON" || std::atoi(text.c_str()) != 0;
}

}  // namespace VDUtil
