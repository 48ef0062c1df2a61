#pragma once

#include "platform/shell.hpp"
#include "result.hpp"

namespace torkvane {

// The start-up hook's one job: open the main window with its web view on the
// start document.
Result<void> open_main_window(platform::Shell& shell, const platform::WindowOptions& options);

}  // namespace torkvane
