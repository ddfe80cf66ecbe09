#include "master/MasterRules.h"

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "database/DatabaseSchema.h"
#include "master/GameKeys.h"
#include "util/NumberUtil.h"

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

namespace MasterRules {

const char* familyName(kFamily family) {
    switch (family) {
        case kFamily::kStructure: return "structure";
        case kFamily::kType: return "wrong-type";
        case kFamily::kMissingKey: return "missing-key";
        case kFamily::kDuplicateId: return "duplicate-id";
        case kFamily::kDanglingId: return "dangling-id";
        case kFamily::kBadDate: return "bad-date";
        case kFamily::kBadValue: return "bad-value";
        case kFamily::kMissingAsset: return "missing-asset";
    }
    return "fault";
}

std::string Violation::toString() const {
    std::string out = "table " + table;
    if (line > 0) out += ", row " + std::to_string(line);
    if (!column.empty()) out += ", column " + column;
    return out + ": " + familyName(family) + ": " + message;
}

Table::Table(std::string name, std::vector<std::string> header, std::vector<Row> rows)
    : m_name(std::move(name)), m_header(std::move(header)), m_rows(std::move(rows)) {
    for (std::size_t i = 0; i < m_header.size(); ++i) m_index.emplace(m_header[i], i);
}

const std::string& Table::field(const Row& row, std::string_view column) const {
    static const std::string kEmpty;
    const auto it = m_index.find(column);
    if (it == m_index.end() || it->second >= row.fields.size()) return kEmpty;
    return row.fields[it->second];
}

namespace {

constexpr double kLargestCount = 1e9;
constexpr double kLargestWeight = 1e6;
constexpr double kLargestSprayCount = 1e4;

bool isMoneyColumn(const std::string& table, std::string_view column) {
    if (table == "laboratory") return column == "cost" || column == "baseSellingPrice";
    if (table == "price") return column.starts_with("rank");
    if (table == "rankUpCondition") return column.ends_with("Price");
    return false;
}

// A number as the game reads it from text: decimal, finite, the whole text ("5", "1.5", "5.000000"). Nothing for
// text that is no such number (the linter's type check names it; the game reads it as 0).
std::optional<double> parseNumber(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    for (char c : text)
        if (c == 'x' || c == 'X' || c == 'n' || c == 'N' || c == 'i' || c == 'I') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The whole number the game reads from a whole-number column (its integer part), when it is one the rules can
// compare as a key; values beyond that are judged by the ranges only.
std::optional<long long> parseInteger(const std::string& text) {
    const auto value = parseNumber(text);
    if (!value || std::fabs(*value) > 1e15) return std::nullopt;
    return VDUtil::NumberUtil::toInteger<long long>(*value);
}

// The ranking service's rule for an event id, which it carries in paths and keys: 1 to 64 of A-Z a-z 0-9 _ . -
bool isUrlSafeId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

bool isDigits(const std::string& s, std::size_t from, std::size_t count) {
    if (from + count > s.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// "%Y-%m-%d %H:%M:%S" with a real calendar date and clock time.
bool isValidDate(const std::string& s) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return false;
    if (!isDigits(s, 0, 4) || !isDigits(s, 5, 2) || !isDigits(s, 8, 2) || !isDigits(s, 11, 2) || !isDigits(s, 14, 2) ||
        !isDigits(s, 17, 2))
        return false;
    int year = std::stoi(s.substr(0, 4)), month = std::stoi(s.substr(5, 2)), day = std::stoi(s.substr(8, 2));
    int hour = std::stoi(s.substr(11, 2)), minute = std::stoi(s.substr(14, 2)), second = std::stoi(s.substr(17, 2));
    if (year < 1970 || year > 2037 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day >= 1 && day <= days;
}

// HHMM as the time-of-day rule reads it ("930" is 09:30).
bool isValidClock(const std::string& s) {
    auto value = parseInteger(s);
    if (!value || s[0] == '-' || s[0] == '+') return false;
    return *value >= 0 && *value <= 2359 && *value % 100 < 60;
}

// "H:MM" or "HH:MM".
bool isValidPushTime(const std::string& s) {
    auto colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 || s.size() != colon + 3) return false;
    if (!isDigits(s, 0, colon) || !isDigits(s, colon + 1, 2)) return false;
    return std::stoi(s.substr(0, colon)) < 24 && std::stoi(s.substr(colon + 1)) < 60;
}

// Dot-separated decimal numbers, as the version check splits them.
bool isValidVersion(const std::string& s) {
    if (s.empty() || s.front() == '.' || s.back() == '.') return false;
    bool lastDot = false;
    for (char c : s) {
        if (c == '.') {
            if (lastDot) return false;
            lastDot = true;
        } else if (c < '0' || c > '9') {
            return false;
        } else {
            lastDot = false;
        }
    }
    return true;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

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

    // ---- checks ----
    void collectKeys() {
        referencedRows("base", [&](const Table& t, const Row& row) {
            if (auto id = integer(t, row, "sproutId")) m_sprouts.insert(*id);
        });
        referencedRows("laboratory", [&](const Table&, const Row&) { ++m_gradeCount; });
        referencedRows("installedApplication",
                       [&](const Table& t, const Row& row) { m_applications.insert(t.field(row, "key")); });
        referencedRows("unlockCondition", [&](const Table& t, const Row& row) {
            if (auto id = integer(t, row, "sproutId")) m_unlockable.insert(*id);
        });
    }

    void checkVersion() {
        const Table* t = judged("version");
        if (!t) return;
        if (t->getRows().size() != 1) fault(*t, 0, "", kFamily::kBadValue, "the version table holds exactly one row");
        for (const auto& row : t->getRows()) {
            if (auto id = integer(*t, row, "id"); id && *id != 0)
                fault(*t, row.line, "id", kFamily::kBadValue, "the version row has id 0");
            for (const char* c : {"game", "sprout", "sproutEvent"})
                requireRange(*t, row, c, 0, static_cast<double>(DatabaseSchema::kLargestVersion),
                             "the game keeps versions as 32-bit integers");
            requireFlag(*t, row, "everyTimeUpdate");
        }
    }

    void checkHumidity() {
        if (!judged("humidity")) return;
        std::set<long long> levels;
        rows("humidity", [&](const Table& t, const Row& row) {
            auto id = integer(t, row, "id");
            if (id) levels.insert(*id);
            if (id && (*id < 1 || *id > 5))
                fault(t, row.line, "id", kFamily::kBadValue,
                      "moisture levels are 1 to 5, found " + std::to_string(*id));
            requireRange(t, row, "runTime", 1000, kLargestCount,
                         "milliseconds a full level lasts; below 1000 divides by zero");
            requireCount(t, row, "water");
            requireText(t, row, "name");
        });
        for (int level = 1; level <= 5; ++level)
            if (!levels.count(level))
                fault("humidity", 0, "id", kFamily::kMissingKey,
                      "moisture level " + std::to_string(level) + " has no row");
    }

    void checkLaboratory() {
        if (!judged("laboratory")) return;
        std::set<long long> grades;
        rows("laboratory", [&](const Table& t, const Row& row) {
            if (auto id = integer(t, row, "id")) grades.insert(*id);
            requireMoney(t, row, "cost");
            requireMoney(t, row, "baseSellingPrice");
            requireFlag(t, row, "secret");
            requireText(t, row, "name");
        });
        if (m_gradeCount > 14)
            fault("laboratory", 0, "id", kFamily::kBadValue,
                  "the lottery weighs 14 grades at most, found " + std::to_string(m_gradeCount));
        for (int g = 1; g <= m_gradeCount; ++g)
            if (!grades.count(g))
                fault("laboratory", 0, "id", kFamily::kMissingKey,
                      "grades run 1 to " + std::to_string(m_gradeCount) + " without gaps; grade " + std::to_string(g) +
                          " has no row");
    }

    std::map<std::string, std::pair<double, int>> m_parameters;  // key -> value, line

    void checkParameters() {
        if (!judged("parameter")) return;
        requireUniqueKey<std::string>("parameter", "key", &Checker::textKey);
        rows("parameter", [&](const Table& t, const Row& row) {
            const std::string& key = t.field(row, "key");
            if (auto v = real(t, row, "value")) m_parameters[key] = {*v, row.line};
        });
        for (auto key : GameKeys::kParameterKeys)
            if (!m_parameters.count(std::string(key)) && !hasKeyWithBadValue("parameter", std::string(key)))
                fault("parameter", 0, "key", kFamily::kMissingKey,
                      "the game reads parameter " + quoted(std::string(key)));
        const Table& t = *table("parameter");
        auto check = [&](const std::string& key, double low, double high, const std::string& why) {
            auto it = m_parameters.find(key);
            if (it == m_parameters.end()) return;
            double v = it->second.first;
            if (v < low || v > high)
                fault(t, it->second.second, "value", kFamily::kBadValue, key + " = " + trimNumber(v) + ": " + why);
        };
        check("maxFarmCount", 1, 17, "the field has 17 holes");
        check("sprayRecoveryInterval", 1000, kLargestCount, "milliseconds per spray; below 1000 divides by zero");
        check("humidityLevelUpThreshold", 1, kLargestCount, "sprays per moisture level, at least 1");
        check("feverTime", 1, kLargestCount, "milliseconds, above 0");
        check("infeedTextAnimBaseWidth", 1, kLargestCount, "a width, above 0");
        check("maxSprayCount", 1, kLargestSprayCount,
              "the spray ceiling: at least 1, and a stock the refill fills within weeks");
        check("videoRecoveryCount", 0, kLargestSprayCount, "sprays a video gives back");
        check("maxDailyPlayVideoAdCount", 0, 1000, "videos a day");
        check("randomFeverProbability", 0, 100, "a percent");
        check("maxBgmVolume", 0, 1, "the share of full volume at 100 %, 0 to 1");
        check("maxSeVolume", 0, 1, "the share of full volume at 100 %, 0 to 1");
        check("minInterstitialAdLaboratoryGrade", 1, kLargestGrade, "a grade");
        check("minPushDialogLaboratoryGrade", 1, kLargestGrade, "a grade");
        check("minGrowthWater", 1, kLargestCount, "water, above 0");
        check("timezone", -1200, 1400, "the offset from UTC as HHMM");
        auto minWater = m_parameters.find("minGrowthWater"), maxWater = m_parameters.find("maxGrowthWater");
        if (minWater != m_parameters.end() && maxWater != m_parameters.end() &&
            std::trunc(maxWater->second.first) < std::trunc(minWater->second.first))
            fault(t, maxWater->second.second, "value", kFamily::kBadValue, "maxGrowthWater is below minGrowthWater");
        for (const char* key : {"skinnyBeanSproutId", "reviewBonusBeanSproutId"}) {
            auto it = m_parameters.find(key);
            if (it != m_parameters.end() && !knownSprout(it->second.first))
                fault(t, it->second.second, "value", kFamily::kDanglingId,
                      std::string(key) + " names sprout " + trimNumber(it->second.first) +
                          ", which has no row in the base table");
        }
    }

    bool hasKeyWithBadValue(const std::string& name, const std::string& key) {
        bool found = false;
        rows(name, [&](const Table& t, const Row& row) { found = found || t.field(row, "key") == key; });
        return found;
    }

    void checkWords() {
        if (!judged("word")) return;
        requireUniqueKey<std::string>("word", "key", &Checker::textKey);
        std::set<std::string> keys;
        rows("word", [&](const Table& t, const Row& row) {
            const std::string& key = t.field(row, "key");
            keys.insert(key);
            if (GameKeys::contains(GameKeys::kWordKeys, key) && !GameKeys::contains(GameKeys::kOptionalWordValues, key))
                requireText(t, row, "value");
        });
        for (auto key : GameKeys::kWordKeys)
            if (!keys.count(std::string(key)))
                fault("word", 0, "key", kFamily::kMissingKey, "the game shows word " + quoted(std::string(key)));
    }

    void checkTutorial() {
        const Table* tt = judged("tutorial");
        if (!tt) return;
        requireUniqueKey<std::string>("tutorial", "key", &Checker::textKey);
        std::set<std::string> keys;
        std::set<long long> ids;
        rows("tutorial", [&](const Table& t, const Row& row) {
            keys.insert(t.field(row, "key"));
            if (auto id = integer(t, row, "id")) ids.insert(*id);
            requireFlag(t, row, "nextPage");
            requireRange(t, row, "delayShowPopup", 0, 60, "seconds before the page opens");
            requireText(t, row, "value");
        });
        for (auto key : GameKeys::kTutorialKeys)
            if (!keys.count(std::string(key)))
                fault("tutorial", 0, "key", kFamily::kMissingKey,
                      "the game asks for tutorial step " + quoted(std::string(key)));
        long long expected = 1;
        for (long long id : ids) {
            if (id != expected) {
                fault("tutorial", 0, "id", kFamily::kBadValue,
                      "steps are numbered 1, 2, 3 ... without gaps; step " + std::to_string(expected) + " is missing");
                break;
            }
            ++expected;
        }
        rows("tutorial", [&](const Table& t, const Row& row) {
            auto id = integer(t, row, "id");
            auto next = integer(t, row, "nextPage");
            if (id && next && *next == 1 && !ids.count(*id + 1))
                fault(t, row.line, "nextPage", kFamily::kDanglingId,
                      "the page chains to step " + std::to_string(*id + 1) + ", which has no row");
        });
    }

    void checkMedals() {
        if (!judged("medal")) return;
        requireUniqueKey<long long>("medal", "medalId", &Checker::intKey);
        requireUniqueKey<long long>("medal", "displayOrder", &Checker::intKey);
        std::set<std::string> types;
        rows("medal", [&](const Table& t, const Row& row) {
            const std::string& type = t.field(row, "type");
            types.insert(type);
            requireRange(t, row, "medalId", 1, 999, "medal pictures are numbered from medal 1 to 999");
            requireText(t, row, "name");
            if (!GameKeys::contains(GameKeys::kMedalRuleKeys, type)) {
                fault(t, row.line, "type", kFamily::kDanglingId, quoted(type) + " is no medal rule the game knows");
                return;
            }
            if (type == "existingSpecifiedTypeSprout") {
                requireSproutParameter(t, row, "parameter1");
                auto p3 = real(t, row, "parameter3");
                if (p3 && std::trunc(*p3) != 0) requireSproutParameter(t, row, "parameter3");
            }
            if (type == "holdSprout") requireRange(t, row, "parameter1", 0.1, kLargestCount, "seconds to hold");
        });
        for (auto key : GameKeys::kMedalRuleKeys)
            if (!types.count(std::string(key)))
                fault("medal", 0, "type", kFamily::kMissingKey, "no medal uses the rule " + quoted(std::string(key)));
    }

    void requireSproutParameter(const Table& t, const Row& row, std::string_view column) {
        auto v = real(t, row, column);
        if (v && !knownSprout(*v))
            fault(t, row.line, column, kFamily::kDanglingId,
                  "sprout " + trimNumber(std::trunc(*v)) + " has no row in the base table");
    }

    // Tables with one row per sprout kind: each row names a sprout, each sprout has a row (when `everySprout`).
    void perSprout(const std::string& name, bool everySprout) {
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

    void checkSprouts() {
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

    void checkWeights() {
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
                requireRange(t, row, column, 0, kLargestWeight,
                             "a lottery weight; 999 kinds of them sum within 32 bits");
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

    void checkConditions() {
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

    void checkEvents() {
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
            for (const char* c : {"start", "end", "afterRankingStart", "afterRankingEnd"})
                requireDate(t, row, c, false);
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
                              spans[j].to + ") overlaps event " + t->field(earlier, "id") + " (" + spans[i].from +
                              " to " + spans[i].to +
                              "): of two running events only the first counts, and an event running during "
                              "another's results keeps that result from being taken");
                }
    }

    void checkOthers() {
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

    // Every table keys its rows by id.
    void checkIds() {
        for (const auto& [name, t] : m_catalogue) {
            (void)t;
            requireUniqueKey<long long>(name, "id", &Checker::intKey);
        }
    }

    // The range every numeric column keeps whatever it means, for the columns no rule above has judged: whole
    // numbers fit the game's 32-bit integers (money its own range), decimals stay within a billion either way.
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

    void checkColumnRanges() {
        std::set<std::tuple<std::string, int, std::string>, FaultKeyLess> faulted;
        for (const auto& f : m_faults) faulted.emplace(f.table, f.line, f.column);
        for (const auto& [name, t] : m_catalogue) {
            const auto* declaration = DatabaseSchema::findTable(name);
            if (declaration == nullptr || !judged(name)) continue;
            for (const auto& column : declaration->columns) {
                const std::string_view doc = DatabaseSchema::documentDefinition(column.definition);
                if (doc == DatabaseSchema::kDocText) continue;
                const bool money = isMoneyColumn(name, column.name);
                const double low = doc == DatabaseSchema::kDocReal ? -kLargestCount : money ? 0.0 : -2147483648.0;
                const double high = doc == DatabaseSchema::kDocReal ? kLargestCount
                                    : money                         ? static_cast<double>(kLargestMoney)
                                                                    : 2147483647.0;
                for (const auto& row : t.getRows()) {
                    if (faulted.count(std::tuple<std::string_view, int, std::string_view>(name, row.line, column.name)))
                        continue;
                    requireRange(t, row, column.name, low, high,
                                 money                             ? "yen"
                                 : doc == DatabaseSchema::kDocReal ? "a decimal the game reads as a float"
                                                                   : "a whole number the game keeps in 32 bits");
                }
            }
        }
    }

    const Catalogue& m_catalogue;
    const std::set<std::string>* m_judged;  // null: every table
    std::vector<Violation>& m_faults;
    std::set<long long> m_sprouts;
    std::set<long long> m_unlockable;
    std::set<std::string> m_applications;
    int m_gradeCount = 0;
};

}  // namespace

std::vector<Violation> check(const Catalogue& catalogue) {
    std::vector<Violation> faults;
    Checker(catalogue, nullptr, faults).run();
    return faults;
}

std::vector<Violation> check(const Catalogue& catalogue, const std::set<std::string>& judged) {
    std::vector<Violation> faults;
    Checker(catalogue, &judged, faults).run();
    return faults;
}

}  // namespace MasterRules
