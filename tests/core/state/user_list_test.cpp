/*
 * Checks the list of participants: what each change leaves behind, when the listener hears of it,
 * and how the list travels as comma text. A change either completes and is then told once, or
 * throws and leaves the rows as they were. Clearing an empty list is no change and is not told.
 */
#include "core/base/station_error.h"
#include "core/state/user_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

struct ChangeCase {
    const char* name;
    Rows before;
    // A std::function lets every row of the table carry its own lambda, run on a list that already
    // holds the rows of before.
    std::function<void(UserList&)> change;
    int notifications;
    Rows after;
};

class UserListChange : public testing::TestWithParam<ChangeCase> {};

// Each change is told once, and the views that rebuild from the notification already see the
// finished list.
TEST_P(UserListChange, NotifiesOnceAfterTheChangeIsComplete) {
    const ChangeCase& c = GetParam();
    UserList list;
    for (const std::string& row : c.before)
        list.append(row);
    std::vector<Rows> seen;
    // Set only after the first rows are in, so their appends are not counted. The callback copies
    // the rows at the moment of the call, which shows whether the list was finished by then.
    list.setOnChange([&] { seen.push_back(list.rows()); });

    c.change(list);

    EXPECT_EQ(list.rows(), c.after);
    ASSERT_EQ(static_cast<int>(seen.size()), c.notifications);
    for (const Rows& rows : seen)
        EXPECT_EQ(rows, c.after);
}

// Being told does not depend on a difference: replacing "GM" by "GM" or setting the same comma
// text still notifies. Only clear looks first whether there is anything to remove.
INSTANTIATE_TEST_SUITE_P(
    EveryKindOfChange, UserListChange,
    testing::Values(
        ChangeCase{"Append", {"GM"}, [](UserList& l) { l.append("Alice"); }, 1, {"GM", "Alice"}},
        ChangeCase{"AppendEmptyName", {}, [](UserList& l) { l.append(""); }, 1, {""}},
        ChangeCase{
            "Delete", {"GM", "Alice", "Bob"}, [](UserList& l) { l.remove(1); }, 1, {"GM", "Bob"}},
        ChangeCase{"Replace",
                   {"GM", "Alice"},
                   [](UserList& l) { l.replace(0, "Master"); },
                   1,
                   {"Master", "Alice"}},
        ChangeCase{"ReplaceBySameText", {"GM"}, [](UserList& l) { l.replace(0, "GM"); }, 1, {"GM"}},
        ChangeCase{"ClearNonEmpty", {"GM", "Alice"}, [](UserList& l) { l.clear(); }, 1, {}},
        ChangeCase{"ClearEmpty", {}, [](UserList& l) { l.clear(); }, 0, {}},
        ChangeCase{"SetCommaText",
                   {"GM"},
                   [](UserList& l) { l.setCommaText(R"("User 1",Guest)"); },
                   1,
                   {"User 1", "Guest"}},
        ChangeCase{"SetCommaTextEmptyToEmpty", {}, [](UserList& l) { l.setCommaText(""); }, 1, {}},
        ChangeCase{"SetCommaTextSameList",
                   {"a", "b"},
                   [](UserList& l) { l.setCommaText("a,b"); },
                   1,
                   {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserList, BadRowIsAnIndexErrorAndChangesNothing) {
    UserList list;
    list.append("GM");
    int notifications = 0;
    list.setOnChange([&] { ++notifications; });

    // With one row, 0 is the only valid index, so -1 and 1 are the nearest misses on both sides.
    for (int row : {-1, 1}) {
        EXPECT_THROW(list.remove(row), IndexError);
        EXPECT_THROW(list.replace(row, "x"), IndexError);
        EXPECT_THROW((void)list.at(row), IndexError);
    }
    EXPECT_EQ(list.rows(), Rows{"GM"});
    EXPECT_EQ(notifications, 0);
    try {
        list.remove(3);
    } catch (const IndexError& error) {
        // The message ends with the index that was asked for, not with the size of the list.
        EXPECT_EQ(error.text(), "リストのインデックスが範囲を超えています (3)");
    }
}

// Each name would break a plain join in its own way: a blank, the separator itself, the quote
// character, and an empty name, which must come back as a row and not vanish.
TEST(UserList, CommaTextRoundTripsNamesWithBlanksCommasAndQuotes) {
    UserList list;
    for (const char* name : {"User 1", "a,b", R"(say "hi")", ""})
        list.append(name);
    UserList copy;
    copy.setCommaText(list.commaText());
    EXPECT_EQ(copy.rows(), list.rows());
}

} // namespace
} // namespace tablelink
