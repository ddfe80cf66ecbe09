// The device-clock check of TimeUtil.
//
// Two rules decide whether the clock may be trusted for time-limited features (special sprouts, random fevers,
// the daily video reset, ranking counts):
//  1. it must not stand before the last time the game verified it (userVerifiedTime.lastVerifiedTime, moved up to
//     "now" by every trusted check), which catches a clock turned back after being turned forward;
//  2. when a time server is configured, the server's last answer (its HTTP "Date" header) must not have differed
//     from the device by more than the tolerance (userVerifiedTime.timeDifference = device - server, seconds).
// A server answer within the tolerance forgives rule 1 (the server vouches for the clock) and resets the verified
// time to now. No answer (offline) leaves the previous verdict; nothing here blocks or waits.
//
// A clock that was once ahead (a run in 2030, then the right clock again) would fail rule 1 for years. With a time
// server the next answer settles it. With no server configured, nobody can tell a corrected clock from one turned
// back, so rule 1 is forgiven after a grace: once the clock has stood behind the verified time for kBehindGrace (a
// day from the first check that found it behind), the verified time comes down to now. The day is counted on the
// last time a server vouched for (the clock a ranking or time server sent in its last answer,
// "serverVouchedTime"), so moving the device clock ends no grace; only before any server has spoken is it counted
// on the device clock (turning it back further then starts the day again). Nothing is granted twice: during the grace the time-limited features
// stay off, and when the verified time comes down the random fever's last time comes down with it, so a fever
// stamped in the clock's future does not block fevers, nor a new one come at once.
// The start of the grace is kept in the stored settings ("clockBehindSince"), so it survives restarts.
// The latest verdict and whether a server answer has come are kept here (SceneFlags shows them as isTimeConsistent
// and isTimeVerified); the rows are the game state's, handed in by keepClockCheckIn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "SproutSettings.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "util/TimeCheckSource.h"
#include "util/TimeUtil.h"

