// The rules' entry points, their faults as text, the tables as the rules see them, and the readers of values as the
// game reads them (numbers, dates, clock times, versions, ids). The rules themselves are in MasterRulesGame.cpp and
// MasterRulesKinds.cpp, the checker that runs them in MasterRulesChecker.h.
#include "master/MasterRules.h"
#include "master/MasterRulesChecker.h"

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

namespace detail {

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

}  // namespace detail

using detail::Checker;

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
