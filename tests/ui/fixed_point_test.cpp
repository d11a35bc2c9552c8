/*
 * Checks decimal numbers held as a 64-bit count of ten-thousandths, converted from text and from
 * long double, and back to both. The parsing cases run as one parameterised test in which a failed
 * parse is an empty optional, while a long double that cannot be held raises InvalidOperation. The
 * limits kMax and kMin serve the tests in both directions, so reading and writing must agree on
 * the ends of the range.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "ui/fixed_point.h"

namespace tablelink {
namespace {

struct ReadCase {
    std::u32string text;
    char32_t separator;
    std::optional<std::int64_t> expected; // ten-thousandths; empty when the parse fails
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. The narrowing casts lose nothing as long as the case texts are ASCII.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << '"';
    for (char32_t ch : c.text) {
        *os << static_cast<char>(ch);
    }
    *os << "\" with '" << static_cast<char>(c.separator) << "'";
}

class ReadFixedPoint : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFixedPoint, GivesTenThousandthsOrFails) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(parseFixedPoint(c.text, c.separator), c.expected);
}

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Ties go to the even neighbour: 0.00015 is 1.5 units and gives 2, and 0.00025 is 2.5 units and
// also gives 2. Spaces around a number are accepted but a tab is not. The exponent 4294967296 is
// 2^32, which would wrap to 0 in 32 bits and read as a plain 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadFixedPoint,
    ::testing::Values(
        ReadCase{U"", U'.', {}}, ReadCase{U"   ", U'.', {}}, ReadCase{U"abc", U'.', {}},
        ReadCase{U"+", U'.', {}}, ReadCase{U"-", U'.', {}}, ReadCase{U".", U'.', 0},
        ReadCase{U"-.", U'.', 0}, ReadCase{U" 12 ", U'.', 120000}, ReadCase{U"\t12", U'.', {}},
        ReadCase{U"02000", U'.', 20000000}, ReadCase{U"1e3", U'.', 10000000},
        ReadCase{U"1E+3", U'.', 10000000}, ReadCase{U"1e", U'.', 10000},
        ReadCase{U"2.5e-1", U'.', 2500}, ReadCase{U"e3", U'.', {}}, ReadCase{U"1,000", U'.', {}},
        ReadCase{U"12-3", U'.', {}}, ReadCase{U"1 2", U'.', {}}, ReadCase{U"+-1", U'.', {}},
        ReadCase{U"1.2.3", U'.', {}}, ReadCase{U"$5", U'.', {}}, ReadCase{U"-0.25", U'.', -2500},
        ReadCase{U"0.00005", U'.', 0}, ReadCase{U"0.00015", U'.', 2}, ReadCase{U"0.00025", U'.', 2},
        ReadCase{U"0.00035", U'.', 4}, ReadCase{U"0.0001500", U'.', 2},
        ReadCase{U"0.0003500", U'.', 4}, ReadCase{U"1234.56789", U'.', 12345679},
        ReadCase{U"922337203685477.5807", U'.', kMax},
        ReadCase{U"-922337203685477.5808", U'.', kMin}, ReadCase{U"922337203685477.5808", U'.', {}},
        ReadCase{U"1000000000000000", U'.', {}}, ReadCase{U"1e15", U'.', {}},
        ReadCase{U"1e4294967296", U'.', {}}, ReadCase{U"0e99999999999", U'.', {}},
        ReadCase{U"5e-99999999999", U'.', 0}, ReadCase{U"1,5", U',', 15000},
        ReadCase{U"1.5", U',', {}}, ReadCase{U",", U',', 0}));

TEST(WriteFixedPoint, RoundsToNearestTenThousandthTiesToEven) {
    EXPECT_EQ(toFixedPoint(2000), 20000000);
    EXPECT_EQ(toFixedPoint(1234.56789L), 12345679);
    EXPECT_EQ(toFixedPoint(0.00025L), 2);
    EXPECT_EQ(toFixedPoint(-0.00005L), 0);
    // Near this magnitude a double steps by 0.125, so the four decimals need a wider long double.
    EXPECT_EQ(toFixedPoint(-922337203685477.5808L), kMin);
}

TEST(WriteFixedPoint, OutOfRangeRaisesInvalidOperation) {
    // 1e15 scales to 1e19 units, past the limit of about 9.22e18. NaN compares false with both
    // limits, so it needs its own case.
    for (long double v : {1e15L, -1e15L, std::numeric_limits<long double>::infinity(),
                          std::numeric_limits<long double>::quiet_NaN()}) {
        try {
            toFixedPoint(v);
            ADD_FAILURE() << "no error for " << static_cast<double>(v);
        } catch (const InvalidOperation& e) {
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
        }
    }
}

TEST(FormatFixedPoint, NoTrailingZerosNoExponent) {
    struct Case {
        std::int64_t value;
        std::u32string text;
    };
    // The fraction is padded before its trailing zeros go: 50 becomes 0050, then 005. kMin has no
    // positive counterpart in 64 bits, so its sign cannot be handled by plain negation.
    const Case cases[] = {{0, U"0"},
                          {20000000, U"2000"},
                          {15000, U"1.5"},
                          {-2500, U"-0.25"},
                          {50, U"0.005"},
                          {12345679, U"1234.5679"},
                          {1, U"0.0001"},
                          {kMax, U"922337203685477.5807"},
                          {kMin, U"-922337203685477.5808"}};
    for (const Case& c : cases) {
        EXPECT_EQ(formatFixedPoint(c.value, U'.'), c.text) << c.value;
    }
    EXPECT_EQ(formatFixedPoint(-15000, U','), U"-1,5");
}

TEST(FixedPointToExtended, LargestReadsAsItself) {
    EXPECT_EQ(fixedPointToExtended(kMax), 922337203685477.5807L);
    EXPECT_EQ(fixedPointToExtended(15000), 1.5L);
}

} // namespace
} // namespace tablelink
