// The master-data rules of the sprout kinds and what hangs on them: one price, rank-up and weight row per kind, the
// lottery weights per grade, the date, time-of-day, existing-sprout and device conditions, the ranking events
// (ids, periods, overlaps, trophies), and the smaller tables (skinny sprouts, notifications, announcements,
// installed applications, the pictorial book).
#include "master/MasterRulesChecker.h"

#include "database/DatabaseSchema.h"
#include "master/GameKeys.h"
#include "util/NumberUtil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace MasterRules::detail {

void Checker::requireSproutParameter(const Table& t, const Row& row, std::string_view column) {
    auto v = real(t, row, column);
    if (v && !knownSprout(*v))
        fault(t, row.line, column, kFamily::kDanglingId,
              "sprout " + trimNumber(std::trunc(*v)) + " has no row in the base table");
}

// Tables with one row per sprout kind: each row names a sprout, each sprout has a row (when `everySprout`).
void Checker::perSprout(const std::string& name, bool everySprout) {
    if (!judged(name)) return;
    requireUniqueKey<long long>(name, "sproutId", &Checker::intKey);
    std::set<long long> seen;
    rows(name, [&](const Table& t, const Row& row) {
        requireSprout(t, row, "sproutId");
        if (auto id = integer(t, row, "sproutId")) seen.insert(*id);
    });
    if (!everySprout) return;
    for (long long id : m_sprouts)
        if (!seen.count(id))
            fault(name, 0, "sproutId", kFamily::kMissingKey, "sprout " + std::to_string(id) + " has no row");
}

void Checker::checkSprouts() {
    const Table* bt = judged("base");
    if (bt) {
        requireUniqueKey<long long>("base", "sproutId", &Checker::intKey);
        requireUniqueKey<long long>("base", "displayOrder", &Checker::intKey);
        long long count = static_cast<long long>(bt->getRows().size());
        rows("base", [&](const Table& t, const Row& row) {
            requireRange(t, row, "sproutId", 1, 999, "sprout pictures are numbered 000 to 998");
            requireText(t, row, "name");
            requireGrade(t, row, "minLaboratoryGrade", false);
            requireRange(t, row, "fixRank", 0, 5, "0 for a kind that can be researched, else its fixed rank");
            requireRange(t, row, "minimumRank", 1, 5);
            requireRange(t, row, "maximumRank", 1, 5);
            auto lo = integer(t, row, "minimumRank"), hi = integer(t, row, "maximumRank");
            if (lo && hi && *hi < *lo)
                fault(t, row.line, "maximumRank", kFamily::kBadValue, "maximumRank is below minimumRank");
            requireFlag(t, row, "rareBeanSprout");
            requireFlag(t, row, "notIncludeCompRate");
            requireRange(t, row, "ratioSellingPrice", 0, 1000, "times the grade's base selling price");
            requireRange(t, row, "displayOrder", 1, static_cast<double>(count),
                         "the book numbers its pages 1 to the number of sprouts");
            requireVersion(t, row, "androidVersion");
            requireVersion(t, row, "iOSVersion");
            if (!t.field(row, "url").empty() && t.field(row, "linkButtonText").empty())
                fault(t, row.line, "linkButtonText", kFamily::kBadValue, "a sprout with a url needs a button text");
        });
    }
    perSprout("price", true);
    perSprout("rankUpCondition", true);
    perSprout("relativeFrequency", true);
    std::map<long long, double> ratio;
    referencedRows("base", [&](const Table& t, const Row& row) {
        auto id = integer(t, row, "sproutId");
        auto r = real(t, row, "ratioSellingPrice");
        if (id && r) ratio[*id] = *r;
    });
    rows("price", [&](const Table& t, const Row& row) {
        for (int r = 1; r <= 5; ++r) requireMoney(t, row, "rank" + std::to_string(r));
        auto id = integer(t, row, "sproutId");
        auto p1 = integer(t, row, "rank1");
        if (id && p1 && *p1 == 0 && ratio.count(*id) && ratio[*id] <= 0)
            fault(t, row.line, "rank1", kFamily::kBadValue,
                  "the sprout would sell for nothing (give a price or a ratioSellingPrice)");
    });
    rows("rankUpCondition", [&](const Table& t, const Row& row) {
        for (int r = 2; r <= 5; ++r) {
            requireMoney(t, row, "rank" + std::to_string(r) + "Price");
            requireCount(t, row, "rank" + std::to_string(r) + "PickCount");
        }
    });
    checkWeights();
}

