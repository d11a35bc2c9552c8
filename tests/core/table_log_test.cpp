// The table's log over a station of doubles: the notices in the chat log, never sent, and the
// file of each mode, read while the station runs.
#include "core/table_log.h"
#include "core/wire/closed_message.h"
#include "core/wire/message.h"
#include "doubles/fixed_clock.h"
#include "file_lines.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tablelink {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using fakes::FakeConnection;
using test::fileLines;

constexpr LocalTime Evening{2026, 12, 22, 21, 4, 7};

Lines kindsAndTexts(const StationState& state) {
    Lines out;
    for (const LogLine& line : state.chatLines())
        out.push_back((line.kind == LogLineKind::Notice ? "* " : "") + line.text);
    return out;
}

class TableLogTest : public ::testing::Test {
protected:
    TableLogTest() {
        m_folder = fs::temp_directory_path() /
                   ("table_log_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        rig.state().setClock(clock);
    }
    ~TableLogTest() override { fs::remove_all(m_folder); }

    // The settle call the front ends queue for the event loop's next turn, run by hand.
    void settle() {
        while (settlesAsked > 0) {
            --settlesAsked;
            log.settle();
        }
    }

    fs::path m_folder;
    FixedClock clock{Evening};
    fakes::StationRig rig;
    int settlesAsked = 0;
    TableLog log{rig.station, clock, [this] { ++settlesAsked; }};
};

TEST_F(TableLogTest, ServerModeIsWrittenLineByLineFromHeaderToFooter) {
    log.setFolder(m_folder.string());
    rig.station.setOwnUserName("GM");
    rig.station.openServer(2000);
    ASSERT_TRUE(log.isWriting());
    const std::string path = log.filePath();
    EXPECT_EQ(fs::path(path).filename(), "2026-12-22_2104_server-2000.txt");
    settle();
    EXPECT_EQ(fileLines(path),
              (Lines{"[2026-12-22 21:04:07] ---- tablelink ログ開始: サーバー ポート 2000 ----",
                     "[2026-12-22 21:04:07] サーバーを開始しました (ポート 2000)"}));

    FakeConnection& alice = rig.server.join("Alice");
    clock.advance(std::chrono::seconds(60));
    rig.server.deliver(alice, command::Message, "Alice : <b>hi</b> & bye");
    // The lines of a pass wait for its end, then are all in the file.
    EXPECT_EQ(fileLines(path).size(), 2u);
    settle();
    EXPECT_EQ(fileLines(path).back(), "[2026-12-22 21:05:07] Alice : <b>hi</b> & bye");
    rig.station.pickGameMaster(1);
    settle();
    rig.station.leave();
    EXPECT_FALSE(log.isWriting());

    const Lines written = fileLines(path);
    ASSERT_EQ(written.size(), 7u);
    EXPECT_EQ(written[2], "[2026-12-22 21:04:07] Alice が参加しました");
    EXPECT_EQ(written[4], "[2026-12-22 21:05:07] Alice がゲームマスターになりました");
    EXPECT_EQ(written[5], "[2026-12-22 21:05:07] 切断しました");
    EXPECT_EQ(written[6], "[2026-12-22 21:05:07] ---- ログ終了 ----");
    // The notices stayed local: Alice received the chat line and nothing of them, then the end of
    // the table as its last line.
    std::vector<std::string> sent = alice.writes();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(),
              encodeClosedMessage(command::Message, "DiceBot : セッションを終了しました"));
    sent.pop_back();
    for (const std::string& write : sent)
        EXPECT_EQ(write.find("しました"), std::string::npos) << write;
}

TEST_F(TableLogTest, ClientModeNamesItsServerAndTellsALostConnection) {
    log.setFolder(m_folder.string());
    rig.station.openClient("192.168.0.5", 2001);
    rig.client.raiseConnect();
    ASSERT_TRUE(log.isWriting());
    const std::string path = log.filePath();
    EXPECT_EQ(fs::path(path).filename(), "2026-12-22_2104_client-192.168.0.5-2001.txt");
    rig.client.deliver(command::UserList, "GM,User 1");
    rig.client.deliver(command::Message, "GM : welcome");
    rig.client.raiseDisconnect();

    EXPECT_EQ(kindsAndTexts(rig.state()), (Lines{"* サーバーに接続しました", "GM : welcome",
                                                 "* サーバーとの接続が切れました"}));
    const Lines written = fileLines(path);
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[1], "[2026-12-22 21:04:07] サーバーに接続しました");
    EXPECT_EQ(written[3], "[2026-12-22 21:04:07] サーバーとの接続が切れました");
    EXPECT_EQ(written[4], "[2026-12-22 21:04:07] ---- ログ終了 ----");
    EXPECT_TRUE(rig.client.writes().empty() ||
                rig.client.writes().back().find("しました") == std::string::npos);
}

