// Without arguments tablelink is the windowed station; "serve" and "join" run it headless.
#include "app/headless.h"
#include "app/headless_options.h"

#include <cstring>
#include <iostream>

namespace {

// The windowed station starts here once its windows are wired in; until then only the
// headless station can be run.
int runWindowedStation(int /*argc*/, char** /*argv*/) {
    std::cerr << tablelink::kHeadlessUsage;
    return 2;
}

bool isHeadless(const char* role) {
    return std::strcmp(role, "serve") == 0 || std::strcmp(role, "join") == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1)
        return runWindowedStation(argc, argv);
    if (isHeadless(argv[1]))
        return tablelink::runHeadless(argc, argv);
    std::cerr << tablelink::kHeadlessUsage;
    return 2;
}