void Checker::checkWeights() {
    if (!judged("relativeFrequency") || !table("base")) return;
    std::map<long long, long long> minGrade;
    referencedRows("base", [&](const Table& t, const Row& row) {
        auto id = integer(t, row, "sproutId");
        auto g = integer(t, row, "minLaboratoryGrade");
        if (id && g) minGrade[*id] = *g;
    });
    std::vector<bool> drawable(15, false);
    rows("relativeFrequency", [&](const Table& t, const Row& row) {
        auto id = integer(t, row, "sproutId");
        for (int g = 1; g <= 14; ++g) {
            std::string column = "grade" + std::to_string(g);
            requireRange(t, row, column, 0, kLargestWeight, "a lottery weight; 999 kinds of them sum within 32 bits");
            auto w = integer(t, row, column);
            if (id && w && *w > 0 && minGrade.count(*id) && minGrade[*id] <= g && !m_unlockable.count(*id))
                drawable[g] = true;
        }
    });
    for (int g = 1; g <= m_gradeCount && g <= 14; ++g)
        if (!drawable[g])
            fault("relativeFrequency", 0, "grade" + std::to_string(g), kFamily::kBadValue,
                  "at grade " + std::to_string(g) +
                      " no kind open from the start has a weight above 0, so the lottery draws nothing");
}

void Checker::checkConditions() {
    perSprout("timeCondition", false);
    rows("timeCondition", [&](const Table& t, const Row& row) {
        for (const char* c : {"start", "end"})
            if (!isValidClock(t.field(row, c)))
                fault(t, row.line, c, kFamily::kBadDate,
                      quoted(t.field(row, c)) + " is not a clock time HHMM from 0 to 2359");
        requireProbability(t, row);
        requireCount(t, row, "nextGrowIntervalTime");
    });
    perSprout("existingSproutCondition", false);
    rows("existingSproutCondition", [&](const Table& t, const Row& row) {
        requireSprout(t, row, "targetSproutId");
        requireRange(t, row, "existingCount", 1, 17, "holes of the field");
        requireProbability(t, row);
        requireCount(t, row, "nextGrowIntervalTime");
    });
    perSprout("unlockCondition", false);
    rows("unlockCondition", [&](const Table& t, const Row& row) {
        requireSprout(t, row, "targetSproutId");
        requireRange(t, row, "pickCount", 1, kLargestCount);
        if (t.field(row, "sproutId") == t.field(row, "targetSproutId"))
            fault(t, row.line, "targetSproutId", kFamily::kBadValue, "a sprout cannot unlock itself");
    });
    if (judged("deviceCondition")) {
        requireUniqueKey<std::string>("deviceCondition", "deviceConditionId", &Checker::textKey);
        bool shake = false;
        rows("deviceCondition", [&](const Table& t, const Row& row) {
            const std::string& kind = t.field(row, "deviceConditionId");
            shake = shake || kind == GameKeys::kRequiredDeviceCondition;
            if (!GameKeys::contains(GameKeys::kDeviceConditionKinds, kind))
                fault(t, row.line, "deviceConditionId", kFamily::kDanglingId,
                      quoted(kind) + " is no device condition the game knows");
            requireSprout(t, row, "sproutId");
            requireProbability(t, row);
            requireCount(t, row, "nextGrowIntervalTime");
            if (kind == "lowBattery" || kind == "upperBattery")
                requireRange(t, row, "parameter1", 0, 100, "battery percent");
            if (kind == "deviceShaked") {
                requireRange(t, row, "parameter1", 1, 1000, "shake samples");
                requireRange(t, row, "parameter2", 0.01, 60, "seconds of the shake window");
            }
        });
        if (!shake)
            fault("deviceCondition", 0, "deviceConditionId", kFamily::kMissingKey,
                  "the shake recogniser reads the row \"deviceShaked\"");
    }
}

