#pragma once
// What a station did to its doubles, in order, for tests that check the order across them:
// writes as "<label> <- <bytes>" (the client's own connection is "server"), the server's paces
// as "pause <ms>" where a rig marks them; socket operations such as "server.open 2000" are in
// `calls`.

#include <string>
#include <vector>

namespace tablelink::fakes {

struct Timeline {
    std::vector<std::string> events;
    std::vector<std::string> calls;

    static void add(Timeline* timeline, std::string entry) {
        if (timeline != nullptr)
            timeline->events.push_back(std::move(entry));
    }
    static void call(Timeline* timeline, std::string entry) {
        if (timeline != nullptr)
            timeline->calls.push_back(std::move(entry));
    }
};

} // namespace tablelink::fakes
