#include "core/wire/paced_output.h"
#include "doubles/manual_timer.h"
#include "doubles/recording_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using namespace std::chrono_literals;
using Write = fakes::RecordingChannel::Write;
using Writes = std::vector<Write>;

constexpr Pacing Plain{};
constexpr Pacing PauseAfter = Pacing::pausingAfter();
constexpr Pacing List = Pacing::superseding(Supersedes::UserList);
constexpr Pacing ListThenPause = Pacing::pausingAfter(Supersedes::UserList);
constexpr Pacing Index = Pacing::superseding(Supersedes::GmIndex);
constexpr Pacing RowEdit = Pacing::superseding(Supersedes::RowEdit);

class PacedOutputTest : public testing::Test {
protected:
    fakes::ManualTimer timer;
    fakes::RecordingChannel channel{timer};
    std::unique_ptr<PacedOutput> output = std::make_unique<PacedOutput>(channel, timer, 100ms);
};

TEST_F(PacedOutputTest, AfterAPauseTheConnectionWaitsWhileTheCallerGoesOn) {
    output->send("UserList;", ListThenPause);
    output->send("GMUser;", Index);
    output->send("Message;");

    EXPECT_TRUE(output->isPausing());
    EXPECT_EQ(channel.writes(), (Writes{{0ms, "UserList;"}}));
    EXPECT_EQ(output->heldBytes(), 15u);
    timer.advance(99ms);
    EXPECT_EQ(channel.writes().size(), 1u);
    timer.advance(1ms);
    EXPECT_EQ(channel.writes(), (Writes{{0ms, "UserList;"}, {100ms, "GMUser;Message;"}}));
    EXPECT_FALSE(output->isPausing());
    EXPECT_EQ(output->heldBytes(), 0u);
}

// The socket layer counts what waits behind a pause with the unsent bytes of all connections.
TEST_F(PacedOutputTest, TheChannelHearsWhatWaitsBehindAPause) {
    output->send("UserList;", ListThenPause);
    output->send("Message;");
    EXPECT_EQ(channel.heldBytes(), 8u);
    output->send("Message;");
    EXPECT_EQ(channel.heldBytes(), 16u);
    timer.advance(100ms);
    EXPECT_EQ(channel.heldBytes(), 0u);
}

// A row that joined and left within a pause: the station gets the current list and index in
// place of the waiting list and the removal, so it never sees the row, and what waits merges
// into one write. Once a row edit waits, or nothing does, the removal goes as it is.
TEST_F(PacedOutputTest, ARowThatCameAndWentWithinAPauseIsNeverShown) {
    output->send("UserList,A;", ListThenPause); // the station's own join, written at once
    output->send("GMUser,0;", Index);
    output->send("UserList,A,B;", ListThenPause);
    output->send("GMUser,0;", Index);
    output->send("Message,B : hi;");
    output->sendRowEdit("Disconnect,1;", "UserList,A;", "GMUser,0;");
    timer.advance(100ms);
    EXPECT_EQ(channel.writes(),
              (Writes{{0ms, "UserList,A;"}, {100ms, "Message,B : hi;UserList,A;"}}));
    timer.advance(100ms);
    EXPECT_EQ(channel.writes().back(), (Write{200ms, "GMUser,0;"}));

    output->send("UserList,A,C;", ListThenPause);
    output->send("Message,x;");
    output->send("Disconnect,0;", RowEdit);
    output->sendRowEdit("Disconnect,1;", "UserList,C;", "GMUser,0;");
    timer.advance(100ms);
    EXPECT_EQ(channel.writes().back(), (Write{300ms, "Message,x;Disconnect,0;Disconnect,1;"}));
    output->sendRowEdit("Disconnect,0;", "UserList,;", "GMUser,0;");
    EXPECT_EQ(channel.writes().back(), (Write{300ms, "Disconnect,0;"}));
}

TEST_F(PacedOutputTest, WhatWaitsGoesOutInOneWriteUpToTheNextPause) {
    output->send("P;", PauseAfter);
    for (const char* message : {"A;", "B;"})
        output->send(message);
    output->send("C;", PauseAfter);
    output->send("D;");
    timer.advance(1s);
    output->send("E;");
    output->send("F;");

    EXPECT_EQ(channel.writes(),
              (Writes{{0ms, "P;"}, {100ms, "A;B;C;"}, {200ms, "D;"}, {1s, "E;"}, {1s, "F;"}}));
}