namespace VDUtil {
namespace {

std::string defaultTimeServerUrl() {
    const std::string master = SPROUT_MASTER_URL;
    if (master.rfind("http://", 0) == 0 || master.rfind("https://", 0) == 0) return master;
    return std::string();
}

struct CheckState {
    std::string serverUrl = defaultTimeServerUrl();
    long tolerance = 300;
    bool verifying = false;
    // Bumped for every request so a late answer to an earlier one is recognised.
    unsigned generation = 0;
    bool lastVerdict = false;
    bool serverAnswered = false;
    UserRecords::UserVerifiedTime* verified = nullptr;
    UserRecords::UserStatus* status = nullptr;
};

CheckState& state() {
    static CheckState s;
    return s;
}

// The rows handed in, or rows of the check's own until there are.
UserRecords::UserVerifiedTime& verifiedRow() {
    static UserRecords::UserVerifiedTime own;
    return state().verified ? *state().verified : own;
}

UserRecords::UserStatus& statusRow() {
    static UserRecords::UserStatus own;
    return state().status ? *state().status : own;
}

constexpr const char* kBehindSinceKey = "clockBehindSince";
// Which clock the grace's start was read on: 1 a server's, 0 the device's.
constexpr const char* kBehindSinceServerKey = "clockBehindSinceServer";
constexpr const char* kVouchedKey = "serverVouchedTime";

// The clock is right as of `now`: the verified time and what was stamped in the clock's future come down to it.
void acceptClockAt(long now) {
    verifiedRow().lastVerifiedTime = now;
    UserRecords::UserStatus& status = statusRow();
    if (status.lastRandomFeverHappenedAt > now) status.lastRandomFeverHappenedAt = now;
    auto* settings = engine::UserDefault::getInstance();
    if (settings->getIntegerForKey(kBehindSinceKey, -1) >= 0) settings->setIntegerForKey(kBehindSinceKey, -1);
}

// With no time server: whether a clock behind the verified time has stood so for the grace (starting it if not),
// counted on the last time a server vouched for when one has, else on the device clock.
bool behindForTheGrace(long now) {
    auto* settings = engine::UserDefault::getInstance();
    const int64_t vouched = settings->getIntegerForKey(kVouchedKey, -1);
    const bool onServerClock = vouched >= 0;
    const long clock = onServerClock ? static_cast<long>(vouched) : now;
    const int64_t since = settings->getIntegerForKey(kBehindSinceKey, -1);
    const bool sameClock = settings->getBoolForKey(kBehindSinceServerKey, false) == onServerClock;
    if (since < 0 || !sameClock || clock < since) {
        settings->setIntegerForKey(kBehindSinceKey, clock);
        settings->setBoolForKey(kBehindSinceServerKey, onServerClock);
        return false;
    }
    return clock - since >= TimeUtil::kBehindGrace;
}

}  // namespace

void TimeUtil::setTimeServerUrl(const std::string& url) {
    state().serverUrl = url;
    state().verifying = false;
    ++state().generation;
}

const std::string& TimeUtil::getTimeServerUrl() { return state().serverUrl; }

void TimeUtil::setTimeTolerance(long seconds) { state().tolerance = seconds < 0 ? -seconds : seconds; }

long TimeUtil::getTimeTolerance() { return state().tolerance; }

bool TimeUtil::isVerifying() { return state().verifying; }

void TimeUtil::keepClockCheckIn(UserRecords::UserVerifiedTime* verified, UserRecords::UserStatus* status) {
    state().verified = verified;
    state().status = status;
}

bool TimeUtil::getLastVerdict() { return state().lastVerdict; }

void TimeUtil::setLastVerdict(bool trusted) { state().lastVerdict = trusted; }

bool TimeUtil::hasServerAnswered() { return state().serverAnswered; }

void TimeUtil::setServerAnswered(bool answered) { state().serverAnswered = answered; }

bool TimeUtil::isConsistedWithTheTime() {
    UserRecords::UserVerifiedTime& verified = verifiedRow();
    const long now = getNow();
    const bool serverDisagrees = !state().serverUrl.empty() &&
                                 std::labs(static_cast<long>(verified.timeDifference)) > state().tolerance;
    bool behind = now < verified.lastVerifiedTime;
    if (behind && state().serverUrl.empty() && behindForTheGrace(now)) {
        engine::Log::info("device clock stood behind the last verified time for the grace; trusting it again");
        behind = false;
    }
    const bool trusted = !serverDisagrees && !behind;
    if (trusted) acceptClockAt(now);
    // The latest verdict, for readers of the scene flag.
    state().lastVerdict = trusted;
    return trusted;
}

void TimeUtil::noteServerTime(long serverNow) {
    if (serverNow <= 0) return;
    engine::UserDefault::getInstance()->setIntegerForKey(kVouchedKey, serverNow);
}

long TimeUtil::getLastServerTime() {
    return static_cast<long>(engine::UserDefault::getInstance()->getIntegerForKey(kVouchedKey, -1));
}

void TimeUtil::applyServerTime(long serverNow) {
    noteServerTime(serverNow);
    UserRecords::UserVerifiedTime& verified = verifiedRow();
    const long now = getNow();
    const long difference = now - serverNow;
    verified.timeDifference = difference;
    state().serverAnswered = true;
    if (std::labs(difference) <= state().tolerance) {
        acceptClockAt(now);
        state().lastVerdict = true;
        statusRow().verifiedTimeResult = true;
    } else {
        engine::Log::warning("device clock differs from the time server by %ld s", difference);
        state().lastVerdict = false;
        statusRow().verifiedTimeResult = false;
    }
}

void TimeUtil::verifyTime() {
    const bool trusted = isConsistedWithTheTime();
    statusRow().verifiedTimeResult = trusted;
    if (!trusted) engine::Log::warning("device clock stands before the last verified time");
    CheckState& s = state();
    if (s.serverUrl.empty() || s.verifying) return;
    s.verifying = true;
    const unsigned generation = ++s.generation;
    TimeCheckSource::fetchServerTime(s.serverUrl, [generation](long serverNow) {
        CheckState& current = state();
        if (generation != current.generation) return;
        current.verifying = false;
        if (serverNow < 0) {
            engine::Log::info("time server gave no usable date; keeping the last verdict");
            return;
        }
        applyServerTime(serverNow);
    });
}

long TimeUtil::parseHttpDate(const std::string& text) {
    // IMF-fixdate, the form HTTP servers send: "Sun, 06 Nov 1994 08:49:37 GMT".
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const size_t comma = text.find(", ");
    if (comma == std::string::npos) return -1;
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char month[4] = {0};
    char zone[4] = {0};
    int consumed = 0;
    if (std::sscanf(text.c_str() + comma + 2, "%2d %3s %4d %2d:%2d:%2d %3s%n", &day, month, &year, &hour, &minute,
                    &second, zone, &consumed) != 7) {
        return -1;
    }
    if (std::strcmp(zone, "GMT") != 0) return -1;
    int monthIndex = -1;
    for (int i = 0; i < 12; ++i) {
        if (std::strcmp(month, kMonths[i]) == 0) monthIndex = i;
    }
    if (monthIndex < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1970) return -1;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = monthIndex;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<long>(timegm(&fields));
}

}  // namespace VDUtil
