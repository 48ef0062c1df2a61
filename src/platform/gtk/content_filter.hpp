#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/result.hpp"

namespace torkvane::platform::gtk {

// A compiled WebKit content filter that refuses every load except from the
// private origin, blob: and data:.
class ContentFilter {
 public:
  // Compiles the filter and waits for it. The main loop runs meanwhile, so call
  // it before a web context or a window exists that events could reach.
  static Result<ContentFilter> compile();

  // Puts the filter on `view`. Call before the view's first load.
  void apply(WebKitWebView* view) const;

 private:
  struct Unref {
    void operator()(WebKitUserContentFilter* filter) const noexcept { webkit_user_content_filter_unref(filter); }
  };
  using FilterPtr = std::unique_ptr<WebKitUserContentFilter, Unref>;

  explicit ContentFilter(FilterPtr filter) : filter_(std::move(filter)) {}

  FilterPtr filter_;
};

}  // namespace torkvane::platform::gtk
