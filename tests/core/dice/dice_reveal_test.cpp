/*
 * Checks which typed texts parseRevealRequest accepts as a request to open a numbered result and
 * which number it takes from them. A row pairs a text with the expected number, or with nullopt
 * where the text must not count as a request, and one parameterized test compares the two.
 */
#include "core/dice/reveal_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace tablelink {
namespace {

struct RevealCase {
    std::string typed;
    std::optional<int> number;
};

void PrintTo(const RevealCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.typed);
}

class RevealRequest : public testing::TestWithParam<RevealCase> {};

TEST_P(RevealRequest, ReadsOpenAndItsNumber) {
    EXPECT_EQ(parseRevealRequest(GetParam().typed), GetParam().number);
}

// 2147483647 is the largest int and is read, while 2147483648 gives nullopt instead of wrapping. 0
// is read like other numbers, so finding out whether such a result exists is left to the caller.
INSTANTIATE_TEST_SUITE_P(
    Texts, RevealRequest,
    testing::Values(RevealCase{"OPEN#3", 3}, RevealCase{"open#3", 3}, RevealCase{"Open#12", 12},
                    RevealCase{"OPEN#3 見せます", 3}, RevealCase{"OPEN#3　見せます", 3},
                    RevealCase{"ＯＰＥＮ＃３", 3}, RevealCase{"ｏｐｅｎ＃１０", 10},
                    RevealCase{"OPEN#１２", 12}, RevealCase{"OPEN#007", 7}, RevealCase{"OPEN#0", 0},
                    RevealCase{"OPEN#2147483647", 2147483647},
                    RevealCase{"OPEN#2147483648", std::nullopt},
                    RevealCase{"OPEN#99999999999999999999", std::nullopt},
                    RevealCase{"OPEN#", std::nullopt}, RevealCase{"OPEN#-1", std::nullopt},
                    RevealCase{"OPEN#3x", std::nullopt}, RevealCase{"OPEN #3", std::nullopt},
                    RevealCase{" OPEN#3", std::nullopt}, RevealCase{"SOPEN#3", std::nullopt},
                    RevealCase{"OPEN3", std::nullopt}, RevealCase{"OPEN##3", std::nullopt},
                    RevealCase{"2D6", std::nullopt}, RevealCase{"", std::nullopt},
                    RevealCase{"OPEN#3\xff", std::nullopt}));

} // namespace
} // namespace tablelink
