/*
 * Turns the program's arguments into a CommandLine, which says what to run and with which
 * settings, or what is wrong with the line. parseCommandLine picks the action from the first
 * argument; for a subcommand it looks for a help request, then lets parseSubcommand walk the rest.
 * That walk looks each option up in one table of rules, whose functions check the value and write
 * it into the CommandLine. A Refusal thrown on the way ends the walk and becomes the text of a
 * Wrong action. Qt's own options take a separate path: checked, not stored.
 */
#include "cli/headless_options.h"

#include "core/dice/fixed_dice_source.h"
#include "core/dice/game_systems.h"
#include "qtnet/listen_address.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

namespace tablelink {

namespace {

using Action = CommandLine::Action;

// Which subcommands take an option.
enum Takers : unsigned { kServe = 1, kJoin = 2, kRoll = 4, kVerify = 8 };

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A decimal number in [low, high], digits only.
std::optional<std::size_t> parseNumber(std::string_view text, std::size_t low, std::size_t high) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no minus sign for an unsigned type, so " 80" and "-1"
    // fail, and a number too big for size_t fails instead of wrapping. Stopping early, as at the x
    // of "80x", shows in ptr falling short of end. Leading zeros pass: "0080" is 80.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() == '+' || ec != std::errc() || ptr != end || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

// A wrong command line unwinds the parse with the text of what is wrong.
struct Refusal {
    // Complete as it stands, with the option or subcommand named in it: parseCommandLine moves it
    // to CommandLine::text unchanged.
    std::string text;
};

// One option, spelled with its dashes. parseSubcommand checks takers and hasValue before it calls
// apply, so apply looks at neither.
struct OptionRule {
    std::string_view name;
    unsigned takers;
    // False: "--json=1" is refused, and apply gets an empty value. True: the value follows '=' or
    // is the next argument. It may be empty, so a rule that cannot use an empty value has to
    // refuse it itself.
    bool hasValue;
    // Throws Refusal for a value it cannot take. Text is stored as a copy, so the CommandLine does
    // not depend on the arguments once they are parsed.
    std::function<void(CommandLine&, std::string_view value)> apply;
};

const std::vector<OptionRule>& optionRules() {
    // Built on the first call and not changed afterwards, so the pointer that parseSubcommand
    // takes to a rule stays valid. An option given twice runs its rule twice: the later value
    // stands, except for --character, which collects them.
    static const std::vector<OptionRule> rules = {
        {"--port", kServe | kJoin, true,
         [](CommandLine& line, std::string_view value) {
             const auto port = parseNumber(value, 0, 65535);
             if (!port)
                 throw Refusal{"--port: " + quoted(value) + " is not a port (0-65535)"};
             // The range check above makes this narrowing lossless.
             line.headless.port = static_cast<std::uint16_t>(*port);
         }},
        {"--name", kServe | kJoin, true,
         [](CommandLine& line, std::string_view value) { line.headless.name = value; }},
        {"--json", kServe | kJoin, false,
         [](CommandLine& line, std::string_view) { line.headless.json = true; }},
        {"--log-dir", kServe | kJoin, true,
         [](CommandLine& line, std::string_view value) {
             if (value.empty())
                 throw Refusal{"--log-dir: the folder name is empty"};
             line.headless.logDir = value;
         }},
        {"--no-log", kServe | kJoin, false,
         [](CommandLine& line, std::string_view) { line.headless.noLog = true; }},
        {"--encoding", kServe | kJoin, true,
         [](CommandLine& line, std::string_view value) {
             const auto encoding = textEncodingFromName(value);
             if (!encoding)
                 throw Refusal{"--encoding: " + quoted(value) +
                               " is not an encoding (utf-8 or shift-jis)"};
             line.headless.encoding = *encoding;
         }},
        {"--character", kServe | kJoin, true,
         [](CommandLine& line, std::string_view value) {
             if (value.empty())
                 throw Refusal{"--character: the file name is empty"};
             line.headless.characterFiles.emplace_back(value);
         }},
        {"--tls", kServe | kJoin, false,
         [](CommandLine& line, std::string_view) { line.headless.tls = true; }},
        {"--password-file", kServe | kJoin, true,
         [](CommandLine& line, std::string_view value) {
             if (value.empty())
                 throw Refusal{"--password-file: the file name is empty"};
             line.headless.passwordFile = value;
         }},
        {"--gm-password-file", kServe | kJoin, true,
         [](CommandLine& line, std::string_view value) {
             if (value.empty())
                 throw Refusal{"--gm-password-file: the file name is empty"};
             line.headless.gmPasswordFile = value;
         }},
        {"--max-connections", kServe, true,
         [](CommandLine& line, std::string_view value) {
             // Zero would mean no limit in HeadlessOptions, so the range starts at 1. Lifting the
             // limits is left to --no-limits, which makes the session ignore this number.
             const auto count = parseNumber(value, 1, 1'000'000);
             if (!count)
                 throw Refusal{"--max-connections: " + quoted(value) +
                               " is not a number of connections (1-1000000)"};
             line.headless.maxConnections = *count;
         }},
        {"--web", kServe, true,
         [](CommandLine& line, std::string_view value) {
             const auto port = parseNumber(value, 0, 65535);
             if (!port)
                 throw Refusal{"--web: " + quoted(value) + " is not a port (0-65535)"};
             // Port 0 is a real request here and differs from no --web at all, which leaves
             // webPort without a value.
             line.headless.webPort = static_cast<std::uint16_t>(*port);
         }},
        {"--no-limits", kServe, false,
         [](CommandLine& line, std::string_view) { line.headless.noLimits = true; }},
        {"--listen", kServe, true,
         [](CommandLine& line, std::string_view value) {
             // Only a check: the parsed address is dropped and the text kept. The session parses
             // the same text again when it sets up its server socket.
             if (!listenAddressFromText(value))
                 throw Refusal{"--listen: " + quoted(value) +
                               " is not an IPv4 or IPv6 address (127.0.0.1, ::1, 0.0.0.0, ::)"};
             line.headless.listen = value;
         }},
        {"--no-stdin", kServe, false,
         [](CommandLine& line, std::string_view) { line.headless.noStdin = true; }},
        {"--reconnect", kJoin, false,
         [](CommandLine& line, std::string_view) { line.headless.reconnect = true; }},
        {"--system", kServe | kRoll, true,
         [](CommandLine& line, std::string_view value) {
             if (!findGameSystem(value))
                 throw Refusal{"--system: " + quoted(value) +
                               " is not a game system (tablelink roll --list-systems)"};
             // serve and roll share this option but keep their settings apart. Writing both spares
             // the rule from knowing which subcommand is being parsed.
             line.headless.gameSystem = value;
             line.roll.gameSystem = value;
         }},
        {"--list-systems", kRoll, false,
         [](CommandLine& line, std::string_view) { line.roll.listSystems = true; }},
        {"--dice", kRoll, true,
         [](CommandLine& line, std::string_view value) {
             if (!parseDiceValues(value))
                 throw Refusal{"--dice: " + quoted(value) +
                               " is not a list of dice values (V,V,...)"};
             line.roll.dice = std::string(value);
         }},
    };
    return rules;
}

// Expects a single bit of Takers. A combination such as kServe | kJoin matches none of the tests
// and would read as "verify".
std::string_view subcommandName(unsigned taker) {
    return taker == kServe ? "serve" : taker == kJoin ? "join" : taker == kRoll ? "roll" : "verify";
}

// The subcommands that take an option, for "--reconnect is an option of join, not serve".
std::string takersText(unsigned takers) {
    std::string text;
    // kVerify is left out because no rule in the table has it; an option of verify would have to
    // be added here to be named in the message.
    for (const unsigned taker : {kServe, kJoin, kRoll}) {
        // For --port the bits of serve and join match, which gives "serve and join"; the separator
        // is put only before a second name.
        if (takers & taker)
            text += (text.empty() ? "" : " and ") + std::string(subcommandName(taker));
    }
    return text;
}

bool isHelp(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

// Reads what follows the subcommand from left to right and throws Refusal at the first thing
// wrong, so line may be half filled by then. `taker` is the one bit of the subcommand. Options and
// the plain argument may come in either order, which is why a missing one is looked for after the
// loop.
void parseSubcommand(CommandLine& line, unsigned taker,
                     const std::vector<std::string_view>& arguments) {
    const std::string_view subcommand = subcommandName(taker);
    bool positional = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" counts as a plain argument, and after "--" so does everything else: "roll --
        // -1+2d6" hands on "-1+2d6" as the command.
        if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            // serve takes no plain argument, the others take one. In "join a b" the a becomes the
            // address and b is refused.
            const bool takesOne = taker == kJoin || taker == kRoll || taker == kVerify;
            if (!takesOne || positional)
                throw Refusal{std::string(subcommand) + ": unexpected argument " +
                              quoted(argument)};
            positional = true;
            if (taker == kJoin)
                line.headless.address = argument;
            else if (taker == kVerify)
                line.verifyFile = argument;
            else
                line.roll.command = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Splits at the first '=': "--port=2000" gives "--port" and "2000", and "--name=a=b" gives
        // the value "a=b". Without '=' the position is npos, and substr then takes the whole
        // argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : optionRules()) {
            if (candidate.name == name)
                rule = &candidate;
        }
        if (!rule)
            throw Refusal{std::string(subcommand) + ": unknown option " + quoted(name)};
        // A known option of another subcommand gets its own message: "roll --port=1" is told where
        // --port belongs instead of that it is unknown.
        if (!(rule->takers & taker))
            throw Refusal{std::string(name) + " is an option of " + takersText(rule->takers) +
                          ", not " + std::string(subcommand)};
        std::string_view value;
        if (!rule->hasValue) {
            if (equals != std::string_view::npos)
                throw Refusal{std::string(name) + " takes no value"};
        } else if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like: "--name --json" sets the name to
            // "--json". Moving i on keeps the loop from reading the value again as an argument of
            // its own.
            value = arguments[++i];
        } else {
            throw Refusal{std::string(name) + " needs a value"};
        }
        rule->apply(line, value);
    }
    // Tested only now, because --list-systems does without a command and may stand anywhere on the
    // line.
    if (taker == kRoll && !positional && !line.roll.listSystems)
        throw Refusal{"roll: the dice command is missing"};
    if (taker == kVerify && !positional)
        throw Refusal{"verify: the file is missing"};
}

