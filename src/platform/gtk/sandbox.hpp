#pragma once

#include <webkit2/webkit2.h>

namespace torkvane::platform::gtk {

// Runs the web processes of `context` in WebKit's bubblewrap sandbox where
// bubblewrap can run on this machine; otherwise leaves the sandbox off and says
// so in one line on standard error. Call before the context's first web view.
void sandbox_web_processes(WebKitWebContext* context);

}  // namespace torkvane::platform::gtk
