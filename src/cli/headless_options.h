#pragma once
// The command line of the headless station.

#include <cstdint>
#include <optional>
#include <string>

namespace tablelink {

struct HeadlessOptions {
    enum class Role { Serve, Join };
    Role role = Role::Serve;
    std::string address = "127.0.0.1";
    std::int32_t port = 2000;
    std::string name = "User 1";
    bool json = false;
};

// argv[1] is "serve" or "join"; nothing when the arguments do not fit.
std::optional<HeadlessOptions> parseHeadlessOptions(int argc, char** argv);
extern const char* const kHeadlessUsage;

} // namespace tablelink
