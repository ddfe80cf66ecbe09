#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "util/NumberUtil.h"

using VDUtil::NumberUtil;

TEST(NumberUtil, DecimalsBecomeWholeNumbersHeldToTheirType) {
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr uint64_t kYenMax = std::numeric_limits<uint64_t>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        int asInt;
        uint64_t asYen;
        long long asLong;
    };
    const Case cases[] = {
        {3e38, kIntMax, kYenMax, std::numeric_limits<long long>::max()},
        {-3e38, kIntMin, 0, std::numeric_limits<long long>::min()},
        {1e300, kIntMax, kYenMax, std::numeric_limits<long long>::max()},
        {nan, 0, 0, 0},
        {std::numeric_limits<double>::infinity(), kIntMax, kYenMax, std::numeric_limits<long long>::max()},
        {59.9, 59, 59, 59},
        {-2.7, -2, 0, -2},
        {2147483647.5, kIntMax, 2147483647, 2147483647},
        {9223372036854775807.0, kIntMax, 9223372036854775808ULL, std::numeric_limits<long long>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberUtil::toInt(c.value), c.asInt);
        EXPECT_EQ(NumberUtil::toInteger<uint64_t>(c.value), c.asYen);
        EXPECT_EQ(NumberUtil::toInteger<long long>(c.value), c.asLong);
    }
    // A range of the caller's, and NaN held into it.
    EXPECT_EQ(NumberUtil::toInteger<int>(75.0, 1, 60), 60);
    EXPECT_EQ(NumberUtil::toInteger<int>(nan, 1, 60), 1);
}

TEST(NumberUtil, YenSaturateAndNeverWrap) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(NumberUtil::addYen(18446744073709551000ULL, 9223372036854775807ULL), kMax);
    EXPECT_EQ(NumberUtil::addYen(kMax, 1), kMax);
    EXPECT_EQ(NumberUtil::addYen(10, 20), 30u);
    EXPECT_EQ(NumberUtil::subtractYen(kMax, kMax - 1), 1u);
    EXPECT_EQ(NumberUtil::subtractYen(5, 9), 0u);
}
