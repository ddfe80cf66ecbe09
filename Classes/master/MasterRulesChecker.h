// The checker behind MasterRules::check, for the files that hold its rules: MasterRules.cpp (the entry points and
// the readers of values as the game reads them), MasterRulesGame.cpp (the game's own tables: version, moisture,
// laboratory, parameters, words, tutorial and medals, and what every table keeps: ids and column ranges) and
// MasterRulesKinds.cpp (the sprout kinds with their prices, rank-ups, weights and conditions, the ranking events
// and the other tables). Only these files include it.
//
// The ranges, and why each is where it is:
// - money (prices, rank-up prices, grade costs, base selling prices): 0 to 10^12 yen. The dearest shipped value is
//   1.2 * 10^8; a trillion leaves room for any catalogue, keeps a document's number exact (below 2^53) and keeps the
//   player's unsigned 64-bit yen millions of pulls away from its end.
// - counts, thresholds and intervals (pick counts, medal thresholds, growth intervals, run times, the parameters
//   read as milliseconds or seconds): 0 to 10^9. The player's counters are 32-bit, so a threshold past a billion
//   could never be reached, and a billion milliseconds is eleven days.
// - probabilities: 0 to 100 (percent). Flags: 0 or 1.
// - grades: 1 to the laboratory's row count, at most 14 (the weights' columns and the backgrounds stop there).
//   Ranks: 1 to 5. Versions: 0 to 2^31-1 (kept as 32-bit integers).
// - lottery weights: 0 to 10^6, so 999 kinds sum within 32 bits.
// - the spray ceiling "maxSprayCount": 1 to 10^4, a stock the refill fills within weeks; "videoRecoveryCount"
//   within the same.
// - sprout ids 1 to 999 and medal ids 1 to 999 (their pictures are numbered so), event pictures 1 to 9999.
// - any other whole-number column: what a 32-bit integer holds; any other decimal: -10^9 to 10^9.
//
// One Checker judges one catalogue once; stateless between calls, any thread.
#pragma once

#include "master/MasterRules.h"
#include "util/NumberUtil.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace MasterRules::detail {

inline constexpr double kLargestCount = 1e9;
inline constexpr double kLargestWeight = 1e6;
inline constexpr double kLargestSprayCount = 1e4;

// The money columns, kept within 0 to kLargestMoney yen.
bool isMoneyColumn(const std::string& table, std::string_view column);
// A number as the game reads it from text: decimal, finite, the whole text ("5", "1.5", "5.000000"). Nothing for
// text that is no such number (the linter's type check names it; the game reads it as 0).
std::optional<double> parseNumber(const std::string& text);
// The whole number the game reads from a whole-number column (its integer part), when it is one the rules can
// compare as a key; values beyond that are judged by the ranges only.
std::optional<long long> parseInteger(const std::string& text);
// The ranking service's rule for an event id, which it carries in paths and keys: 1 to 64 of A-Z a-z 0-9 _ . -
bool isUrlSafeId(const std::string& id);
// "%Y-%m-%d %H:%M:%S" with a real calendar date and clock time.
bool isValidDate(const std::string& s);
// HHMM as the time-of-day rule reads it ("930" is 09:30).
bool isValidClock(const std::string& s);
// "H:MM" or "HH:MM".
bool isValidPushTime(const std::string& s);
// Dot-separated decimal numbers, as the version check splits them.
bool isValidVersion(const std::string& s);
std::string quoted(const std::string& s);

class Checker {
public:
    Checker(const Catalogue& catalogue, const std::set<std::string>* judged, std::vector<Violation>& faults)
        : m_catalogue(catalogue), m_judged(judged), m_faults(faults) {}

