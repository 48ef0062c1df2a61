#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "result.hpp"

namespace torkvane::platform::gtk {

// WebKit's content filter that refuses every load except from the private
// origin, blob: and data:. It compiles in the background, so that waiting for
// it never runs the main loop during the start-up.
class ContentFilter {
 public:
  // Called with the view once the filter is on it, or with the failure when
  // the filter could not be made.
  using Ready = std::function<void(WebKitWebView* view, const Error* failure)>;

  // Starts compiling.
  ContentFilter();

  // Puts the filter on `view`, then calls `ready` from the main loop. Load
  // nothing into the view before that.
  void apply(WebKitWebView* view, Ready ready);

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the compile still under way
};

}  // namespace torkvane::platform::gtk
