// Without arguments tablelink is the windowed station; "serve" and "join" run it headless.
#include "app/headless.h"
#include "app/headless_options.h"
#include "ui/windowed_app.h"

#include <sys/resource.h>

#include <cstring>
#include <iostream>

namespace {

bool isHeadless(const char* role) {
    return std::strcmp(role, "serve") == 0 || std::strcmp(role, "join") == 0;
}

// Every participant of a served table holds one descriptor; the usual soft limit of 1024 would
// turn newcomers away long before the system's own limit. Where raising it is refused, the usual
// limit stays, which still serves an ordinary table.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    raiseDescriptorLimit();
    if (argc == 1)
        return tablelink::runWindowed(argc, argv);
    if (isHeadless(argv[1]))
        return tablelink::runHeadless(argc, argv);
    std::cerr << tablelink::kHeadlessUsage;
    return 2;
}
