#pragma once

#include "platform/shell.hpp"
#include "result.hpp"

namespace torkvane {

// Everything the program configures, fixed when it is built.
struct AppConfig {
  platform::ShellConfig shell;
  platform::WindowOptions main_window;
};

// Builds the configuration from the values compiled into the program.
Result<AppConfig> build_app_config();

}  // namespace torkvane
