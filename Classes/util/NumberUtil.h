// VDUtil::NumberUtil: the one way a master or stored value becomes a number of the rules, and the arithmetic of
// yen.
//
// A decimal (a parameter, a medal threshold, a price times a ratio) turned into a whole number is truncated toward
// zero and held to the ends of the target type, or of the range the caller gives; NaN gives 0 held to that range.
// A bare cast of a double beyond the type's ends is undefined behaviour (3e38 became -2^31 in a spray stock), so
// no rule casts one itself. Yen are unsigned 64-bit: a sum saturates at the largest value instead of wrapping, a
// difference stops at 0, so comparing and paying stay correct up to the type's limit.
//
// Pure functions; any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace VDUtil {

class NumberUtil {
public:
    // `value` truncated toward zero and held to [low, high] (NaN gives the value nearest 0 in that range).
    template <class Integer>
    static Integer toInteger(double value, Integer low = std::numeric_limits<Integer>::lowest(),
                             Integer high = std::numeric_limits<Integer>::max()) {
        static_assert(std::is_integral_v<Integer>);
        if (std::isnan(value)) return low > 0 ? low : (high < 0 ? high : Integer{0});
        const double truncated = std::trunc(value);
        // The ends as doubles: the largest 64-bit values round up to 2^63 or 2^64, so compare with >= there.
        if (truncated <= static_cast<double>(low)) return low;
        if (truncated >= static_cast<double>(high)) return high;
        return static_cast<Integer>(truncated);
    }
    static int toInt(double value) { return toInteger<int>(value); }

    // a + b, or the largest yen when that would not fit.
    static uint64_t addYen(uint64_t a, uint64_t b) {
        return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
    }
    // a - b, or 0 when b is larger.
    static uint64_t subtractYen(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }
};

}  // namespace VDUtil
