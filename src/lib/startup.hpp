#pragma once

namespace torkvane {

inline constexpr int kExitFailedStart = 101;

// Starts the program and runs it until the main window closes. Returns the
// process exit status: 0 after the window was closed, 101 after a failed start.
int run_program();

}  // namespace torkvane