// Qt's own options, which the window hands on to QApplication: those that take a value, and
// those that stand alone. Qt reads "--style" as "-style", and "-style=fusion" as well.
constexpr std::string_view kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "name",
    "style",       "stylesheet"};
constexpr std::string_view kQtFlagOptions[] = {"reverse", "nograb", "dograb", "widgetcount"};

// The option's name without its dashes, or empty for no option.
std::string_view qtOptionName(std::string_view argument) {
    if (!argument.starts_with('-'))
        return {};
    // Both "--style" and "-style=fusion" come out as "style". "-" and "--" come out empty, and
    // parseCommandLine relies on that to refuse them as a first argument.
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument.substr(0, argument.find('='));
}

// Empty when every argument is one of Qt's options (with its value); else what is wrong.
std::optional<std::string> qtOptionsProblem(const std::vector<std::string_view>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A word without a dash gives an empty name, which is in neither list, so it is refused as
        // well unless it was stepped over as an option's value.
        const std::string_view name = qtOptionName(arguments[i]);
        // A flag with a value, such as "-reverse=1", fails this test, is not among the value
        // options either, and ends up as unknown.
        if (std::ranges::find(kQtFlagOptions, name) != std::end(kQtFlagOptions) &&
            arguments[i].find('=') == std::string_view::npos)
            continue;
        if (std::ranges::find(kQtValueOptions, name) == std::end(kQtValueOptions))
            return "unknown option " + quoted(arguments[i]);
        // The increment runs only when there is no '=', and steps over the value. For a lone
        // "-style" i becomes 1, the size, so arguments[i - 1] is the option that lacks its value.
        if (arguments[i].find('=') == std::string_view::npos && ++i == arguments.size())
            return std::string(arguments[i - 1]) + " needs a value";
    }
    return std::nullopt;
}

} // namespace

