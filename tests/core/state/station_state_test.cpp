#include "core/state/station_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

// Records every notification with the state as the observer sees it at that moment.
class Recorder : public StationObserver {
public:
    explicit Recorder(const StationState& state) : m_state(state) {}
    void userListChanged(const UserList& list) override {
        log.push_back("list " + list.commaText() + " gm " + std::to_string(m_state.gmIndex()));
    }
    void gmIndexChanged(int index) override { log.push_back("gm " + std::to_string(index)); }
    std::vector<std::string> log;

private:
    const StationState& m_state;
};

TEST(StationState, StartsFromTheInitialValues) {
    const StationState state;
    EXPECT_EQ(state.mode(), StationMode::None);
    EXPECT_TRUE(state.userList().empty());
    EXPECT_EQ(state.gmIndex(), -1);
    EXPECT_FALSE(state.gmRights());
    EXPECT_FALSE(state.gmScreenRequested());
    EXPECT_TRUE(state.chatLog().empty());
    EXPECT_EQ(state.ownUserName(), "User 1");
    EXPECT_FALSE(state.gmSelectorWindowColour());
    EXPECT_FALSE(state.gmSelectorEnabled());
}

struct IndexCase {
    const char* name;
    int set;
    int expected;
};

class GmIndexSet : public testing::TestWithParam<IndexCase> {};

// The index is the selector's selected row: a number naming no row selects nothing.
TEST_P(GmIndexSet, NamesARowOrNone) {
    StationState state;
    state.userList().setCommaText("GM,Alice,Bob");
    state.setGmIndex(1);
    state.setGmIndex(GetParam().set);
    EXPECT_EQ(state.gmIndex(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, GmIndexSet,
                         testing::Values(IndexCase{"First", 0, 0}, IndexCase{"Last", 2, 2},
                                         IndexCase{"PastTheEnd", 3, -1}, IndexCase{"None", -1, -1},
                                         IndexCase{"BelowNone", -2, -1},
                                         IndexCase{"Huge", 2147483647, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StationState, GmIndexOnAnEmptyListIsNone) {
    StationState state;
    state.setGmIndex(0);
    EXPECT_EQ(state.gmIndex(), -1);
}

struct ListChangeCase {
    const char* name;
    const char* newList;
    int gmAfter;
};

class GmIndexAfterListChange : public testing::TestWithParam<ListChangeCase> {};

// After a change of UserList the index keeps its number while that row exists; the views hear
// of the new list first and of a lost index after it.
TEST_P(GmIndexAfterListChange, KeepsItsNumberOnlyWhileTheRowExists) {
    StationState state;
    state.userList().setCommaText("GM,Alice,Bob");
    state.setGmIndex(2);
    Recorder recorder(state);
    state.addObserver(&recorder);

    state.userList().setCommaText(GetParam().newList);

    EXPECT_EQ(state.gmIndex(), GetParam().gmAfter);
    std::vector<std::string> expected = {"list " + state.userList().commaText() + " gm " +
                                         std::to_string(GetParam().gmAfter)};
    if (GetParam().gmAfter == -1)
        expected.push_back("gm -1");
    EXPECT_EQ(recorder.log, expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, GmIndexAfterListChange,
                         testing::Values(ListChangeCase{"SameLength", "X,Y,Z", 2},
                                         ListChangeCase{"Longer", "A,B,C,D", 2},
                                         ListChangeCase{"Shorter", "A,B", -1},
                                         ListChangeCase{"Empty", "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StationState, RemovingTheLastRowDropsAnIndexOnIt) {
    StationState state;
    state.userList().setCommaText("GM,Alice");
    state.setGmIndex(1);
    state.userList().remove(1);
    EXPECT_EQ(state.gmIndex(), -1);
    state.setGmIndex(0);
    state.userList().clear();
    EXPECT_EQ(state.gmIndex(), -1);
}

// Every line is told, in order, while only the newest stay in memory; a notice counts as a line.
TEST(StationState, TheLogKeepsItsNewestLinesUpToTheCap) {
    struct Lines : StationObserver {
        void chatLineAppended(const LogLine& line) override { told.push_back(line.text); }
        Rows told;
    } lines;
    StationState state;
    state.addObserver(&lines);
    const std::size_t total = StationState::MaxChatLines + 3;
    for (std::size_t i = 0; i + 1 < total; ++i)
        state.appendChatLine("A : " + std::to_string(i));
    state.appendNotice("last");
    ASSERT_EQ(lines.told.size(), total);
    EXPECT_EQ(lines.told.back(), "last");
    ASSERT_EQ(state.chatLines().size(), StationState::MaxChatLines);
    EXPECT_EQ(state.chatLines().front().text, "A : 3");
    EXPECT_EQ(state.chatLines().back().text, "last");
    state.removeObserver(&lines);
}

// A flood of the longest lines keeps 4 MiB of text, not 20,000 lines of it; the observers hear
// how many lines are kept after each drop, and a short line after the flood still stays.
TEST(StationState, TheLogKeepsAtMostFourMebibytesOfText) {
    struct Trims : StationObserver {
        void chatLogTrimmed(std::size_t kept) override { keptLines.push_back(kept); }
        std::vector<std::size_t> keptLines;
    } trims;
    StationState state;
    state.addObserver(&trims);
    const std::string longLine = "A : " + std::string(64 * 1024, 'x');
    for (int i = 0; i < 200; ++i)
        state.appendChatLine(longLine);
    EXPECT_LE(state.chatBytes(), StationState::MaxChatBytes);
    EXPECT_GT(state.chatBytes(), StationState::MaxChatBytes - longLine.size());
    EXPECT_EQ(state.chatBytes(), state.chatLines().size() * longLine.size());
    ASSERT_FALSE(trims.keptLines.empty());
    EXPECT_EQ(trims.keptLines.back(), state.chatLines().size());
    state.appendChatLine("A : short");
    EXPECT_EQ(state.chatLines().back().text, "A : short");

    // One line past the bound alone is kept: the newest line always stays.
    StationState single;
    single.appendChatLine(std::string(StationState::MaxChatBytes + 1, 'y'));
    EXPECT_EQ(single.chatLines().size(), 1u);
    state.removeObserver(&trims);
}

} // namespace
} // namespace tablelink