// A client that reconnects by itself keeps writing the one file, its tries included.
TEST_F(TableLogTest, AReconnectGoesOnInTheSameFile) {
    log.setFolder(m_folder.string());
    rig.station.setReconnect(true);
    rig.station.openClient("192.168.0.5", 2001);
    rig.client.raiseConnect();
    rig.client.deliver(command::UserList, "GM,User 1");
    const std::string path = log.filePath();
    rig.client.raiseDisconnect();
    EXPECT_TRUE(log.isWriting());
    rig.timer.advance(std::chrono::seconds(1));
    ASSERT_EQ(rig.client.opens(), 2);
    rig.client.raiseConnect();
    rig.client.deliver(command::Message, "GM : welcome back");
    EXPECT_EQ(log.filePath(), path);
    rig.station.leave();
    EXPECT_FALSE(log.isWriting());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
    const Lines written = fileLines(path);
    EXPECT_EQ(written.back(), "[2026-12-22 21:04:07] ---- ログ終了 ----");
    EXPECT_NE(std::find(written.begin(), written.end(), "[2026-12-22 21:04:07] GM : welcome back"),
              written.end());
}

// A server that accepts and closes at once never lists the station: the waits between the tries
// keep growing instead of starting again at a second; once listed, the next loss waits a second.
TEST_F(TableLogTest, AConnectionThatClosesBeforeItJoinedKeepsTheReconnectWaitsGrowing) {
    rig.station.setReconnect(true);
    rig.station.openClient("192.168.0.5", 2001);
    rig.client.raiseConnect();
    rig.client.deliver(command::UserList, "GM,User 1");
    std::vector<long> waits;
    for (int i = 0; i < 7; ++i) {
        rig.client.raiseDisconnect();
        const int opens = rig.client.opens();
        long waited = 0;
        while (rig.client.opens() == opens && waited < 60) {
            rig.timer.advance(std::chrono::seconds(1));
            ++waited;
        }
        waits.push_back(waited);
        rig.client.raiseConnect(); // and closed again at once, the list never sent
    }
    EXPECT_EQ(waits, (std::vector<long>{1, 2, 4, 8, 16, 30, 30}));
    rig.client.deliver(command::UserList, "GM,User 1");
    rig.client.raiseDisconnect();
    rig.timer.advance(std::chrono::seconds(1));
    EXPECT_EQ(rig.client.opens(), 9);
    rig.station.leave();
}

TEST_F(TableLogTest, AFailedAttemptIsANoticeBeforeTheDialogAndOpensNoFile) {
    log.setFolder(m_folder.string());
    rig.station.openClient("127.0.0.1", 2000);
    rig.client.raiseConnectFailure();
    EXPECT_EQ(kindsAndTexts(rig.state()), Lines{"* 接続できませんでした"});
    EXPECT_EQ(rig.alerts.connectFailures(), 1);
    EXPECT_FALSE(fs::exists(m_folder));
}

TEST_F(TableLogTest, WithoutAFolderNoFileIsWrittenAndTheNoticesStillShow) {
    rig.station.openServer(2000);
    EXPECT_FALSE(log.isWriting());
    EXPECT_EQ(log.filePath(), "");
    EXPECT_EQ(kindsAndTexts(rig.state()), Lines{"* サーバーを開始しました (ポート 2000)"});
}

// A folder under a regular file cannot be made, whoever runs the test.
TEST_F(TableLogTest, AFolderThatCannotBeMadeIsOneNoticeAndTheTableGoesOn) {
    fs::create_directories(m_folder);
    std::ofstream(m_folder / "plain-file") << "x";
    const std::string folder = (m_folder / "plain-file" / "logs").string();
    log.setFolder(folder);
    std::vector<std::string> failures;
    log.setOnFileFailure([&](const std::string& text) { failures.push_back(text); });

    rig.station.openServer(2000);
    FakeConnection& alice = rig.server.join("Alice");
    rig.server.deliver(alice, command::Message, "Alice : still here");

    EXPECT_EQ(rig.state().mode(), StationMode::Server);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].starts_with("ログのフォルダーを作成できません: " + folder))
        << failures[0];
    const Lines shown = kindsAndTexts(rig.state());
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "* " + failures[0]);
    EXPECT_EQ(shown[1], "* サーバーを開始しました (ポート 2000)");
    EXPECT_EQ(shown[3], "Alice : still here");
}

// An observer that hears of a line first, as the file does, and appends a notice then: every
// observer still hears of the lines in the log's order.
TEST(StationStateLines, ANoticeAppendedWhileALineIsToldFollowsIt) {
    FixedClock clock(Evening);
    StationState state;
    state.setClock(clock);
    struct Appender : StationObserver {
        StationState& state;
        explicit Appender(StationState& s) : state(s) {}
        void chatLineAppended(const LogLine& line) override {
            if (line.kind == LogLineKind::Chat)
                state.appendNotice("after " + line.text);
        }
    } appender(state);
    struct Recorder : StationObserver {
        Lines heard;
        void chatLineAppended(const LogLine& line) override { heard.push_back(line.text); }
    } recorder;
    state.addObserver(&appender);
    state.addObserver(&recorder);
    state.appendChatLine("one");
    clock.advance(std::chrono::seconds(1));
    state.appendChatLine("two");

    EXPECT_EQ(recorder.heard, (Lines{"one", "after one", "two", "after two"}));
    EXPECT_EQ(state.chatLog(), recorder.heard);
    ASSERT_EQ(state.chatLines().size(), 4u);
    EXPECT_EQ(state.chatLines()[0].time, Evening);
    EXPECT_EQ(state.chatLines()[1].kind, LogLineKind::Notice);
    EXPECT_EQ(state.chatLines()[3].time, (LocalTime{2026, 12, 22, 21, 4, 8}));
}

} // namespace
} // namespace tablelink
