#pragma once

namespace tablelink {

// The windowed station: runs until its main window is closed; returns the exit code.
int runWindowed(int argc, char** argv);

} // namespace tablelink
