/*
 * Drives a log writer against real files and reads them back, often while the writer still has
 * them open, so what counts is the bytes on disk. The fixture supplies a clock that stands still
 * until a test moves it, from which file names and line stamps follow, and collects the writer's
 * error messages. A test opens by folder, where the writer picks the file name, or by exact path,
 * then appends, flushes or closes. Expected lines are spelled out in full, so a change of wording
 * or stamp format has to be made here too.
 */
#include "core/log/log_file_writer.h"
#include "doubles/fixed_clock.h"
#include "file_lines.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tablelink {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test::fileLines;

// File names take this moment to the minute (2026-12-22_2104), line stamps take it to the second
// (21:04:07).
constexpr LocalTime Evening{2026, 12, 22, 21, 4, 7};
const LogSession Server{LogSession::Role::Server, "", 2000};
// Holds Evening and the port of Server as text, so the three constants have to change together.
const std::string Header =
    "[2026-12-22 21:04:07] ---- tablelink ログ開始: サーバー ポート 2000 ----";

// Asks the platform for the error text, so the expected messages match whatever wording the
// running system gives for an errno value.
std::string reason(int error) {
    return std::generic_category().message(error);
}

// The writer takes the clock and fills `errors` through its callback, so both are declared before
// it and are destroyed after it. TearDown() runs before the members are destroyed: the folder is
// removed while a writer that a test left open still exists.
class LogFileWriterTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the six trailing X characters in place, which is why the name is a
        // mutable string and is copied to m_folder after the call.
        std::string name = testing::TempDir() + "tablelink-log-XXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        m_folder = name;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    FixedClock clock{Evening};
    Lines errors;
    LogFileWriter writer{clock, [this](const std::string& text) { errors.push_back(text); }};
    fs::path m_folder;
};

// Another process (or a crash) finds every line in the file as soon as append() has returned.
TEST_F(LogFileWriterTest, EachLineIsInTheFileWhenAppendReturns) {
    // Neither "data" nor "logs" exists yet, so open() has to make both levels.
    const fs::path folder = m_folder / "data" / "logs";
    ASSERT_TRUE(writer.open(folder.string(), Server));
    EXPECT_EQ(writer.path(), (folder / "2026-12-22_2104_server-2000.txt").string());
    EXPECT_EQ(fileLines(writer.path()), Lines{Header});

    Lines expected{Header};
    const Lines texts = {"Alice : こんにちは", "Bob が参加しました", "Bob : 2d6"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // 65 seconds move the minute and the second alike: the stamps run 21:05:12, 21:06:17,
        // 21:07:22. A stamp left over from an earlier line would show.
        clock.advance(std::chrono::seconds{65});
        writer.append(clock.now(), texts[i]);
        expected.push_back("[" + dateTimeText(clock.now()) + "] " + texts[i]);
        EXPECT_EQ(fileLines(writer.path()), expected) << "after line " << i;
    }
    clock.advance(std::chrono::hours{3});
    // Copied before close(), so the reads below do not depend on what path() gives once the writer
    // is closed. Three hours after 21:07:22 is 00:07:22 on the next day, and the footer still goes
    // to the file named after the 22nd.
    const std::string path = writer.path();
    writer.close();
    expected.push_back("[2026-12-23 00:07:22] ---- ログ終了 ----");
    EXPECT_EQ(fileLines(path), expected);
    // A line after close() is dropped silently: the file stays as it was and no error is reported.
    writer.append(clock.now(), "after the end");
    EXPECT_EQ(fileLines(path), expected);
    EXPECT_TRUE(errors.empty());
}

// With a flush request the lines of a pass wait for its end and go to the file together; the
// header goes at once, and a close writes what waits before the footer.
TEST_F(LogFileWriterTest, LinesOfAPassWaitForItsFlush) {
    int asked = 0;
    // The callback merely counts, so nothing reaches the file until the test itself calls flush()
    // or close().
    writer.setFlushSoon([&] { ++asked; });
    ASSERT_TRUE(writer.openFile((m_folder / "log.txt").string(), Server));
    const std::string path = writer.path();
    EXPECT_EQ(fileLines(path), Lines{Header});
    writer.append(Evening, "one");
    writer.append(Evening, "two");
    // Two waiting lines make one request. The flush below ends that batch, so "three" asks again
    // and the count becomes 2.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fileLines(path), Lines{Header});
    writer.flush();
    const Lines passed{Header, "[2026-12-22 21:04:07] one", "[2026-12-22 21:04:07] two"};
    EXPECT_EQ(fileLines(path), passed);
    writer.append(Evening, "three");
    EXPECT_EQ(asked, 2);
    writer.close();
    Lines closed = passed;
    closed.push_back("[2026-12-22 21:04:07] three");
    closed.push_back("[2026-12-22 21:04:07] ---- ログ終了 ----");
    EXPECT_EQ(fileLines(path), closed);
    EXPECT_TRUE(errors.empty());
}

