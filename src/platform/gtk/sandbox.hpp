#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace torkvane::platform::gtk {

// Finds out whether WebKit's bubblewrap sandbox can run on this machine, since
// WebKit aborts the program where it cannot (see the constructor). The probe
// runs in the background while the rest of the start-up goes on.
class SandboxProbe {
 public:
  SandboxProbe();

  // Waits for the probe. Where bubblewrap works, runs the web processes of
  // `context` in the sandbox; otherwise leaves it off and says so in one line
  // on standard error. Call before the context's first web view.
  void sandbox_web_processes(WebKitWebContext* context);

 private:
  GObjectPtr<GSubprocess> probe_;
  std::string spawn_error_;
};

}  // namespace torkvane::platform::gtk
