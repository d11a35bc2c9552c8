/*
 * A declared name goes through tableName, and nameChangeOf must then tell from the declared and
 * the given name alone which rule made the difference. A notice must exist exactly when there was
 * a change, and must quote the given name.
 */
#include "core/state/name_change_notice.h"
#include "core/state/participant_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

struct ChangeCase {
    const char* name;
    std::string declared;
    std::vector<std::string> others;
    NameChange change;
};

class NameChanges : public ::testing::TestWithParam<ChangeCase> {};

// The reason is read from the name the rules gave, so that it follows the rules as they change.
TEST_P(NameChanges, SayWhichRuleChangedTheName) {
    const ChangeCase& c = GetParam();
    const std::string given = tableName(c.declared, c.others);
    EXPECT_EQ(nameChangeOf(c.declared, given), c.change) << given;
    EXPECT_EQ(nameChangeNotice(c.declared, given).has_value(), c.change != NameChange::None);
    if (c.change != NameChange::None) {
        EXPECT_NE(nameChangeNotice(c.declared, given)->find("「" + given + "」"),
                  std::string::npos);
    }
}

// Each case breaks one rule only, so the expected reason is plain. With Alice taken, "Alice"
// becomes "Alice (2)" and the reason is Taken; 120 letters come back as 100, which is Shortened.
// An empty name counts as Reserved, like the dice's own.
INSTANTIATE_TEST_SUITE_P(
    Rules, NameChanges,
    ::testing::Values(ChangeCase{"AsDeclared", "Alice", {"Bob"}, NameChange::None},
                      ChangeCase{"DiceBotIsReserved", "DiceBot", {}, NameChange::Reserved},
                      ChangeCase{"EmptyIsReserved", "", {}, NameChange::Reserved},
                      ChangeCase{"CutAt100Bytes", std::string(120, 'a'), {}, NameChange::Shortened},
                      ChangeCase{"Taken", "Alice", {"Alice"}, NameChange::Taken},
                      ChangeCase{"Invisible", "Ali\u200bce", {}, NameChange::Normalised}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink
