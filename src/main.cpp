// Without arguments tablelink is the windowed station; "serve" and "join" run it headless.
#include "cli/headless_options.h"
#include "cli/headless_session.h"
#include "core/descriptor_limit.h"
#include "ui/windowed_app.h"

#include <cstring>
#include <iostream>

namespace {

bool isHeadless(const char* role) {
    return std::strcmp(role, "serve") == 0 || std::strcmp(role, "join") == 0;
}

} // namespace

int main(int argc, char** argv) {
    tablelink::raiseDescriptorLimit();
    if (argc == 1)
        return tablelink::runWindowed(argc, argv);
    if (isHeadless(argv[1]))
        return tablelink::runHeadless(argc, argv);
    std::cerr << tablelink::kHeadlessUsage;
    return 2;
}
