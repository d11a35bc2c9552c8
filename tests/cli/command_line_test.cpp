// The command line as a user meets it: the program run with an argument list, its exit code,
// which stream it wrote to and the first line there.
#include "run_tablelink.h"

#include <gtest/gtest.h>

namespace tablelink::test {
namespace {

// The one stream a run may write to; the test requires the other to stay empty.
enum class Stream { Out, Err };

// One row of the table below, filled by position: the arguments without the program's name, the
// exit code, the stream that carries the text, and that text's first line without its line break.
struct CommandLineCase {
    QStringList arguments;
    int exitCode;
    Stream stream;
    QString firstLine;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandLineCase. Without it a failing row would be shown as raw bytes. An empty argument shows
// only as a space at the end, as in the row that gives --log-dir an empty name.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.arguments.join(' ').toStdString();
}

class CommandLineRun : public ::testing::TestWithParam<CommandLineCase> {};

// Runs the program once for each row and checks how it ended, then the stream that should speak,
// then the one that should be silent. The checks after the first are EXPECTs, so one failing row
// reports its wrong code and its wrong text together.
TEST_P(CommandLineRun, ExitsWithItsCodeAndWritesOnlyToItsStream) {
    const CommandLineCase& c = GetParam();
    const TablelinkRun run = runTablelink(c.arguments);
    // Stops the row here, since the output and exit code of a run that did not finish say nothing.
    ASSERT_TRUE(run.finished);
    // QProcess gives a meaningful exit code only after a normal exit, so a crash has to show up as
    // such and not as an odd number.
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, c.exitCode);
    const QString& out = run.out;
    const QString& err = run.err;
    // Both are references into `run`, chosen by the row, so the checks below need no branch for
    // each stream.
    const QString& written = c.stream == Stream::Out ? out : err;
    const QString& silent = c.stream == Stream::Out ? err : out;
    // Takes the text before the first line break only. A help text may therefore grow or change
    // below its first line without touching this table.
    EXPECT_EQ(written.section('\n', 0, 0), c.firstLine);
    // Also fails on empty output, since an empty string does not end with a line break.
    EXPECT_TRUE(written.endsWith('\n'));
    // QString treats null and empty as equal, so this holds whichever of the two the run returns
    // for a silent stream.
    EXPECT_EQ(silent, QString());
    // A wrong command line is its reason and the pointer to the help, nothing more.
    if (c.exitCode == 2) {
        // Section 1 runs from the second line to the end of the text, so the comparison fixes the
        // whole rest of the output. For "--verbose" the first line is the unknown option, and what
        // remains must be exactly the pointer with its line break; a third line or a missing break
        // fails.
        EXPECT_EQ(err.section('\n', 1), "Try 'tablelink --help' for more information.\n");
    }
}

// Shared by the `--help` and `-h` rows. The run of spaces is part of the comparison, so realigning
// the program's usage text means changing it here too.
const QString kProgramUsage =
    "Usage: tablelink                                  the windowed station";

// Rows worth keeping when the parser changes: `-h` wins over a bad value before it, so "serve
// --port abc -h" exits 0 while the same line without it exits 2. 65536 is the first number above
// the port range, and "-1" after --port is read as its value, not as an option. "-style fusion
// --verbose" shows that the style takes one value and checking goes on behind it. An option of
// another command is told apart from an unknown one. Given dice replace chance: 3 and 4 make 7.
// After "--" comes the dice command.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRun,
    ::testing::Values(
        CommandLineCase{{"--help"}, 0, Stream::Out, kProgramUsage},
        CommandLineCase{{"-h"}, 0, Stream::Out, kProgramUsage},
        CommandLineCase{{"--version"}, 0, Stream::Out, "tablelink 0.2.0"},
        CommandLineCase{{"serve", "--help"}, 0, Stream::Out, "Usage: tablelink serve [OPTION...]"},
        CommandLineCase{
            {"serve", "--port", "abc", "-h"}, 0, Stream::Out, "Usage: tablelink serve [OPTION...]"},
        CommandLineCase{
            {"join", "--help"}, 0, Stream::Out, "Usage: tablelink join [ADDRESS] [OPTION...]"},
        CommandLineCase{{"roll", "-h"},
                        0,
                        Stream::Out,
                        "Usage: tablelink roll COMMAND [--system ID] [--dice V,V,...]"},
        CommandLineCase{{"host"},
                        2,
                        Stream::Err,
                        "tablelink: unknown command \"host\" (serve, join, roll or verify)"},
        CommandLineCase{{"--verbose"}, 2, Stream::Err, "tablelink: unknown option \"--verbose\""},
        CommandLineCase{{"-style"}, 2, Stream::Err, "tablelink: -style needs a value"},
        CommandLineCase{{"-style", "fusion", "--verbose"},
                        2,
                        Stream::Err,
                        "tablelink: unknown option \"--verbose\""},
        CommandLineCase{{"serve", "--port"}, 2, Stream::Err, "tablelink: --port needs a value"},
        CommandLineCase{{"serve", "--port", "abc"},
                        2,
                        Stream::Err,
                        "tablelink: --port: \"abc\" is not a port (0-65535)"},
        CommandLineCase{{"serve", "--port", "20x"},
                        2,
                        Stream::Err,
                        "tablelink: --port: \"20x\" is not a port (0-65535)"},
        CommandLineCase{{"serve", "--port", "99999"},
                        2,
                        Stream::Err,
                        "tablelink: --port: \"99999\" is not a port (0-65535)"},
        CommandLineCase{{"serve", "--port=65536"},
                        2,
                        Stream::Err,
                        "tablelink: --port: \"65536\" is not a port (0-65535)"},
        CommandLineCase{{"join", "--port", "-1"},
                        2,
                        Stream::Err,
                        "tablelink: --port: \"-1\" is not a port (0-65535)"},
        CommandLineCase{{"serve", "127.0.0.1"},
                        2,
                        Stream::Err,
                        "tablelink: serve: unexpected argument \"127.0.0.1\""},
        CommandLineCase{
            {"join", "a", "b"}, 2, Stream::Err, "tablelink: join: unexpected argument \"b\""},
        CommandLineCase{
            {"join", "--verbose"}, 2, Stream::Err, "tablelink: join: unknown option \"--verbose\""},
        CommandLineCase{{"join", "--no-stdin"},
                        2,
                        Stream::Err,
                        "tablelink: --no-stdin is an option of serve, not join"},
        CommandLineCase{{"serve", "--reconnect"},
                        2,
                        Stream::Err,
                        "tablelink: --reconnect is an option of join, not serve"},
        CommandLineCase{{"roll", "2D6", "--port", "1"},
                        2,
                        Stream::Err,
                        "tablelink: --port is an option of serve and join, not roll"},
        CommandLineCase{
            {"serve", "--json=yes"}, 2, Stream::Err, "tablelink: --json takes no value"},
        CommandLineCase{
            {"serve", "--encoding", "latin-1"},
            2,
            Stream::Err,
            "tablelink: --encoding: \"latin-1\" is not an encoding (utf-8 or shift-jis)"},
        CommandLineCase{{"serve", "--max-connections", "0"},
                        2,
                        Stream::Err,
                        "tablelink: --max-connections: \"0\" is not a number of connections "
                        "(1-1000000)"},
        CommandLineCase{{"serve", "--listen", "localhost"},
                        2,
                        Stream::Err,
                        "tablelink: --listen: \"localhost\" is not an IPv4 or IPv6 address "
                        "(127.0.0.1, ::1, 0.0.0.0, ::)"},
        CommandLineCase{{"join", "--listen", "::1"},
                        2,
                        Stream::Err,
                        "tablelink: --listen is an option of serve, not join"},
        CommandLineCase{{"serve", "--web", "http"},
                        2,
                        Stream::Err,
                        "tablelink: --web: \"http\" is not a port (0-65535)"},
        CommandLineCase{{"join", "--web", "8080"},
                        2,
                        Stream::Err,
                        "tablelink: --web is an option of serve, not join"},
        CommandLineCase{{"join", "--log-dir", ""},
                        2,
                        Stream::Err,
                        "tablelink: --log-dir: the folder name is empty"},
        CommandLineCase{{"serve", "--character="},
                        2,
                        Stream::Err,
                        "tablelink: --character: the file name is empty"},
        CommandLineCase{{"join", "--password-file="},
                        2,
                        Stream::Err,
                        "tablelink: --password-file: the file name is empty"},
        CommandLineCase{{"serve", "--gm-password-file", ""},
                        2,
                        Stream::Err,
                        "tablelink: --gm-password-file: the file name is empty"},
        CommandLineCase{{"roll"}, 2, Stream::Err, "tablelink: roll: the dice command is missing"},
        CommandLineCase{{"roll", "2D6", "--dice", "3,,4"},
                        2,
                        Stream::Err,
                        "tablelink: --dice: \"3,,4\" is not a list of dice values (V,V,...)"},
        CommandLineCase{{"roll", "2D6", "--dice", "3,4"},
                        0,
                        Stream::Out,
                        QString::fromUtf8("(2D6) ＞ 7[3,4] ＞ 7")},
        CommandLineCase{
            {"roll", "--dice=6", "--", "1D6"}, 0, Stream::Out, QString::fromUtf8("(1D6) ＞ 6")}));

} // namespace
} // namespace tablelink::test
