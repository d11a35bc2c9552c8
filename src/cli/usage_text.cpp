/*
 * Assembles the help and version texts from constant blocks. usageText picks the blocks for a
 * subcommand and joined concatenates them as they stand, so the layout rests on the blocks: each
 * ends with a newline, and blank lines come from separate pieces. A block used in several texts is
 * written once, so an edit shows in each of them. Defaults and statuses are plain words here and
 * do not follow a change in the code they describe.
 */
#include "cli/usage_text.h"

namespace tablelink {

namespace {

constexpr std::string_view kSummary =
    "Links the players of a tabletop role-playing game over TCP/IP: one station serves on a\n"
    "port, the others join it by its address and port. Without arguments, the windowed station.\n";

// Lists the four subcommands that usageText also answers on their own. A new one needs a line here
// and a branch there, or its help falls back to this general text.
constexpr std::string_view kProgramUsage =
    "Usage: tablelink                                  the windowed station\n"
    "       tablelink serve [OPTION...]                a server without a window\n"
    "       tablelink join [ADDRESS] [OPTION...]       a client without a window\n"
    "       tablelink roll COMMAND [--system ID] [--dice V,V,...]   roll one dice command\n"
    "       tablelink roll --list-systems              the game systems: ID<TAB>name\n"
    "       tablelink verify FILE                      check a saved log's secret rolls\n"
    "       tablelink [serve|join|roll|verify] --help  this help, or one command's\n"
    "       tablelink --version\n";

// Adjacent literals merge without a separator, so the printed line breaks after "the port," and
// not where the source line ends; the next printed line starts with "on every local IPv6".
constexpr std::string_view kServeUsage = "Usage: tablelink serve [OPTION...]\n"
                                         "Serves a table without a window: players join it on "
                                         "the port,\non every local IPv6 and IPv4 address.\n";
constexpr std::string_view kJoinUsage = "Usage: tablelink join [ADDRESS] [OPTION...]\n"
                                        "Joins the table served at ADDRESS (default 127.0.0.1) "
                                        "without a window.\n";
constexpr std::string_view kRollUsage =
    "Usage: tablelink roll COMMAND [--system ID] [--dice V,V,...]\n"
    "       tablelink roll --list-systems\n"
    "Prints the result of one dice command (2D6, 1D100<=50, 3B6>=4, 5D10KH3, D66, choice[a,b],\n"
    "C(1+2), x3 2D6 ..., and with --system the game system's own: CC<=50, 10DX+5@8, SG>=7 ...)\n"
    "as the table shows it after the roller's name.\n";

constexpr std::string_view kVerifyUsage =
    "Usage: tablelink verify FILE\n"
    "Checks every secret roll of a chat log saved as HTML (Log > Save log): the commitment\n"
    "its server sent when the roll was made against the nonce and lines it published at the\n"
    "reveal. Prints one line per secret roll: #N [COMMITMENT] verified: LINE, mismatch or\n"
    "not revealed.\n";
// Status 2 covers both a bad command line and a file that runVerifyCommand turns down, which
// leaves 1 to mean a real mismatch. A roll that was not revealed keeps the status at 0.
constexpr std::string_view kVerifyExitStatus =
    "Exit status:\n"
    "  0  no secret roll mismatches\n"
    "  1  a secret roll mismatches its commitment\n"
    "  2  the command line is wrong, or FILE cannot be read or is no HTML log of tablelink\n";

// Printed for serve and join alike, so an option that differs between them says so after "serve:"
// or "join:". It carries no heading, because the general help and the subcommand helps put
// different ones above it. Descriptions start after 25 characters and continuation lines are
// indented by as many spaces; --gm-password-file is too long for that and starts two further on.
constexpr std::string_view kCommonOptions =
    "  --port N               the TCP port, 0-65535 (default 2000; serve: 0 lets the\n"
    "                         system choose, and the mode event names the port)\n"
    "  --name NAME            this station's user name (default \"User 1\")\n"
    "  --json                 one JSON object per line on standard output, errors included\n"
    "  --log-dir DIR          write the chat log to a new file under DIR each time a mode\n"
    "                         starts (default ~/.local/share/tablelink/logs)\n"
    "  --no-log               write no log file\n"
    "  --encoding ENCODING    the texts' encoding on the wire: utf-8 (default) or shift-jis;\n"
    "                         every station at a table uses the same\n"
    "  --character FILE       load a character: the JSON a character-sheet site copies, or a\n"
    "                         plain chat palette named after FILE; repeatable\n"
    "  --tls                  encrypt the connection (TLS); serve: with a certificate made once\n"
    "                         in ~/.local/share/tablelink, join: the server's certificate must\n"
    "                         have the SHA-256 fingerprint remembered for it (the first time it\n"
    "                         is remembered); stations without --tls cannot join such a table\n"
    "  --password-file FILE   the table's password is FILE's first line; serve: only stations\n"
    "                         that prove they know it join (older programs cannot), join:\n"
    "                         this station proves it (it is never sent)\n"
    "  --gm-password-file FILE  the game master's password, FILE's first line; serve: a\n"
    "                         station that proves it becomes the game master, join: prove it\n";
// Continues the list of kCommonOptions in the serve help, but stands under its own heading in the
// general help.
constexpr std::string_view kServeOptions =
    "  --max-connections N    accept at most N connections at once (default 500)\n"
    "  --no-limits            no limits per connection (chat lines, bytes, rolls and renames\n"
    "                         per second, chat bytes of the table, time to join, joins and\n"
    "                         connections in all and from one address)\n"
    "  --listen ADDRESS       listen on this one local address only (127.0.0.1, ::1,\n"
    "                         192.0.2.10), or on every IPv4 (0.0.0.0) or IPv6 (::) address;\n"
    "                         default: every IPv6 and IPv4 address\n"
    "  --no-stdin             read no standard input; run until SIGTERM or SIGINT (a service)\n"
    "  --web PORT             also serve the table to web browsers at http://ADDRESS:PORT/\n"
    "                         (0 lets the system choose; the mode event names the port)\n"
    "  --system ID            the table's game system, whose dice commands it rolls besides\n"
    "                         the general ones (tablelink roll --list-systems); default none\n";
// ADDRESS is a positional argument, listed here with the options. --reconnect ties in with
// kStationExitStatus: without it, a lost connection ends the client with 3.
constexpr std::string_view kJoinOptions =
    "  ADDRESS                the server's address: IPv4, IPv6 or a host name\n"
    "                         (default 127.0.0.1)\n"
    "  --reconnect            when the connection is lost, try again after 1, 2, 4, 8 and 16\n"
    "                         seconds, then every 30 seconds, instead of exiting with 3\n";
// The roll help shows these without kCommonOptions. --system is described here and in
// kServeOptions in different words, so a change to it may touch both.
constexpr std::string_view kRollOptions =
    "  --dice V,V,...         the dice take these values, in the order they are rolled,\n"
    "                         instead of random ones\n"
    "  --system ID            roll as a table of that game system does\n"
    "  --list-systems         print each game system as ID<TAB>name instead\n";
constexpr std::string_view kHelpOption = "  -h, --help             print this help and exit\n";

// Unlike the option blocks, this one brings its own heading. serve and join share it, so an
// operation tied to one role names that role in its description. A doubled slash is how to say a
// text that begins with one: "//gm 2" is sent as the chat line "/gm 2".
constexpr std::string_view kStandardInput =
    "Standard input, one operation per line:\n"
    "  TEXT                   a chat line, sent as \"NAME : TEXT\"\n"
    "  //TEXT                 the chat line \"/TEXT\"\n"
    "  /name TEXT             rename this station's user\n"
    "  /gm N                  (serve) make row N of the participant list the game master;\n"
    "                         row 0 is the server's own user\n"
    "  /open N                reveal the secret roll number N (its roller or the game master)\n"
    "  /system ID             serve: change the table's game system (none: the general commands)\n"
    "  /tab NAME              speak into the table's tab NAME (/tab alone: the first)\n"
    "  /w NAME TEXT           whisper TEXT to the participant NAME (or GM) alone\n"
    "  /tabs A,B,C            (game master) the table's tabs, announced to everyone\n"
    "  /whispers-to-gm on|off (game master) whether whispers also reach the game master\n"
    "  /kick NAME [REASON]    (game master) remove NAME from the table, telling REASON\n"
    "  /ban NAME [REASON]     (game master) the same, and refuse NAME's address for as long as\n"
    "                         the table is served (never an address of this computer)\n"
    "  /as NAME               speak as the loaded character NAME, as \"NAME (YOUR NAME) : TEXT\";\n"
    "                         /as alone: as yourself again\n"
    "  /palette               list the current character's palette lines, numbered\n"
    "  /p N                   send palette line N, its {VARIABLES} expanded (so is every line\n"
    "                         sent while a character is loaded)\n"
    "  /quit                  leave the table and exit; so do the end of input, SIGTERM and\n"
    "                         SIGINT\n";

// Status 3 is HeadlessSession::kLostStatus; the two must change together.
constexpr std::string_view kStationExitStatus =
    "Exit status:\n"
    "  0  after /quit, the end of input, SIGTERM or SIGINT\n"
    "  1  the station could not open: the port could not be bound, the connection was refused\n"
    "  2  the command line is wrong\n"
    "  3  join: the connection was lost after it had been established\n";
// runRollCommand returns only 0 and 1, so 2 has to come from outside it.
constexpr std::string_view kRollExitStatus =
    "Exit status:\n"
    "  0  the result was printed\n"
    "  1  the text is not a dice command, or it is past a limit (the notice on standard error)\n"
    "  2  the command line is wrong\n";

constexpr std::string_view kMoreLine =
    "The manual page tablelink(1) and headless.md in the documentation tell more.\n";

// Adds nothing between the parts, so spacing is up to the caller. The views need to live only
// until the call returns, as the result is a copy; that is what lets usageText pass the temporary
// string from versionText.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

} // namespace

// Names are matched exactly. The empty string and an unknown name both reach the last return and
// get the general help, so a misspelled subcommand is not reported here.
std::string usageText(std::string_view subcommand) {
    if (subcommand == "serve")
        return joined({kServeUsage, "\nOptions:\n", kCommonOptions, kServeOptions, kHelpOption,
                       "\n", kStandardInput, "\n", kStationExitStatus});
    if (subcommand == "join")
        return joined({kJoinUsage, "\nOptions:\n", kCommonOptions, kJoinOptions, kHelpOption, "\n",
                       kStandardInput, "\n", kStationExitStatus});
    if (subcommand == "roll")
        return joined(
            {kRollUsage, "\nOptions:\n", kRollOptions, kHelpOption, "\n", kRollExitStatus});
    if (subcommand == "verify")
        return joined({kVerifyUsage, "\nOptions:\n", kHelpOption, "\n", kVerifyExitStatus});
    // The --version line is stitched from three pieces: for version 0.2.0 it says print "tablelink
    // 0.2.0" and exit. The status block is that of serve and join; the two lines in parentheses
    // add roll and verify, where 1 means something else.
    return joined({kProgramUsage,
                   "\n",
                   kSummary,
                   "\nOptions of serve and join:\n",
                   kCommonOptions,
                   "Options of serve:\n",
                   kServeOptions,
                   "Options of join:\n",
                   kJoinOptions,
                   "Options of roll:\n",
                   kRollOptions,
                   "Options:\n",
                   kHelpOption,
                   "  --version              print \"",
                   versionText(),
                   "\" and exit\n\n",
                   kStandardInput,
                   "\n",
                   kStationExitStatus,
                   "  (roll: 0 the result was printed, 1 not a dice command or past a limit)\n",
                   "  (verify: 0 no mismatch, 1 a secret roll mismatches, 2 FILE unreadable)\n\n",
                   kMoreLine});
}

std::string versionText() {
    // TABLELINK_VERSION has to be a macro that expands to a string literal, since the two are
    // merged at compile time; a bare 0.2.0 would not compile.
    return "tablelink " TABLELINK_VERSION;
}

} // namespace tablelink