    void run() {
        collectKeys();
        checkVersion();
        checkHumidity();
        checkLaboratory();
        checkParameters();
        checkWords();
        checkTutorial();
        checkMedals();
        checkSprouts();
        checkConditions();
        checkEvents();
        checkOthers();
        checkIds();
        checkColumnRanges();
    }

private:
    // ---- access ----
    const Table* table(const std::string& name) const {
        const auto it = m_catalogue.find(name);
        return it == m_catalogue.end() ? nullptr : &it->second;
    }
    // A table that is there and whose own faults are asked for. The others are read only for what the judged ones
    // refer to (the tables in kReferencedTables).
    const Table* judged(const std::string& name) const {
        return m_judged && !m_judged->count(name) ? nullptr : table(name);
    }
    void fault(const Table& t, int line, std::string_view column, kFamily family, const std::string& message) {
        fault(t.getName(), line, column, family, message);
    }
    void fault(const std::string& tableName, int line, std::string_view column, kFamily family,
               const std::string& message) {
        if (judged(tableName)) m_faults.push_back({tableName, line, std::string(column), family, message});
    }
    std::optional<long long> integer(const Table& t, const Row& row, std::string_view column) const {
        return parseInteger(t.field(row, column));
    }
    std::optional<double> real(const Table& t, const Row& row, std::string_view column) const {
        return parseNumber(t.field(row, column));
    }
    // The rows of a judged table.
    template <class Fn>
    void rows(const std::string& name, Fn fn) {
        if (const Table* t = judged(name))
            for (const auto& row : t->getRows()) fn(*t, row);
    }
    // The rows of a table whatever is judged: what the rules of other tables refer to.
    template <class Fn>
    void referencedRows(const std::string& name, Fn fn) {
        if (const Table* t = table(name))
            for (const auto& row : t->getRows()) fn(*t, row);
    }

