#pragma once

#include "result.hpp"
#include "platform/shell.hpp"

namespace torkvane {

// The start-up hook's one job: open the main window with its web view on the
// start document.
Result<void> open_main_window(platform::Shell& shell, const platform::WindowOptions& options);

}  // namespace torkvane