void Checker::checkEvents() {
    rows("videoCountCondition", [&](const Table& t, const Row& row) {
        requireCount(t, row, "count");
        requireDate(t, row, "start", false);
        requireDate(t, row, "end", false);
        requireDateOrder(t, row, "start", "end");
    });
    rows("feverCondition", [&](const Table& t, const Row& row) {
        requireProbability(t, row);
        requireCount(t, row, "feverInterval");
        requireDate(t, row, "start", false);
        requireDate(t, row, "end", false);
        requireDateOrder(t, row, "start", "end");
    });
    rows("dateCondition", [&](const Table& t, const Row& row) {
        requireSprout(t, row, "sproutId");
        requireGrade(t, row, "overrideMinLaboratoryGrade", true);
        bool noStart = t.field(row, "start").empty(), noEnd = t.field(row, "end").empty();
        if (noStart != noEnd)
            fault(t, row.line, noStart ? "start" : "end", kFamily::kBadDate,
                  "a period needs both a start and an end (or neither, for always); with one of them the row never "
                  "applies");
        requireDate(t, row, "start", noStart && noEnd);
        requireDate(t, row, "end", noStart && noEnd);
        requireDateOrder(t, row, "start", "end");
        const std::string& app = t.field(row, "installedApplication");
        if (!app.empty() && table("installedApplication") && !m_applications.count(app))
            fault(t, row.line, "installedApplication", kFamily::kDanglingId,
                  quoted(app) + " has no row in the installedApplication table");
        requireProbability(t, row);
        requireCount(t, row, "nextGrowIntervalTime");
        requireCount(t, row, "newSproutPopupGroupId");
        requireCount(t, row, "maxPickCount");
        if (!t.field(row, "overrideUrl").empty() && t.field(row, "overrideLinkButtonText").empty())
            fault(t, row.line, "overrideLinkButtonText", kFamily::kBadValue, "an override url needs a button text");
    });
    requireUniqueKey<std::string>("ranking", "lobiId", &Checker::textKey);
    // An event holds the calendar from its start to the end of its results period. Of two events running at
    // once only the first (in id order) counts pulls, and an event running during another's results period
    // keeps that result from being taken (the field asks for results only while no event runs). Dates are
    // texts of one form in the one zone of "timezone", so they compare as texts.
    struct Span {
        std::string from, to;
        const Row* row;
    };
    std::vector<Span> spans;
    rows("ranking", [&](const Table& t, const Row& row) {
        requireText(t, row, "lobiId");
        const std::string& lobiId = t.field(row, "lobiId");
        if (!lobiId.empty() && !isUrlSafeId(lobiId))
            fault(t, row.line, "lobiId", kFamily::kBadValue,
                  quoted(lobiId) +
                      " cannot stand in the ranking service's addresses: an event id is 1 to 64 letters, digits, "
                      "\"_\", \".\" or \"-\"");
        const std::string &start = t.field(row, "start"), &last = t.field(row, "afterRankingEnd");
        if (isValidDate(start) && isValidDate(last) && start <= last) spans.push_back({start, last, &row});
        requireText(t, row, "rankingName");
        requireSprout(t, row, "sproutId");
        for (const char* c : {"start", "end", "afterRankingStart", "afterRankingEnd"}) requireDate(t, row, c, false);
        requireDateOrder(t, row, "start", "end");
        requireDateOrder(t, row, "end", "afterRankingStart");
        requireDateOrder(t, row, "afterRankingStart", "afterRankingEnd");
        long long previous = 0;
        for (int k = 1; k <= 4; ++k) {
            std::string c = "getTrophyRanking" + std::to_string(k);
            auto v = integer(t, row, c);
            if (v && *v <= previous) {
                fault(t, row.line, c, kFamily::kBadValue,
                      "trophy thresholds rise: each above the one before and above 0");
                break;
            }
            if (v) previous = *v;
        }
        requireRange(t, row, "getRankingListLimit", 1, 1000, "names the ranking list shows");
        requireRange(t, row, "rankingFileId", 1, 9999, "event pictures are numbered from 1");
        requireVersion(t, row, "androidVersion");
        requireVersion(t, row, "iOSVersion");
    });
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    if (const Table* t = judged("ranking"))
        for (std::size_t j = 1; j < spans.size(); ++j)
            for (std::size_t i = 0; i < j; ++i) {
                if (spans[j].from > spans[i].to) continue;
                const Row &earlier = *spans[i].row, &later = *spans[j].row;
                fault(*t, later.line, "start", kFamily::kBadDate,
                      "event " + t->field(later, "id") + " (" + spans[j].from + " to the end of its results " +
                          spans[j].to + ") overlaps event " + t->field(earlier, "id") + " (" + spans[i].from + " to " +
                          spans[i].to +
                          "): of two running events only the first counts, and an event running during "
                          "another's results keeps that result from being taken");
            }
}

void Checker::checkOthers() {
    rows("skinnySprout", [&](const Table& t, const Row& row) {
        requireCount(t, row, "elapsedTime");
        requireProbability(t, row);
    });
    rows("localNotification", [&](const Table& t, const Row& row) {
        if (!isValidPushTime(t.field(row, "pushTime")))
            fault(t, row.line, "pushTime", kFamily::kBadDate,
                  quoted(t.field(row, "pushTime")) + " is not a clock time such as \"21:00\"");
        requireRange(t, row, "waitHour", 0, 24 * 366, "hours, at most a year");
        for (const char* c : {"text1", "text2", "text3"}) requireText(t, row, c);
    });
    rows("announce", [&](const Table& t, const Row& row) {
        requireDate(t, row, "dateFrom", false);
        requireDate(t, row, "dateTo", false);
        requireDateOrder(t, row, "dateFrom", "dateTo");
        requireFlag(t, row, "delFlg");
        requireText(t, row, "title");
    });
    requireUniqueKey<std::string>("installedApplication", "key", &Checker::textKey);
    rows("installedApplication", [&](const Table& t, const Row& row) { requireText(t, row, "key"); });
    rows("pictorialBook", [&](const Table& t, const Row& row) {
        requireCount(t, row, "pickTypeCount");
        requireText(t, row, "title");
    });
}

}  // namespace MasterRules::detail
