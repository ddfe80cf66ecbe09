// Text-to-value conversions of database rows for GameManager (a row is column name → text; a missing column reads
// as empty text). Lenient, as the C library reads numbers: text without a number gives 0, and a number beyond what
// the target type holds gives its nearest end (never undefined behaviour). Internal to Manager/.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

namespace GameManagerConvert {

using Row = std::map<std::string, std::string>;

inline const std::string& text(const Row& row, const char* column) {
    static const std::string kEmpty;
    auto found = row.find(column);
    return found == row.end() ? kEmpty : found->second;
}
// strtoll already saturates at the ends of long long; the narrower types are clamped to their own ends.
template <class Integer>
Integer clampedInteger(const std::string& value) {
    const long long v = std::strtoll(value.c_str(), nullptr, 10);
    if (v < static_cast<long long>(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
    if (v > static_cast<long long>(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(v);
}
inline int toInt(const Row& row, const char* column) { return clampedInteger<int>(text(row, column)); }
inline long toLong(const Row& row, const char* column) { return clampedInteger<long>(text(row, column)); }
inline int64_t toInt64(const Row& row, const char* column) { return clampedInteger<int64_t>(text(row, column)); }
inline uint64_t toUInt64(const Row& row, const char* column) {
    return std::strtoull(text(row, column).c_str(), nullptr, 10);
}
inline float toFloat(const Row& row, const char* column) {
    const double v = std::strtod(text(row, column).c_str(), nullptr);
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (v > kLargest) return std::numeric_limits<float>::max();
    if (v < -kLargest) return std::numeric_limits<float>::lowest();
    return v == v ? static_cast<float>(v) : 0.0f;
}
inline bool toBool(const Row& row, const char* column) { return text(row, column) == "1"; }

}  // namespace GameManagerConvert
