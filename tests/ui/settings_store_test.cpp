/*
 * Checks that station settings saved to a file come back unchanged, and that missing or unusable
 * entries give way to the first start values. Each test has its own temporary folder, where it
 * either saves through a store or writes the file by hand to hold what a store would not write.
 * Loading mostly goes through a newly made store, so that the result comes from the file and not
 * from memory.
 */
#include "ui/settings_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tablelink {
namespace {

struct SettingsFile : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("tablelink.ini"));

    // Opening for writing empties the file, so each call replaces the whole content. The file is
    // closed on return, before a store reads it.
    void writeFile(const char* text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(SettingsFile, NothingStoredGivesTheFirstStartValues) {
    // Without a folder the load would find nothing either, and the test would pass for the wrong
    // reason.
    ASSERT_TRUE(dir.isValid());
    const StationSettings loaded = SettingsStore(path).load();
    EXPECT_EQ(loaded.mode, ConnectMode::Client);
    EXPECT_EQ(loaded.address, "127.0.0.1");
    EXPECT_EQ(loaded.port, 2000);
    EXPECT_EQ(loaded.userName, "User 1");
    EXPECT_EQ(loaded.encoding, WireCharset::Utf8);
    EXPECT_TRUE(loaded.reconnect);
    EXPECT_EQ(loaded.logTimes, TimeStampStyle::Minutes);
    EXPECT_TRUE(loaded.logFile);
    EXPECT_TRUE(loaded.windowGeometry.isEmpty());
    EXPECT_FALSE(loaded.mentionSound);
}

TEST_F(SettingsFile, WrittenSettingsReadBackInANewStore) {
    StationSettings written;
    written.mode = ConnectMode::Server;
    written.address = QStringLiteral("table.example.org");
    written.port = 65535;
    written.userName = QString::fromUtf8("Player花子, GM");
    written.encoding = WireCharset::ShiftJis;
    written.reconnect = false;
    written.logTimes = TimeStampStyle::Seconds;
    written.logFile = false;
    // The lengths are given because the bytes include zeros, where a plain C string would end: the
    // splitter's four bytes would come out empty.
    written.windowGeometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03\xff", 7);
    written.logSplitter = QByteArray("\x00\xff\x00\x01", 4);
    written.mentionSound = true;
    written.windowState = QByteArray("\x00\x00\x00\xff", 4);
    {
        SettingsStore store(path);
        ASSERT_TRUE(store.save(written));
        EXPECT_EQ(store.load(), written);
    }
    EXPECT_EQ(SettingsStore(path).load(), written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Choices are stored as words, not as the numbers of their enums.
    for (const char* line :
         {"mode=server", "encoding=shift-jis", "reconnect=false", "times=seconds"})
        EXPECT_TRUE(text.contains(line)) << line << '\n' << text.toStdString();

    StationSettings changed = written;
    // Port 0 is a valid value and has to survive, unlike 70000 or -1 below. The cleared geometry
    // must likewise replace the bytes saved before.
    changed.port = 0;
    changed.logTimes = TimeStampStyle::None;
    changed.windowGeometry.clear();
    ASSERT_TRUE(SettingsStore(path).save(changed));
    EXPECT_EQ(SettingsStore(path).load(), changed);
}

TEST_F(SettingsFile, AValueThisStationDoesNotWriteCostsThatValueOnly) {
    writeFile("[connection]\n"
              "mode=observer\n"
              "address=10.0.0.7\n"
              "port=70000\n"
              "userName=Carol\n"
              "encoding=latin-1\n"
              "reconnect=maybe\n"
              "[log]\n"
              "times=hours\n"
              "file=false\n");
    // Starts from the defaults and changes only the three usable entries; the other five keep
    // their first start values.
    StationSettings expected;
    expected.address = QStringLiteral("10.0.0.7");
    expected.userName = QStringLiteral("Carol");
    expected.logFile = false;
    EXPECT_EQ(SettingsStore(path).load(), expected);

    writeFile("[connection]\nport=-1\n");
    EXPECT_EQ(SettingsStore(path).load().port, 2000);
    // A number with something after it is refused whole, not read as 2001.
    writeFile("[connection]\nport=2001x\n");
    EXPECT_EQ(SettingsStore(path).load().port, 2000);
}

TEST_F(SettingsFile, SaveReportsAFileThatCannotBeWritten) {
    path = dir.filePath(QStringLiteral("blocker"));
    writeFile("not a folder");
    // The parent of this path is a plain file, so no folder can be made there, whatever rights the
    // user has.
    SettingsStore store(dir.filePath(QStringLiteral("blocker/tablelink.ini")));
    EXPECT_FALSE(store.save(StationSettings{}));
}

} // namespace
} // namespace tablelink