TEST_F(LogFileWriterTest, LineBreaksInsideALineStayInItsFileLine) {
    ASSERT_TRUE(writer.openFile((m_folder / "log.txt").string(), Server));
    // Each break becomes one space: \n gives one, \r\n gives two, and \x0b followed by U+0085 (two
    // bytes, one character) gives two. The literal is split after \x85 and \xA8 because the "f" of
    // "four" and "five" is a hex digit and would be read as part of the escape.
    writer.append(Evening, "one\ntwo\r\nthree\x0b\xC2\x85"
                           "four\xE2\x80\xA8"
                           "five");
    EXPECT_EQ(fileLines(writer.path()),
              (Lines{Header, "[2026-12-22 21:04:07] one two  three  four five"}));
}

TEST_F(LogFileWriterTest, NeverWritesOverAnExistingFile) {
    // The name that open() would choose for this moment and port is occupied beforehand, so the
    // first writer has to move on to "-2".
    const fs::path taken = m_folder / "2026-12-22_2104_server-2000.txt";
    std::ofstream(taken) << "an earlier evening\n";
    ASSERT_TRUE(writer.open(m_folder.string(), Server));
    EXPECT_EQ(writer.path(), (m_folder / "2026-12-22_2104_server-2000-2.txt").string());

    // The first writer still has "-2" open, so a second one started in the same minute gets "-3".
    // The two never share a file.
    LogFileWriter second(clock, {});
    ASSERT_TRUE(second.open(m_folder.string(), Server));
    EXPECT_EQ(second.path(), (m_folder / "2026-12-22_2104_server-2000-3.txt").string());
    EXPECT_EQ(fileLines(taken.string()), Lines{"an earlier evening"});
}

TEST_F(LogFileWriterTest, ClientFileNamesTheServerSafely) {
    // The slashes of the address become underscores in the file name, which keeps the file
    // directly inside m_folder. The header is plain text and keeps the address as given.
    ASSERT_TRUE(writer.open(m_folder.string(), {LogSession::Role::Client, "../x/y", 2001}));
    EXPECT_EQ(writer.path(), (m_folder / "2026-12-22_2104_client-.._x_y-2001.txt").string());
    EXPECT_EQ(fileLines(writer.path()),
              Lines{"[2026-12-22 21:04:07] ---- tablelink ログ開始: クライアント ../x/y ポート "
                    "2001 ----"});
}

// `address` goes in and `part` is the expected piece of a file name; `name` becomes the suffix of
// the test's name.
struct NameCase {
    const char* name;
    std::string address;
    std::string part;
    // GoogleTest finds this overload by argument lookup and prints the case's name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class FileNamePart : public testing::TestWithParam<NameCase> {};

TEST_P(FileNamePart, NamesNoOtherFolder) {
    EXPECT_EQ(fileNamePart(GetParam().address), GetParam().part);
}

// Replacement works byte by byte: in "a\nホ" the newline gives one underscore and the three UTF-8
// bytes of ホ give three, so "a____". A bare ".." gets an underscore in front, an empty address
// becomes "_" so that the part is never blank, and 100 characters are cut to 64.
INSTANTIATE_TEST_SUITE_P(
    Addresses, FileNamePart,
    testing::Values(NameCase{"Dotted", "192.168.0.5", "192.168.0.5"},
                    NameCase{"HostName", "game-host_1.example", "game-host_1.example"},
                    NameCase{"Ipv6", "::1", "__1"}, NameCase{"Separators", "a/b\\c", "a_b_c"},
                    NameCase{"Dots", "..", "_.."}, NameCase{"Empty", "", "_"},
                    NameCase{"ControlAndMultiByte", "a\nホ", "a____"},
                    NameCase{"Long", std::string(100, 'h'), std::string(64, 'h')}),
    [](const auto& info) { return std::string(info.param.name); });

// As root a mode bit stops nothing, so the failures come from places no file can be made.
TEST_F(LogFileWriterTest, FolderThatCannotBeMadeIsReportedOnce) {
    const fs::path file = m_folder / "a-file";
    std::ofstream(file) << "x";
    struct Case {
        std::string folder;
        int error;
    };
    // A device as parent, a regular file as parent, and a regular file in place of the folder
    // itself. Each is expected to be reported as ENOTDIR.
    for (const Case& c : {Case{"/dev/null/logs", ENOTDIR}, Case{(file / "logs").string(), ENOTDIR},
                          Case{file.string(), ENOTDIR}}) {
        // One writer serves the three cases, so the messages of the case before are dropped first.
        errors.clear();
        EXPECT_FALSE(writer.open(c.folder, Server)) << c.folder;
        // After the failed open(), neither this line nor close() may add a second message.
        writer.append(Evening, "lost");
        writer.close();
        EXPECT_EQ(errors,
                  Lines{"ログのフォルダーを作成できません: " + c.folder + ": " + reason(c.error)});
    }
}

TEST_F(LogFileWriterTest, FullDiskIsReportedOnceAndStopsTheFile) {
    // On Linux /dev/full can be opened but fails each write with ENOSPC; where it is absent the
    // test is skipped.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no writable /dev/full";
    // The device opens, so the failure comes from the header, which is written at once. openFile()
    // therefore reports false and leaves the writer closed, and the three lines after it add no
    // message.
    EXPECT_FALSE(writer.openFile("/dev/full", Server));
    EXPECT_FALSE(writer.isOpen());
    for (int i = 0; i < 3; ++i)
        writer.append(Evening, "lost");
    writer.close();
    EXPECT_EQ(errors, Lines{"ログを書き込めません: /dev/full: " + reason(ENOSPC)});
}

// A failure does not stick to the writer. The two lines are the header and "kept", and the single
// error belongs to the first open().
TEST_F(LogFileWriterTest, NextOpenAfterAFailureStartsAFreshFile) {
    EXPECT_FALSE(writer.open("/dev/null/logs", Server));
    ASSERT_TRUE(writer.open(m_folder.string(), Server));
    writer.append(Evening, "kept");
    EXPECT_EQ(fileLines(writer.path()).size(), 2u);
    EXPECT_EQ(errors.size(), 1u);
}

// The real crash: a child process appends, tells the test, and is killed with SIGKILL.
TEST_F(LogFileWriterTest, LinesSurviveSigkill) {
    const std::string path = (m_folder / "killed.txt").string();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child gets a writer of its own and leaves the fixture's alone. It never returns into the
    // test framework: it ends by _exit() or by the signal.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        FixedClock childClock{Evening};
        LogFileWriter childWriter(childClock, {});
        if (!childWriter.openFile(path, Server))
            _exit(1);
        for (int i = 0; i < 1000; ++i)
            childWriter.append(Evening, "line " + std::to_string(i));
        // Sent after the last append() has returned, so when the parent reads readiness from the
        // pipe, the 1000 lines must already be in the file.
        const char done = 'x';
        (void)!write(ready[1], &done, 1);
        // Waiting here keeps the writer open and its destructor from running; the file holds just
        // what append() itself wrote.
        for (;;)
            pause();
    }
    // With the parent's write end closed, a child that exits early leaves the pipe without
    // writers. poll() then returns at once with a hang-up instead of waiting the full 30 seconds,
    // and WIFSIGNALED below tells that case apart.
    close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    const int polled = poll(&wait, 1, 30000);
    // Killing and reaping come before the assertions, since a failed ASSERT returns from the test
    // and would leave the child behind.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    ASSERT_EQ(polled, 1) << "the child never finished appending";
    ASSERT_TRUE(WIFSIGNALED(status));

