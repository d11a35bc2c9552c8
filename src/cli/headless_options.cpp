#include "cli/headless_options.h"

#include <charconv>
#include <string_view>

namespace tablelink {

const char* const kHeadlessUsage = "usage: tablelink                    the windowed station\n"
                                   "       tablelink serve [--port N] [--name NAME] [--json]\n"
                                   "       tablelink join [ADDRESS] [--port N] [--name NAME] "
                                   "[--json]\n";

namespace {
// Any 32-bit integer: the socket uses its low 16 bits, as the Connect action does.
std::optional<std::int32_t> parsePort(std::string_view text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<HeadlessOptions> parseHeadlessOptions(int argc, char** argv) {
    if (argc < 2)
        return std::nullopt;
    HeadlessOptions options;
    const std::string_view role = argv[1];
    if (role == "serve")
        options.role = HeadlessOptions::Role::Serve;
    else if (role == "join")
        options.role = HeadlessOptions::Role::Join;
    else
        return std::nullopt;
    bool haveAddress = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--port" && hasValue) {
            const auto port = parsePort(argv[++i]);
            if (!port)
                return std::nullopt;
            options.port = *port;
        } else if (arg == "--name" && hasValue) {
            options.name = argv[++i];
        } else if (options.role == HeadlessOptions::Role::Join && !haveAddress &&
                   !arg.starts_with("--")) {
            options.address = std::string(arg);
            haveAddress = true;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace tablelink
