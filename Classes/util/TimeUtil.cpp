#include "util/TimeUtil.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/Clock.h"
#include "util/MasterValues.h"

namespace VDUtil {
namespace {

// "+HHMM" / "-HHMM" after optional blanks; offset in seconds east of UTC.
bool parseZone(const char* rest, long* offsetSeconds) {
    while (*rest == ' ' || *rest == '\t') ++rest;
    // A missing zone is no error: false sends convertDate down its local-time path.
    if (*rest != '+' && *rest != '-') return false;
    const bool negative = *rest == '-';
    ++rest;
    for (int i = 0; i < 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
    }
    const int hours = (rest[0] - '0') * 10 + (rest[1] - '0');
    const int minutes = (rest[2] - '0') * 10 + (rest[3] - '0');
    if (minutes >= 60 || hours > 23) return false;
    // For "+0930" this is 9 * 3600 + 30 * 60 = 34200 seconds.
    const long offset = static_cast<long>(hours) * 3600 + minutes * 60;
    *offsetSeconds = negative ? -offset : offset;
    return true;
}

bool sameDay(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

}  // namespace

long TimeUtil::getNow() { return static_cast<long>(engine::WallClock::nowSeconds()); }

std::tm TimeUtil::toLocal(long t) {
    // The zone is what tzset read last: its offsets and names tell a change of TZ. tzset is asked again at once when
    // TZ itself changes; without TZ it reads /etc/localtime (a file check at each call), so the machine's own zone
    // is looked at again at most once a second of real time.
    struct Last {
        long t = 0;
        long zone = 0;
        int daylight = 0;
        std::string names;
        std::tm fields{};
        bool known = false;
    };
    struct ZoneCheck {
        bool done = false;
        bool hadTz = false;
        std::string tz;
        std::chrono::steady_clock::time_point at{};
    };
    thread_local Last last;
    thread_local ZoneCheck check;
    const char* tz = std::getenv("TZ");
    const auto now = std::chrono::steady_clock::now();
    const bool tzChanged = !check.done || check.hadTz != (tz != nullptr) || (tz != nullptr && check.tz != tz);
    if (tzChanged || (tz == nullptr && now - check.at >= std::chrono::seconds(1))) {
        tzset();
        check.done = true;
        check.hadTz = tz != nullptr;
        check.tz = tz ? tz : "";
        check.at = now;
        const std::string names = std::string(tzname[0]) + "/" + tzname[1];
        if (last.known && (last.zone != ::timezone || last.daylight != ::daylight || last.names != names))
            last.known = false;
        if (!last.known) last.names = names;
    }
    if (last.known && last.t == t) return last.fields;
    std::tm out{};
    const std::time_t value = static_cast<std::time_t>(t);
    localtime_r(&value, &out);
    last.t = t;
    last.zone = ::timezone;
    last.daylight = ::daylight;
    last.fields = out;
    last.known = true;
    return out;
}

long TimeUtil::convertDate(const std::string& text, bool) {
    // The lottery reads the same few dated periods at every draw. A date that names its zone reads the same
    // whatever the device's zone, so its reading is kept (a handful of texts; the store starts again if it grows).
    thread_local std::unordered_map<std::string, long> zoned;
    if (const auto known = zoned.find(text); known != zoned.end()) return known->second;
    std::tm fields{};
    const char* rest = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &fields);
    if (rest == nullptr) return 0;
    long offset = 0;
    if (parseZone(rest, &offset)) {
        // timegm reads the fields as if they were UTC, so the zone's lead has to come off:
        // "2020-01-01 09:00:00 +0900" loses 32400 seconds and becomes midnight UTC.
        const long value = static_cast<long>(timegm(&fields)) - offset;
        if (zoned.size() >= 256) zoned.clear();
        zoned.emplace(text, value);
        return value;
    }
    // -1 makes mktime work out daylight saving for that date; the 0 left by the zeroed struct
    // would claim standard time and shift summer dates by an hour. This result depends on the
    // device's zone, so it is not kept in the store.
    fields.tm_isdst = -1;
    const std::time_t local = mktime(&fields);
    return local == static_cast<std::time_t>(-1) ? 0 : static_cast<long>(local);
}

std::string TimeUtil::convertDateToString(long t) {
    const std::tm local = toLocal(t);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return buffer;
}

std::string TimeUtil::convertDateToMonthDay(long t) {
    const std::tm local = toLocal(t);
    const std::string month = MasterValues::word("monthText");
    const std::string day = MasterValues::word("dayText");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", local.tm_hour, local.tm_min);
    char dayDigits[16];
    std::snprintf(dayDigits, sizeof dayDigits, "%02d", local.tm_mday);
    return std::to_string(local.tm_mon + 1) + month + dayDigits + day + buffer;
}

std::string TimeUtil::getRemainingTimeMessage(long seconds) {
    if (seconds < 60) return MasterValues::word("lessThanOneMinute");
    if (seconds < 3600) return std::to_string(seconds / 60) + MasterValues::word("minuteText");
    // Division drops the remainder, so 86399 seconds reads as 23 hours and 90000 as 1 day.
    if (seconds >= 86400) return std::to_string(seconds / 86400) + MasterValues::word("dayText");
    return std::to_string(seconds / 3600) + MasterValues::word("hourText");
}

int TimeUtil::getLastDateType(long t) { return getLastDateType(t, getNow()); }

int TimeUtil::getLastDateType(long t, long now) {
    const std::tm then = toLocal(t);
    if (sameDay(then, toLocal(now))) return 0;
    if (sameDay(then, toLocal(now - 86400))) return 1;
    return 2;
}

bool TimeUtil::isDuringTheTerm(const std::string& start, const std::string& end, bool) {
    return isDuringTheTermAt(start, end, getNow());
}

bool TimeUtil::isDuringTheTermAt(const std::string& start, const std::string& end, long now) {
    return convertDate(start) <= now && now <= convertDate(end);
}

bool TimeUtil::isOneDayDuringTheTerm(const std::string& a, const std::string& b, bool) {
    return sameDay(toLocal(convertDate(a)), toLocal(convertDate(b)));
}

bool TimeUtil::isDuringTheTime(const std::string& start, const std::string& end) {
    return isDuringTheTimeAt(start, end, getNow());
}

bool TimeUtil::isDuringTheTimeAt(const std::string& start, const std::string& end, long when) {
    return isDuringTheTimeOfDay(start, end, localHourMinute(when));
}

int TimeUtil::localHourMinute(long when) {
    const std::tm local = toLocal(when);
    return local.tm_hour * 100 + local.tm_min;
}

bool TimeUtil::isDuringTheTimeOfDay(const std::string& start, const std::string& end, int now) {
    const int from = std::atoi(start.c_str());
    const int to = std::atoi(end.c_str());
    if (from <= to) return from <= now && now <= to;
    // Master data written with start after end means the span from end to start (a daytime window), not a
    // night across midnight; the catalogue is authored for this reading.
    return to <= now && now <= from;
}

namespace {

// A master date as an instant in the master data's zone `zone`; each text's instant is kept while the zone stays.
long masterInstant(const std::string& text, int zone) {
    thread_local int cachedZone = 0;
    thread_local bool zoneKnown = false;
    thread_local std::unordered_map<std::string, long> instants;
    if (!zoneKnown || cachedZone != zone) {
        instants.clear();
        cachedZone = zone;
        zoneKnown = true;
    }
    if (const auto known = instants.find(text); known != instants.end()) return known->second;
    const long value = TimeUtil::convertDate(TimeUtil::applyTimezone(text, zone));
    if (instants.size() >= 256) instants.clear();
    instants.emplace(text, value);
    return value;
}

}  // namespace

long TimeUtil::convertMasterDate(const std::string& text) {
    return masterInstant(text, MasterValues::parameterInt("timezone"));
}

bool TimeUtil::isDuringTheMasterTerm(const std::string& start, const std::string& end) {
    // The lottery asks this of every dated kind at every draw: the zone is read once for both ends.
    return isDuringTheMasterTermAt(start, end, MasterValues::parameterInt("timezone"), getNow());
}

bool TimeUtil::isDuringTheMasterTermAt(const std::string& start, const std::string& end, int zone, long now) {
    return masterInstant(start, zone) <= now && now <= masterInstant(end, zone);
}

std::string TimeUtil::applyTimezone(const std::string& text) {
    return applyTimezone(text, MasterValues::parameterInt("timezone"));
}

std::string TimeUtil::applyTimezone(const std::string& text, int zone) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " %s%04d", zone > 0 ? "+" : "-", std::abs(zone));
    return text + suffix;
}

}  // namespace VDUtil
