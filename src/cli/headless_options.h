#pragma once
// The command line: which station runs (windowed, `serve`, `join`, `roll`, `verify`) and with what.
// Every option is parsed here, so that a wrong command line is refused before anything opens.

#include "core/server/server_limits.h"
#include "qtnet/text_encoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

struct HeadlessOptions {
    enum class Role { Serve, Join };
    Role role = Role::Serve;
    std::string address = "127.0.0.1";
    std::uint16_t port = 2000;
    std::string name = "User 1";
    bool json = false;
    std::string logDir; // empty: the default folder
    bool noLog = false;
    WireCharset encoding = WireCharset::Utf8;
    // --character, in the order given: the first is the current character.
    std::vector<std::string> characterFiles;
    // --tls: the server encrypts with its certificate of the data folder, the client checks the
    // server's against the fingerprint it remembers.
    bool tls = false;
    // --password-file, --gm-password-file: the files whose first lines are the table's and the
    // game master's passwords; serving, what newcomers must prove, joining, what this station
    // proves. Empty: none. Read when the station starts.
    std::string passwordFile;
    std::string gmPasswordFile;
    // serve only
    std::size_t maxConnections = ServerLimits{}.maxConnections; // 0: no limit
    bool noLimits = false;
    bool noStdin = false;
    std::string gameSystem; // --system ID, a known id; empty: none
    // --listen ADDRESS, one that listenAddressFromText takes; empty: every local address of IPv6
    // and IPv4.
    std::string listen;
    // --web PORT: also serve the page to browsers on this port (0: the system chooses)
    std::optional<std::uint16_t> webPort;
    // join only
    bool reconnect = false;
};

struct RollOptions {
    std::string command;
    // --dice V,V,...: the text as given, already checked to be a list of values.
    std::optional<std::string> dice;
    std::string gameSystem;   // --system ID, a known id; empty: the general commands only
    bool listSystems = false; // --list-systems: no command then
};

struct CommandLine {
    enum class Action { Window, Serve, Join, Roll, Verify, Help, Version, Wrong };
    Action action = Action::Window;
    HeadlessOptions headless; // Serve, Join
    RollOptions roll;         // Roll
    std::string verifyFile;   // Verify: the saved HTML log to check
    // Help: the subcommand asked about ("" for the whole program). Wrong: what is wrong, for
    // the line "tablelink: WHAT".
    std::string text;
};

// `arguments` without the program's name.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);
CommandLine parseCommandLine(int argc, char** argv);

} // namespace tablelink
