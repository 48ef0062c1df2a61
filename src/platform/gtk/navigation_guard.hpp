#pragma once

#include <webkit2/webkit2.h>

namespace torkvane::platform::gtk {

// Refuses every navigation of `view` that would leave the private origin.
void keep_on_private_origin(WebKitWebView* view);

}  // namespace torkvane::platform::gtk