// Lets no Refusal out: the outcome is in the action, which a caller must look at first, since a
// Wrong line may carry settings from before the error. No arguments at all mean the window with
// the defaults.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
    CommandLine line;
    if (arguments.empty())
        return line;
    const std::string_view first = arguments.front();
    if (isHelp(first)) {
        line.action = Action::Help;
        return line;
    }
    if (first == "--version") {
        line.action = Action::Version;
        return line;
    }
    unsigned taker = 0;
    if (first == "serve") {
        taker = kServe;
        line.action = Action::Serve;
        // The session goes by headless.role and not by the action, so the two are set together.
        line.headless.role = HeadlessOptions::Role::Serve;
    } else if (first == "join") {
        taker = kJoin;
        line.action = Action::Join;
        line.headless.role = HeadlessOptions::Role::Join;
    } else if (first == "roll") {
        taker = kRoll;
        line.action = Action::Roll;
    } else if (first == "verify") {
        taker = kVerify;
        line.action = Action::Verify;
    } else if (first.starts_with('-') && !qtOptionName(first).empty()) {
        // Qt's own options are the window's: QApplication takes them.
        if (const std::optional<std::string> problem = qtOptionsProblem(arguments)) {
            line.action = Action::Wrong;
            line.text = *problem;
        }
        // Without a problem the action is still the default, Window.
        return line;
    } else {
        line.action = Action::Wrong;
        // "-" and "--" get here too, as they name no option of Qt's.
        line.text = first.starts_with('-')
                        ? "unknown option " + quoted(first)
                        : "unknown command " + quoted(first) + " (serve, join, roll or verify)";
        return line;
    }
    // Help wins over anything else on the line, as a user who is unsure adds it to a line
    // that does not work yet. After "--" it is an argument.
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (isHelp(arguments[i])) {
            line.action = Action::Help;
            line.text = first;
            return line;
        }
    }
    try {
        parseSubcommand(line, taker, arguments);
    } catch (const Refusal& refusal) {
        // Replaces the subcommand's action set above, so that a half-read line does not pass for a
        // valid one.
        line.action = Action::Wrong;
        line.text = refusal.text;
    }
    return line;
}

CommandLine parseCommandLine(int argc, char** argv) {
    // Skips the program's name. With argc 0 both ends are argv, and the list is empty instead of
    // starting past its end.
    return parseCommandLine(std::vector<std::string_view>(argv + std::min(argc, 1), argv + argc));
}

} // namespace tablelink