// Messages without a table state, sent at random moments with random pauses: each reaches the
// connection whole, in order, at the first moment the pauses before it allow, and a message
// followed by a pause always ends its write.
TEST_F(PacedOutputTest, EveryMessageArrivesInOrderAtTheEarliestMomentThePausesAllow) {
    std::mt19937 random(15);
    for (int round = 0; round < 200; ++round) {
        fakes::ManualTimer clock;
        fakes::RecordingChannel sink(clock);
        PacedOutput paced(sink, clock, 100ms);
        std::vector<std::chrono::milliseconds> expected;
        std::vector<bool> pauses;
        std::string sent;
        auto freeAt = 0ms;
        for (int i = 0; i < 40; ++i) {
            clock.advance(std::chrono::milliseconds(random() % 4 == 0 ? random() % 150 : 0));
            const bool pause = random() % 3 == 0;
            const std::string message = "m" + std::to_string(i) + ";";
            paced.send(message, {.pauseAfter = pause});
            sent += message;
            const auto at = std::max(clock.now(), freeAt);
            expected.push_back(at);
            pauses.push_back(pause);
            if (pause)
                freeAt = at + 100ms;
        }
        clock.advance(10s);

        ASSERT_EQ(sink.allBytes(), sent);
        std::vector<std::chrono::milliseconds> arrived;
        for (const Write& write : sink.writes()) {
            for (std::size_t pos = 0; (pos = write.bytes.find(';', pos)) != std::string::npos;
                 ++pos) {
                arrived.push_back(write.at);
                const bool last = pos + 1 == write.bytes.size();
                ASSERT_TRUE(last || !pauses[arrived.size() - 1]) << "round " << round;
            }
        }
        ASSERT_EQ(arrived, expected) << "round " << round;
    }
}

struct SupersedeCase {
    const char* name;
    std::vector<std::pair<std::string, Pacing>> sends; // all at time 0
    Writes writes;
    friend void PrintTo(const SupersedeCase& c, std::ostream* os) { *os << c.name; }
};

class Supersede : public PacedOutputTest, public testing::WithParamInterface<SupersedeCase> {};

