/*
 * Calls handleCommonMessage directly on a bare StationState, without a connection, to check that
 * two commands are handled by exact name and that others end up in the chat log.
 */
#include "core/client/common_message.h"

#include "core/state/station_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

TEST(CommonClientRead, MessageAppendsTheLineUnchanged) {
    StationState state;
    handleCommonMessage(state, "Message", R"(Guest : say "hi", ok)");
    EXPECT_EQ(state.chatLog(), Rows{R"(Guest : say "hi", ok)"});
    EXPECT_TRUE(state.userList().empty());
}

TEST(CommonClientRead, UserListReplacesTheWholeListAsOneChange) {
    StationState state;
    state.userList().setCommaText("Old,Older,Oldest");
    int changes = 0;
    // Set after the first list, so only the replacement counts; row-by-row updates would give more
    // than one change.
    state.userList().setOnChange([&] { ++changes; });
    handleCommonMessage(state, "UserList", R"("User 1","a,b")");
    EXPECT_EQ(state.userList().rows(), (Rows{"User 1", "a,b"}));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(state.chatLog().empty());
}

TEST(CommonClientRead, AnyOtherCommandIsLoggedWithItsArgument) {
    StationState state;
    handleCommonMessage(state, "message", "hi");
    handleCommonMessage(state, "USERLIST", "a,b");
    // Even an empty command is logged, leaving just the separator ", ".
    handleCommonMessage(state, "", "");
    EXPECT_EQ(state.chatLog(), (Rows{"message, hi", "USERLIST, a,b", ", "}));
    EXPECT_TRUE(state.userList().empty());
}

} // namespace
} // namespace tablelink
