#include "lib/main_window.hpp"

namespace torkvane {

Result<void> open_main_window(platform::Shell& shell, const platform::WindowOptions& options) {
  return shell.open_window(options);
}

}  // namespace torkvane
