// VDUtil::TimeUtil: the game's clock, date texts, periods and the device-clock check.
//
// Time is whole seconds since the epoch from engine::WallClock (never the system clock directly), so tests and
// scripted play fix it. Calendar decisions (new day, periods, time-of-day windows) use the local time zone (TZ).
// Master-data date texts have the form "%Y-%m-%d %H:%M:%S"; applyTimezone appends the master data's zone
// (" +0900"), which convertDate then honours, so an event starts at the same instant on every device.
//
// The device-clock check (verifyTime / isConsistedWithTheTime, TimeCheck.cpp) keeps its bookkeeping in the game
// state's time-verification record and status row, which the game state hands in when it is made
// (keepClockCheckIn); see the comments there. Engine thread only.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "database/UserRecords.h"

namespace VDUtil {

class TimeUtil {
public:
    // Current time, whole seconds since the epoch.
    static long getNow();

    // Local time parsed from the start of `text` ("%Y-%m-%d %H:%M:%S"); a trailing numeric zone "+HHMM"/"-HHMM"
    // (as applyTimezone writes it) is honoured, anything else after the pattern is ignored. 0 when the text does
    // not match. The bool is not used.
    static long convertDate(const std::string& text, bool unused = false);
    // "%04d/%02d/%02d" of the local date of t.
    static std::string convertDateToString(long t);
    // Month, "monthText", day, "dayText", hour:minute of the local time of t.
    static std::string convertDateToMonthDay(long t);
    // "lessThanOneMinute", whole minutes, hours or days with their words.
    static std::string getRemainingTimeMessage(long seconds);
    // 0 when t's local date is today, 1 when it is yesterday's (now - 86400), 2 otherwise.
    static int getLastDateType(long t);
    // The same against the given now.
    static int getLastDateType(long t, long now);
    // convertDate(start) <= now <= convertDate(end). The bool is not used.
    static bool isDuringTheTerm(const std::string& start, const std::string& end, bool unused = false);
    // The same at the given now.
    static bool isDuringTheTermAt(const std::string& start, const std::string& end, long now);
    // Whether both texts fall on the same local calendar day.
    static bool isOneDayDuringTheTerm(const std::string& a, const std::string& b, bool unused = false);
    // Time-of-day window of HHMM integers, ends included; start > end is the span from end to start.
    static bool isDuringTheTime(const std::string& start, const std::string& end);
    static bool isDuringTheTimeAt(const std::string& start, const std::string& end, long now);
    // The same for a local time of day already known, as hour * 100 + minute (a draw reads the clock once for all
    // its time-of-day rows).
    static bool isDuringTheTimeOfDay(const std::string& start, const std::string& end, int hourMinute);
    // hour * 100 + minute of the local time of `when`.
    static int localHourMinute(long when);
    // text + " " + sign + |parameter "timezone"| as 4 digits ("+" above 0, "-" otherwise).
    static std::string applyTimezone(const std::string& text);
    static std::string applyTimezone(const std::string& text, int zone);
    // convertDate(applyTimezone(text)): a master-data date as an instant. The lottery and the ranking count read
    // the same few dates at every draw and pull, so each reading is kept while the "timezone" parameter stays.
    static long convertMasterDate(const std::string& text);
    // isDuringTheTerm of two master-data dates (convertMasterDate each).
    static bool isDuringTheMasterTerm(const std::string& start, const std::string& end);
    // The same with the master data's zone (the parameter "timezone") and now given.
    static bool isDuringTheMasterTermAt(const std::string& start, const std::string& end, int zone, long now);

    // Local calendar fields of t. The last second converted is kept (the lottery asks for the time of day at
    // every draw) as long as the zone stays the same.
    static std::tm toLocal(long t);

    // ---- Device-clock check ----
    // The clock is not trusted when it stands before the last time the game verified, or when the time server's
    // last answer differed from it by more than the tolerance. While trusted, each call moves the verified time up
    // to now. With no time server, a clock that has stood behind the verified time for kBehindGrace seconds is
    // trusted again, counted on the last time a server vouched for (see TimeCheck.cpp). Cheap: no I/O beyond the
    // stored settings.
    static bool isConsistedWithTheTime();
    // The rows the check keeps its bookkeeping in: the time-verification row and the status row (the random
    // fever's last time, the verdict a save keeps). Null for none: the check then works on rows of its own, as a
    // new game's would be.
    static void keepClockCheckIn(UserRecords::UserVerifiedTime* verified, UserRecords::UserStatus* status);
    // The latest verdict, and whether a time server's answer has come since the game started (the scene flags
    // show both).
    static bool getLastVerdict();
    static void setLastVerdict(bool trusted);
    static bool hasServerAnswered();
    static void setServerAnswered(bool answered);
    static constexpr long kBehindGrace = 86400;
    // Records now as verified when the clock is trusted, and, when a time server is configured, asks it for its
    // time (HTTP "Date" header); the answer arrives on the engine thread and settles the server part of the check.
    static void verifyTime();

    // Time server: an http(s) address answering with a "Date" header (the master-data server serves). By default
    // the master-data base address when it is http(s); empty turns the server check off.
    static void setTimeServerUrl(const std::string& url);
    static const std::string& getTimeServerUrl();
    // Largest accepted difference between device and server, seconds (default 300).
    static void setTimeTolerance(long seconds);
    static long getTimeTolerance();
    // Whether a time-server request is in flight.
    static bool isVerifying();
    // Applies a server time as if it had just arrived (the HTTP answer goes through here).
    static void applyServerTime(long serverNow);
    // A server's own clock, as its answer gave it (the ranking service's "now", checked where it enters): the last
    // time a server vouched for, which the grace above is counted on. Kept in the stored settings.
    static void noteServerTime(long serverNow);
    // The last time a server vouched for; -1 before any has.
    static long getLastServerTime();
    // Parses an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"); -1 when malformed.
    static long parseHttpDate(const std::string& text);
};

}  // namespace VDUtil
