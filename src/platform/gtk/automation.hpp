#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace torkvane::platform::gtk {

// Test builds only: lets WebKitWebDriver drive the program. Each session's new
// browsing context is the web view that `main_view` returns.
void allow_automation(WebKitWebContext* context, std::string product_name, std::function<WebKitWebView*()> main_view);

}  // namespace torkvane::platform::gtk
