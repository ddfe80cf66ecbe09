// Text-to-value conversions of database rows for GameManager (a row is column name → text; a missing column reads
// as empty text). Lenient, as the C library reads numbers: text without a number gives 0. Internal to Manager/.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

namespace GameManagerConvert {

using Row = std::map<std::string, std::string>;

inline const std::string& text(const Row& row, const char* column) {
    static const std::string kEmpty;
    auto found = row.find(column);
    return found == row.end() ? kEmpty : found->second;
}
inline int toInt(const Row& row, const char* column) { return std::atoi(text(row, column).c_str()); }
inline long toLong(const Row& row, const char* column) { return std::atol(text(row, column).c_str()); }
inline int64_t toInt64(const Row& row, const char* column) { return std::atoll(text(row, column).c_str()); }
inline uint64_t toUInt64(const Row& row, const char* column) {
    return std::strtoull(text(row, column).c_str(), nullptr, 10);
}
inline float toFloat(const Row& row, const char* column) {
    return static_cast<float>(std::strtod(text(row, column).c_str(), nullptr));
}
inline bool toBool(const Row& row, const char* column) { return text(row, column) == "1"; }

}  // namespace GameManagerConvert
