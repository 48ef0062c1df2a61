#pragma once

#include <webkit2/webkit2.h>

namespace torkvane::platform::gtk {

// Test builds with start-up marks only: the page's steps of the start-up
// timeline (start document received, main script evaluated, #root filled,
// first frame drawn), printed as start-up marks.

// Watches the page from its first document on; call before the first load.
void watch_page_timeline(WebKitWebView* view);

// Prints the page's steps once the workspace has been drawn; call when the
// first document has loaded.
void report_page_timeline(WebKitWebView* view);

}  // namespace torkvane::platform::gtk
