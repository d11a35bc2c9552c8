// Enter in the chat entry and in the name field, and leaving the name field.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

#include "core/wire/closed_message.h"
#include "core/wire/comma_text.h"
#include "core/wire/message_framer.h"
#include "station_rig.h"

namespace tablelink {
namespace {

using uitest::FakeConnection;
using uitest::StationRig;

// Expected bytes come from the shared encoder, so the tests compare whole writes without pinning
// the wire format itself.
std::string message(std::string_view command, std::string_view argument) {
    return encodeClosedMessage(command, argument);
}

struct ChatCase {
    const char* name;
    // Brings a fresh rig into the mode under test; doing nothing leaves it in no mode.
    std::function<void(StationRig&)> reach;
    const char* typed;
    bool emptied;
    // The whole chat log expected right after Enter, before any server has answered.
    const char* log;
};

class ChatEntry : public ::testing::TestWithParam<ChatCase> {};

TEST_P(ChatEntry, EnterSendsTheLineInItsMode) {
    const ChatCase& c = GetParam();
    StationRig rig;
    c.reach(rig);
    // Stays null outside server mode; only the Server case below may dereference it.
    FakeConnection* guest = nullptr;
    if (rig.station.state().mode() == StationMode::Server)
        guest = &rig.server.join("Guest");
    // Counted after the join, so whatever the join itself wrote to the guest is not mistaken for
    // the relayed line.
    const std::size_t serverWrites = guest ? guest->writes().size() : 0;

    auto* entry = rig.control<QLineEdit>("Edit1");
    entry->insert(QString::fromUtf8(c.typed)); // as an input method commits it
    QTest::keyClick(entry, Qt::Key_Return);

    // The station speaks under the name User 1, so "hello" travels as "User 1 : hello", and an
    // empty entry in client mode still sends "User 1 : ".
    const std::string line = std::string("User 1 : ") + c.typed;
    EXPECT_EQ(entry->text(), c.emptied ? "" : QString::fromUtf8(c.typed));
    // A client's log stays empty here: its own line appears only once the server relays it, and
    // this rig's connection delivers nothing back.
    EXPECT_EQ(rig.chatLog(), QString::fromUtf8(c.log));
    switch (rig.station.state().mode()) {
    case StationMode::Server:
        ASSERT_EQ(guest->writes().size(), serverWrites + 1);
        EXPECT_EQ(guest->writes().back(), message(command::Message, line));
        break;
    case StationMode::Client:
        // Only the last write is compared, because joining has already written the user's name.
        EXPECT_EQ(rig.client.writes().back(), message(command::Message, line));
        break;
    case StationMode::None:
        EXPECT_TRUE(rig.client.writes().empty());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ChatEntry,
    ::testing::Values(
        ChatCase{"NoModeKeepsTheText", [](StationRig&) {}, "hello", false, ""},
        ChatCase{"ServerLogsAndRelays", [](StationRig& r) { r.serve(); }, "hello", true,
                 "User 1 : hello"},
        ChatCase{"ClientWaitsForTheRelay", [](StationRig& r) { r.join(); }, "こんにちは", true, ""},
        ChatCase{"ClientSendsAnEmptyLine", [](StationRig& r) { r.join(); }, "", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineSizeCase {
    const char* name;
    bool server;
    // Negative for a message that falls short of the maximum: -1 is one byte under, 0 exactly at
    // it, 1 one byte over.
    int overTheMaximum; // encoded bytes of the message beyond the maximum
};

class ChatEntrySize : public ::testing::TestWithParam<LineSizeCase> {};

// A line whose message every station reads whole is sent; a longer one stays in the entry with
// the reason, and nothing leaves.
TEST_P(ChatEntrySize, ALineThatDoesNotFitIsRefusedAndKept) {
    const LineSizeCase& c = GetParam();
    StationRig rig;
    c.server ? rig.serve() : rig.join();
    FakeConnection* guest = c.server ? &rig.server.join("Guest") : nullptr;
    const std::size_t writesBefore = c.server ? guest->writes().size() : rig.client.writes().size();

    // Everything in the message but the typed text. The filler below is ASCII, one byte a letter,
    // so the text length that reaches a wanted message size is that size minus this overhead.
    const std::size_t overhead = message(command::Message, "User 1 : ").size();
    // The cast turns -1 into the largest size_t, and the unsigned sum wraps back round, giving one
    // letter less than the maximum allows.
    const QString typed(static_cast<qsizetype>(MessageFramer::MaxMessageBytes - overhead +
                                               static_cast<std::size_t>(c.overTheMaximum)),
                        QLatin1Char('x'));
    auto* entry = rig.control<QLineEdit>("Edit1");
    // QLineEdit cuts text at its maxLength, 32767 by default, so the entry has to allow more than
    // that for these cases to hold.
    entry->setText(typed);
    QTest::keyClick(entry, Qt::Key_Return);

    const std::size_t writesAfter = c.server ? guest->writes().size() : rig.client.writes().size();
    if (c.overTheMaximum > 0) {
        EXPECT_EQ(entry->text(), typed);
        EXPECT_EQ(writesAfter, writesBefore);
        // Comparing the whole vector also proves that the refusal is reported once, not repeated.
        EXPECT_EQ(rig.alerts.errors,
                  std::vector<std::string>{"行が長すぎます (最大 65536 バイト)"});
    } else {
        EXPECT_TRUE(entry->text().isEmpty());
        ASSERT_EQ(writesAfter, writesBefore + 1);
        const std::string& sent = c.server ? guest->writes().back() : rig.client.writes().back();
        // Checks the arithmetic above as well: the message really has the size the case names, so
        // the limit is tested to the byte.
        EXPECT_EQ(sent.size(),
                  MessageFramer::MaxMessageBytes + static_cast<std::size_t>(c.overTheMaximum));
        EXPECT_TRUE(rig.alerts.errors.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChatEntrySize,
                         ::testing::Values(LineSizeCase{"ClientOneByteUnder", false, -1},
                                           LineSizeCase{"ClientAtTheMaximum", false, 0},
                                           LineSizeCase{"ClientOneByteOver", false, 1},
                                           LineSizeCase{"ServerOneByteUnder", true, -1},
                                           LineSizeCase{"ServerOneByteOver", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChatLog, KeepsTheLinesOfEarlierModes) {
    StationRig rig;
    rig.serve();
    auto* entry = rig.control<QLineEdit>("Edit1");
    QTest::keyClicks(entry, "one");
    // Key_Enter is the keypad's key, distinct from the Key_Return used elsewhere; both have to
    // send.
    QTest::keyClick(entry, Qt::Key_Enter);
    rig.station.leave();
    rig.join();
    // Arrives as if from the server, which is how a client's log gets its lines. The line logged
    // while serving must still stand before it.
    rig.client.deliver(command::Message, "Host : two");
    EXPECT_EQ(rig.chatLog(), "User 1 : one\nHost : two");
}

struct NameFieldRig : StationRig {
    // Initialised after the StationRig base is built, so the window and its field already exist.
    QLineEdit* name = control<QLineEdit>("E_UsrN");
    // Selecting first makes the typed letters replace the old name. Key clicks also emit
    // textEdited, which setText would not.
    void retype(const QString& text) {
        name->selectAll();
        QTest::keyClicks(name, text);
    }
};

TEST(NameField, EditsGoToTheStationAsTyped) {
    NameFieldRig rig;
    rig.retype(QStringLiteral("Dave"));
    // Typing alone is enough for the station to know the name; no Enter has been pressed.
    EXPECT_EQ(rig.station.state().ownUserName(), "Dave");
    rig.station.setOwnUserName("Eve"); // as the dialog hands a name over
    EXPECT_EQ(rig.name->text(), "Eve");
}

TEST(NameField, EnterInServerModeShowsAndSendsTheListKeepingTheSelection) {
    NameFieldRig rig;
    rig.main->show();
    rig.serve();
    FakeConnection& guest = rig.server.join("Carol");
    // Picks Carol, at index 1, so that a selector falling back to the first entry when its items
    // are rebuilt would be noticed below.
    rig.station.pickGameMaster(1);
    // Lets the writes held back by the pause go out before the count is taken; otherwise they
    // could be counted as an effect of the rename.
    rig.timer.advance(kSendPause);
    const std::size_t before = guest.writes().size();

    rig.retype(QStringLiteral("Dave"));
    EXPECT_EQ(guest.writes().size(), before) << "typing alone announces nothing";
    QTest::keyClick(rig.name, Qt::Key_Return);
    EXPECT_EQ(rig.participants(), "Dave\nCarol");
    EXPECT_EQ(rig.gmSelector()->itemText(0), "Dave");
    // Still Carol, although the entry before hers was renamed and the items were replaced.
    EXPECT_EQ(rig.gmSelector()->currentIndex(), 1);
    const std::string list = message(command::UserList, encodeCommaText({"Dave", "Carol"}));
    ASSERT_EQ(guest.writes().size(), before + 1) << "the rebuild sends nothing of its own";
    EXPECT_EQ(guest.writes().back(), list);

    // Leaving the field announces the name again.
    rig.main->activateWindow();
    // Focus events reach a widget only in an active window, so without this wait leaving the field
    // might go unnoticed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.main.get()));
    // The field must hold the focus before it can lose it to the chat entry.
    rig.name->setFocus();
    rig.control("Edit1")->setFocus();
    ASSERT_EQ(guest.writes().size(), before + 2);
    EXPECT_EQ(guest.writes().back(), list);
}

TEST(NameField, EnterAndLeavingInClientModeRenameAtTheServer) {
    NameFieldRig rig;
    rig.main->show();
    rig.main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.main.get()));
    rig.join();
    rig.name->setFocus();
    rig.retype(QStringLiteral("Dave"));
    QTest::keyClick(rig.name, Qt::Key_Return);
    rig.control("Memo1")->setFocus();
    const std::string rename = message(command::ReNameUser, "Dave");
    // The full history in order: the name given on joining, one rename for Enter and one for
    // leaving the field. The second is sent though the name has not changed since, and the typed
    // letters send nothing.
    EXPECT_EQ(rig.client.writes(),
              (std::vector<std::string>{message(command::AddUser, "User 1"), rename, rename}));
}

} // namespace
} // namespace tablelink
