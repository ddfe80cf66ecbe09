// VDUtil::MasterUtil: parsing of master-data fields (versions, dates and times with wildcards, weekdays, flags).
//
// Stateless; any thread.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace VDUtil {

class MasterUtil {
public:
    // Up to three "."-separated integers, written in turn; stops after the last part present. Null outputs are
    // skipped.
    static void parseVer(const std::string& text, int* major, int* minor, int* patch);
    // Writes "Y/M/D" (each part unless "*"; nothing for an empty date or "0") and "h:m[:s]" (each unless "*";
    // seconds 0 when there is no third part) into t. An empty time leaves t's time alone; "0" gives no result.
    static std::optional<std::tm> parseTime(std::tm& t, const std::string& date, const std::string& time);
    // Weekday numbers of comma-separated names "日" 0 ... "土" 6; unknown names are skipped.
    static std::vector<int> parseDow(const std::string& text);
    // "ON" in any case, or a non-zero integer.
    static bool parceOnOffFlag(const std::string& text);
};

}  // namespace VDUtil