    const Lines lines = fileLines(path);
    // The header and 1000 lines, without a footer because close() was never reached.
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_EQ(lines.front(), Header);
    EXPECT_EQ(lines.back(), "[2026-12-22 21:04:07] line 999");
}

// A full file ends with a line that says so; the lines go on in a new file beside it, and the
// notice names both. Every file stays within the bound, also while lines wait for a flush.
TEST(LogFileWriterCap, AFullFileGoesOnInANewFile) {
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "lines waiting for a flush" : "lines written at once");
        const fs::path folder =
            fs::temp_directory_path() / ("log_cap_test_" + std::to_string(::getpid()));
        // Both rounds use the same folder name, so what an aborted run left there is cleared
        // before the files are counted.
        fs::remove_all(folder);
        const FixedClock clock{LocalTime{2026, 12, 22, 21, 4, 7}};
        std::vector<std::string> notices;
        LogFileWriter writer(clock, [](const std::string& text) { FAIL() << text; });
        // A line takes about 225 bytes: 22 for the stamp, 201 or 202 for the text and one for the
        // line end. A hundred of them make some 22 KB, which needs at least three files of 8192
        // bytes.
        writer.setMaxFileBytes(8 * 1024);
        writer.setOnNewFile([&](const std::string& text) { notices.push_back(text); });
        // The request is ignored, so lines wait until the writer itself has to write them, and the
        // bound has to take the waiting bytes into account.
        if (waiting)
            writer.setFlushSoon([] {});
        ASSERT_TRUE(writer.open(folder.string(), LogSession{}));
        const std::string first = writer.path();
        for (int i = 0; i < 100; ++i)
            writer.append(clock.now(), std::to_string(i) + std::string(200, 'x'));
        writer.close();
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
        EXPECT_GE(files.size(), 3u);
        // Each change of file gives one notice, and the first file is opened without one.
        EXPECT_EQ(notices.size(), files.size() - 1);
        for (const fs::path& file : files)
            EXPECT_LE(fs::file_size(file), 8u * 1024) << file;
        ASSERT_FALSE(notices.empty());
        EXPECT_NE(notices.front().find(first), std::string::npos);
        std::uintmax_t total = 0;
        for (const fs::path& file : files)
            total += fs::file_size(file);
        // The x characters alone are 20000 bytes. Losing a full file's worth of lines at a change
        // would bring the sum below that.
        EXPECT_GT(total, 100u * 200);
        fs::remove_all(folder);
    }
}

} // namespace
} // namespace tablelink