    // ---- value rules ----
    void requireRange(const Table& t, const Row& row, std::string_view column, double low, double high,
                      const std::string& why = "") {
        auto v = real(t, row, column);
        if (v && (*v < low || *v > high)) {
            const std::string range = "from " + trimNumber(low) + " to " + trimNumber(high);
            fault(t, row.line, column, kFamily::kBadValue,
                  quoted(t.field(row, column)) + " is out of range: expected " + range +
                      (why.empty() ? "" : " (" + why + ")"));
        }
    }
    void requireFlag(const Table& t, const Row& row, std::string_view column) {
        auto v = integer(t, row, column);
        if (v && *v != 0 && *v != 1)
            fault(t, row.line, column, kFamily::kBadValue, "a flag is 0 or 1, found " + quoted(t.field(row, column)));
    }
    void requireProbability(const Table& t, const Row& row, std::string_view column = "probability") {
        requireRange(t, row, column, 0, 100, "a percent");
    }
    void requireCount(const Table& t, const Row& row, std::string_view column) {
        requireRange(t, row, column, 0, kLargestCount, "a count, threshold or interval");
    }
    void requireMoney(const Table& t, const Row& row, std::string_view column) {
        requireRange(t, row, column, 0, static_cast<double>(kLargestMoney), "yen");
    }
    // A sprout id the base table has; any id when there is no base table to judge by.
    bool knownSprout(double id) const {
        return !table("base") || m_sprouts.count(VDUtil::NumberUtil::toInteger<long long>(id)) > 0;
    }
    void requireSprout(const Table& t, const Row& row, std::string_view column) {
        auto v = integer(t, row, column);
        if (v && !knownSprout(*v))
            fault(t, row.line, column, kFamily::kDanglingId,
                  "sprout " + std::to_string(*v) + " has no row in the base table");
    }
    void requireGrade(const Table& t, const Row& row, std::string_view column, bool zeroAllowed) {
        auto v = integer(t, row, column);
        if (!v || m_gradeCount == 0) return;
        if ((*v == 0 && zeroAllowed) || (*v >= 1 && *v <= m_gradeCount)) return;
        fault(t, row.line, column, kFamily::kDanglingId,
              "laboratory grade " + std::to_string(*v) + " does not exist (grades 1 to " +
                  std::to_string(m_gradeCount) + " in the laboratory table)");
    }
    void requireDate(const Table& t, const Row& row, std::string_view column, bool emptyAllowed) {
        const std::string& text = t.field(row, column);
        if (text.empty() && emptyAllowed) return;
        if (!isValidDate(text))
            fault(t, row.line, column, kFamily::kBadDate,
                  quoted(text) + " is not a date of the form \"%Y-%m-%d %H:%M:%S\"");
    }
    void requireDateOrder(const Table& t, const Row& row, const std::string& first, const std::string& second) {
        const std::string& a = t.field(row, first);
        const std::string& b = t.field(row, second);
        if (isValidDate(a) && isValidDate(b) && b < a)
            fault(t, row.line, second, kFamily::kBadDate,
                  second + " " + quoted(b) + " lies before " + first + " " + quoted(a));
    }
    void requireVersion(const Table& t, const Row& row, std::string_view column) {
        const std::string& text = t.field(row, column);
        if (!isValidVersion(text))
            fault(t, row.line, column, kFamily::kBadValue, quoted(text) + " is not a version such as \"1.2.0\"");
    }
    void requireText(const Table& t, const Row& row, std::string_view column) {
        if (t.field(row, column).empty()) fault(t, row.line, column, kFamily::kBadValue, "the text is empty");
    }
    // One row per key value in a table keyed by that column.
    template <class Key>
    void requireUniqueKey(const std::string& name, std::string_view column,
                          std::optional<Key> (*parse)(const Table&, const Row&, std::string_view)) {
        std::map<Key, int> seen;
        rows(name, [&](const Table& t, const Row& row) {
            auto key = parse(t, row, column);
            if (!key) return;
            auto [it, fresh] = seen.emplace(*key, row.line);
            if (!fresh)
                fault(t, row.line, column, kFamily::kDuplicateId,
                      quoted(t.field(row, column)) + " is already used on line " + std::to_string(it->second));
        });
    }
    static std::optional<long long> intKey(const Table& t, const Row& row, std::string_view c) {
        return parseInteger(t.field(row, c));
    }
    static std::optional<std::string> textKey(const Table& t, const Row& row, std::string_view c) {
        return t.field(row, c);
    }
    static std::string trimNumber(double v) {
        std::string s = std::to_string(v);
        while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
            bool dot = s.back() == '.';
            s.pop_back();
            if (dot) break;
        }
        return s;
    }

    // ---- checks: the game's own tables (MasterRulesGame.cpp) ----
    void collectKeys();
    void checkVersion();
    void checkHumidity();
    void checkLaboratory();
    void checkParameters();
    bool hasKeyWithBadValue(const std::string& name, const std::string& key);
    void checkWords();
    void checkTutorial();
    void checkMedals();

    // ---- checks: the kinds, their conditions, the events and the other tables (MasterRulesKinds.cpp) ----
    void requireSproutParameter(const Table& t, const Row& row, std::string_view column);
    // Tables with one row per sprout kind: each row names a sprout, each sprout has a row (when `everySprout`).
    void perSprout(const std::string& name, bool everySprout);
    void checkSprouts();
    void checkWeights();
    void checkConditions();
    void checkEvents();
    void checkOthers();

    // ---- checks of every table (MasterRulesGame.cpp) ----
    // Every table keys its rows by id.
    void checkIds();
    // The range every numeric column keeps whatever it means, for the columns no rule above has judged: whole
    // numbers fit the game's 32-bit integers (money its own range), decimals stay within a billion either way.
    void checkColumnRanges();

    std::map<std::string, std::pair<double, int>> m_parameters;  // key -> value, line

    // Orders (table, line, column) keys held as strings or looked up as views alike, so a lookup copies no name.
    struct FaultKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const std::string_view tableA = std::get<0>(a), tableB = std::get<0>(b);
            if (tableA != tableB) return tableA < tableB;
            if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
            return std::string_view(std::get<2>(a)) < std::string_view(std::get<2>(b));
        }
    };

    const Catalogue& m_catalogue;
    const std::set<std::string>* m_judged;  // null: every table
    std::vector<Violation>& m_faults;
    std::set<long long> m_sprouts;
    std::set<long long> m_unlockable;
    std::set<std::string> m_applications;
    int m_gradeCount = 0;
};

}  // namespace MasterRules::detail
