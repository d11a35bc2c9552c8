// Without arguments tablelink is the windowed station; "serve" and "join" run it headless,
// "roll" rolls one dice command, "verify" checks a saved log's secret rolls.
#include "cli/headless_options.h"
#include "cli/headless_session.h"
#include "cli/roll_command.h"
#include "cli/usage_text.h"
#include "cli/verify_command.h"
#include "core/base/descriptor_limit.h"
#include "ui/windowed_app.h"

#include <iostream>

int main(int argc, char** argv) {
    using Action = tablelink::CommandLine::Action;
    tablelink::raiseDescriptorLimit();
    const tablelink::CommandLine line = tablelink::parseCommandLine(argc, argv);
    switch (line.action) {
    case Action::Window:
        return tablelink::runWindowed(argc, argv);
    case Action::Serve:
    case Action::Join:
        return tablelink::runHeadless(line.headless, argc, argv);
    case Action::Roll:
        return tablelink::runRollCommand(line.roll, std::cout, std::cerr);
    case Action::Verify:
        return tablelink::runVerifyCommand(line.verifyFile, std::cout, std::cerr);
    case Action::Help:
        std::cout << tablelink::usageText(line.text) << std::flush;
        return 0;
    case Action::Version:
        std::cout << tablelink::versionText() << std::endl;
        return 0;
    case Action::Wrong:
        break;
    }
    std::cerr << "tablelink: " << line.text << '\n' << tablelink::kSeeHelpLine << std::endl;
    return 2;
}
