// What the parsed command line holds: each option lands in its field, defaults stay otherwise.
#include "cli/headless_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace tablelink {
namespace {

using Action = CommandLine::Action;

// One command line and what parsing it must give. The string views point at string literals, which
// live for the whole program, so the cases can be stored and copied freely.
struct OptionsCase {
    std::vector<std::string_view> arguments;
    Action action;
    // Checks just the fields its case is about. Cases that end in Action::Window accept whatever
    // the options hold.
    std::function<bool(const CommandLine&)> holds;
    const char* says;
};

// GoogleTest finds this by argument-dependent lookup and shows the description instead of a dump
// of the struct's bytes when a case fails.
void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << c.says;
}

class ParsedOptions : public ::testing::TestWithParam<OptionsCase> {};

// A wrong action prints line.text as well, and the field check still runs, because EXPECT does not
// stop the test.
TEST_P(ParsedOptions, LandInTheirFields) {
    const CommandLine line = parseCommandLine(GetParam().arguments);
    EXPECT_EQ(line.action, GetParam().action) << line.text;
    EXPECT_TRUE(GetParam().holds(line));
}

// Has static storage, so the lambda in the cases can read it without a capture. Comparing against
// it keeps the default address out of the test.
const HeadlessOptions kDefaults;

// Each row is one independent parse. The last one gives an unknown option together with --help:
// the action is Help, and text holds the subcommand "join" instead of a complaint about --bogus.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParsedOptions,
    ::testing::Values(
        OptionsCase{{}, Action::Window, [](auto&) { return true; }, "no arguments: the window"},
        OptionsCase{
            {"-platform", "offscreen", "--style", "fusion", "-stylesheet=a.qss", "-reverse"},
            Action::Window,
            [](auto&) { return true; },
            "Qt's own options: the window, which hands them to Qt"},
        OptionsCase{{"serve"},
                    Action::Serve,
                    [](const CommandLine& l) {
                        const HeadlessOptions& o = l.headless;
                        // These literals pin the defaults on purpose: changing one in
                        // HeadlessOptions has to be repeated here. An unset webPort is an empty
                        // optional, not port 0.
                        return o.role == HeadlessOptions::Role::Serve && o.port == 2000 &&
                               o.name == "User 1" && !o.json && o.logDir.empty() && !o.noLog &&
                               o.encoding == WireCharset::Utf8 && o.maxConnections == 500 &&
                               !o.noLimits && !o.noStdin && !o.reconnect && o.listen.empty() &&
                               !o.webPort;
                    },
                    "serve: the defaults"},
        OptionsCase{{"serve", "--port", "0", "--name", "GM", "--json", "--log-dir", "/tmp/l",
                     "--no-log", "--encoding", "Shift-JIS", "--max-connections", "7", "--no-limits",
                     "--no-stdin", "--listen", "::1", "--web", "8080"},
                    Action::Serve,
                    [](const CommandLine& l) {
                        const HeadlessOptions& o = l.headless;
                        // The log folder and --no-log are both kept as given, neither clears the
                        // other. Comparing webPort with a filled optional makes an unset one fail
                        // rather than be read.
                        return o.port == 0 && o.name == "GM" && o.json && o.logDir == "/tmp/l" &&
                               o.noLog && o.encoding == WireCharset::ShiftJis &&
                               o.maxConnections == 7 && o.noLimits && o.noStdin &&
                               o.listen == "::1" && o.webPort == std::optional<std::uint16_t>(8080);
                    },
                    "serve: every option"},
        OptionsCase{{"join", "--port=65535", "--name=", "host.example", "--reconnect",
                     "--encoding=utf-8", "--character", "a.json", "--character=b.txt",
                     "--password-file", "pw", "--gm-password-file=gm"},
                    Action::Join,
                    [](const CommandLine& l) {
                        const HeadlessOptions& o = l.headless;
                        // Both spellings are mixed here, "--port=65535" and "--character a.json".
                        // The bare host.example between options becomes the address, "--name="
                        // sets an empty name instead of keeping the default, and a repeated
                        // --character adds to the list in the order given. 65535 is the highest
                        // port a 16-bit field holds.
                        return o.role == HeadlessOptions::Role::Join && o.port == 65535 &&
                               o.name.empty() && o.address == "host.example" && o.reconnect &&
                               o.encoding == WireCharset::Utf8 &&
                               o.characterFiles == std::vector<std::string>{"a.json", "b.txt"} &&
                               o.passwordFile == "pw" && o.gmPasswordFile == "gm";
                    },
                    "join: the address, values after '=', an empty name"},
        OptionsCase{{"join"},
                    Action::Join,
                    [](const CommandLine& l) { return l.headless.address == kDefaults.address; },
                    "join: the default address"},
        OptionsCase{{"join", "--", "--odd"},
                    Action::Join,
                    [](const CommandLine& l) { return l.headless.address == "--odd"; },
                    "join: after -- an argument"},
        OptionsCase{{"roll", "S2D6 comment", "--dice", "1,2"},
                    Action::Roll,
                    [](const CommandLine& l) {
                        // The command is a single argument with a blank in it, so it must arrive
                        // whole, and the dice stay unparsed text.
                        return l.roll.command == "S2D6 comment" && l.roll.dice == "1,2";
                    },
                    "roll: the command and the dice"},
        OptionsCase{{"roll", "1D6"},
                    Action::Roll,
                    [](const CommandLine& l) { return !l.roll.dice; },
                    "roll: no dice given"},
        OptionsCase{{"join", "--bogus", "--help"},
                    Action::Help,
                    [](const CommandLine& l) { return l.text == "join"; },
                    "help wins and names its subcommand"}));

} // namespace
} // namespace tablelink
