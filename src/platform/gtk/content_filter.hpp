#pragma once

#include <webkit2/webkit2.h>

#include "platform/result.hpp"

namespace torkvane::platform::gtk {

// Makes `view` refuse every load except from the private origin, blob: and
// data:, with a WebKit content filter. Returns once the filter is in place, so
// call it before the view's first load. Fails when the filter cannot be made.
Result<void> block_foreign_loads(WebKitWebView* view);

}  // namespace torkvane::platform::gtk