TEST_P(Supersede, SendsTheLatestFormOnceAndKeepsTheRestInOrder) {
    for (const auto& [bytes, pacing] : GetParam().sends)
        output->send(bytes, pacing);
    timer.advance(1s);
    EXPECT_EQ(channel.writes(), GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(
    PacedOutput, Supersede,
    testing::Values(
        // Every join sends the list, a pause and the index; under a flood of joins a connection
        // gets the newest list and index once, after one pause each.
        SupersedeCase{"JoinFlood",
                      {{"L1;", ListThenPause},
                       {"G1;", Index},
                       {"L2;", ListThenPause},
                       {"G2;", Index},
                       {"L3;", ListThenPause},
                       {"G3;", Index}},
                      {{0ms, "L1;"}, {100ms, "L3;"}, {200ms, "G3;"}}},
        // The newer list takes the place where it was decided: lines decided before it stay
        // ahead of it.
        SupersedeCase{
            "ChatLinesStayAheadOfTheNewerList",
            {{"L1;", ListThenPause}, {"M1;", Plain}, {"L2;", List}, {"M2;", Plain}, {"L3;", List}},
            {{0ms, "L1;"}, {100ms, "M1;M2;L3;"}}},
        // An index that waited behind the replaced list is checked against the newer one.
        SupersedeCase{"IndexBehindAReplacedListMovesBehindTheNewerOne",
                      {{"X;", PauseAfter},
                       {"L2;", List},
                       {"GMMode;", PauseAfter},
                       {"G2;", Index},
                       {"L3;", List}},
                      {{0ms, "X;"}, {100ms, "GMMode;"}, {200ms, "L3;G2;"}}},
        // The newer index never overtakes the rights and the pause it was decided after.
        SupersedeCase{"IndexStaysBehindTheRightsAndTheirPause",
                      {{"X;", PauseAfter}, {"G1;", Index}, {"GMMode;", PauseAfter}, {"G2;", Index}},
                      {{0ms, "X;"}, {100ms, "GMMode;"}, {200ms, "G2;"}}},
        // The replaced list's pause still keeps what followed it apart from what comes next.
        SupersedeCase{"TheNewerMessageKeepsThePauseOfTheOneItReplaces",
                      {{"L1;", ListThenPause},
                       {"L2;", ListThenPause},
                       {"M;", Plain},
                       {"L3;", List},
                       {"G;", Index}},
                      {{0ms, "L1;"}, {100ms, "M;L3;"}, {200ms, "G;"}}},
        // A row edit means something only against the list and index before it.
        SupersedeCase{"NothingIsReplacedAcrossARowEdit",
                      {{"L1;", ListThenPause},
                       {"L2;", List},
                       {"D1;", RowEdit},
                       {"L3;", List},
                       {"G1;", Index},
                       {"D2;", RowEdit},
                       {"G2;", Index}},
                      {{0ms, "L1;"}, {100ms, "L2;D1;L3;G1;D2;G2;"}}},
        // Only what still waits can be replaced.
        SupersedeCase{"WhatWasWrittenStays",
                      {{"L1;", List}, {"X;", PauseAfter}, {"L2;", List}},
                      {{0ms, "L1;"}, {0ms, "X;"}, {100ms, "L2;"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A station's list and index as its client handling keeps them, fed by tokens "L:a,b", "G:n",
// "D:n", "R:n", "M:n".
struct StationModel {
    std::vector<std::string> rows{"H"};
    int gm = 0;
    bool rights = false;
    std::vector<std::string> chat;
    int missingRows = 0;

    void setGm(int index) { gm = index >= 0 && index < static_cast<int>(rows.size()) ? index : -1; }
    void apply(const std::string& token) {
        const char kind = token[0];
        const std::string value = token.substr(2);
        if (kind == 'L') {
            rows.clear();
            for (std::size_t start = 0, end; start <= value.size(); start = end + 1) {
                end = std::min(value.find(',', start), value.size());
                rows.push_back(value.substr(start, end - start));
            }
            setGm(gm);
        } else if (kind == 'G') {
            setGm(std::stoi(value));
        } else if (kind == 'D') {
            const int row = std::stoi(value);
            if (row == gm)
                setGm(0);
            else if (row >= 0 && row < gm)
                setGm(gm - 1);
            if (row < 0 || row >= static_cast<int>(rows.size())) {
                ++missingRows;
                return;
            }
            rows.erase(rows.begin() + row);
            setGm(gm);
        } else if (kind == 'R') {
            rights = value == "1";
        } else {
            chat.push_back(value);
        }
    }
    bool operator==(const StationModel&) const = default;
};

// Joins, renames, game master picks, departures and chat lines as the server sends them to one
// participant, through a paced output at random moments: once everything has arrived, the
// participant holds the same list, index, rights and lines as if nothing had been replaced, and
// never meets a row edit for a row it does not have.
TEST_F(PacedOutputTest, ReplacingLeavesEveryStationWithTheStateItWouldHaveHad) {
    std::mt19937 random(9);
    for (int round = 0; round < 500; ++round) {
        fakes::ManualTimer clock;
        fakes::RecordingChannel sink(clock);
        PacedOutput paced(sink, clock, 100ms);
        StationModel direct;
        std::vector<std::string> rows{"H", "X"};
        int gm = 0;
        int next = 0;
        auto send = [&](const std::string& token, Pacing pacing) {
            direct.apply(token);
            paced.send(token + ";", pacing);
        };
        auto listToken = [&] {
            std::string token = "L:";
            for (std::size_t i = 0; i < rows.size(); ++i)
                token += (i ? "," : "") + rows[i];
            return token;
        };
        send(listToken(), ListThenPause);
        send("G:0", Index);
        for (int step = 0; step < 40; ++step) {
            clock.advance(std::chrono::milliseconds(random() % 5 == 0 ? random() % 120 : 0));
            const int event = static_cast<int>(random() % 10);
            const int guests = static_cast<int>(rows.size()) - 2;
            if (event < 3) {
                rows.push_back("P" + std::to_string(++next));
                send(listToken(), ListThenPause);
                send("G:" + std::to_string(gm), Index);
            } else if (event == 3 && guests > 0) {
                rows[2 + random() % guests] = "P" + std::to_string(++next);
                send(listToken(), List);
            } else if (event == 4) {
                gm = static_cast<int>(random() % rows.size());
                send(gm == 1 ? "R:1" : "R:0", PauseAfter);
                send("G:" + std::to_string(gm), Index);
            } else if (event == 5 && guests > 0) {
                const int row = 2 + static_cast<int>(random() % guests);
                gm = row == gm ? 0 : row < gm ? gm - 1 : gm;
                rows.erase(rows.begin() + row);
                send("D:" + std::to_string(row), RowEdit);
            } else {
                send("M:" + std::to_string(++next), Plain);
            }
        }
        clock.advance(1min);

        StationModel paced_station;
        const std::string all = sink.allBytes();
        for (std::size_t start = 0, end; (end = all.find(';', start)) != std::string::npos;
             start = end + 1)
            paced_station.apply(all.substr(start, end - start));
        ASSERT_EQ(paced_station.missingRows, 0) << "round " << round;
        ASSERT_EQ(paced_station, direct) << "round " << round;
    }
}

TEST_F(PacedOutputTest, ASendFromInsideTheWriteWaitsForThePause) {
    bool nested = false;
    channel.onWrite([&] {
        if (!std::exchange(nested, true))
            output->send("Disconnect;", RowEdit);
    });
    output->send("UserList;", ListThenPause);
    timer.advance(100ms);
    EXPECT_EQ(channel.writes(), (Writes{{0ms, "UserList;"}, {100ms, "Disconnect;"}}));
}

TEST_F(PacedOutputTest, TheChannelMayEndTheOutputFromInsideAWrite) {
    output->send("P;", PauseAfter);
    output->send("A;");
    channel.onWrite([&] { output.reset(); });
    timer.advance(100ms);
    EXPECT_EQ(channel.writes().size(), 2u);
    EXPECT_EQ(timer.pendingCount(), 0u);
}

} // namespace
} // namespace tablelink
