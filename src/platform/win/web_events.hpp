#pragma once

#include <functional>

#include "platform/win/com_ptr.hpp"
#include "platform/win/handler.hpp"

namespace torkvane::platform::win {

// What the shell hears of its web view. Each is called from inside WebView2's
// own handler, so each only records and posts.
struct ViewEvents {
  std::function<void(UINT64 navigation, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status)> navigation_completed;
  // A lost page (its render process) or a lost browser process; the other
  // kinds WebView2 recovers by itself, and a busy page is not lost.
  std::function<void()> page_lost;
  std::function<void()> browser_lost;
};

HRESULT report_events(ICoreWebView2* view, ViewEvents events, const HandlerFailure& failed);

// The environment's browser process has failed; a normal exit (after its
// last view was closed) is no loss. A runtime without that event reports a
// failed one through the views' ProcessFailed alone.
HRESULT report_browser_exit(ICoreWebView2Environment* environment, std::function<void()> exited,
                            const HandlerFailure& failed);

}  // namespace torkvane::platform::win
