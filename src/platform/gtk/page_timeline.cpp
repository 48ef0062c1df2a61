#include "platform/gtk/page_timeline.hpp"

#include <glib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "page_timeline_script.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/startup_marks.hpp"

namespace torkvane::platform::gtk {
namespace {

// A script world of its own: the document's globals stay untouched.
constexpr const char* kWorld = "torkvane-startup-marks";

struct UserScriptDeleter {
  void operator()(WebKitUserScript* script) const noexcept { webkit_user_script_unref(script); }
};

void print_steps(std::string_view lines) {
  // The page's times are wall-clock milliseconds; the marks are on the monotonic clock.
  const std::int64_t wall_to_monotonic = g_get_real_time() - g_get_monotonic_time();
  while (!lines.empty()) {
    const std::string_view line = lines.substr(0, lines.find('\n'));
    lines.remove_prefix(std::min(lines.size(), line.size() + 1));
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      continue;
    }
    const std::string epoch_ms(line.substr(0, tab));
    const double at = std::strtod(epoch_ms.c_str(), nullptr);
    mark_startup_at(line.substr(tab + 1), std::llround(at * 1000.0) - wall_to_monotonic);
  }
}

}  // namespace

void watch_page_timeline(WebKitWebView* view) {
  const std::string source(kPageTimelineScript);
  const std::unique_ptr<WebKitUserScript, UserScriptDeleter> script(
      webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr));
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script.get());
}

void report_page_timeline(WebKitWebView* view) {
  webkit_web_view_call_async_javascript_function(
      view, "return pageTimeline;", -1, nullptr, kWorld, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer /*data*/) {
        GErrorPtr error;
        const GObjectPtr<JSCValue> value(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, ErrorOut(error)));
        if (!value || jsc_value_is_string(value.get()) == FALSE) {
          mark_startup("page: no timeline");
          return;
        }
        const GCharPtr text(jsc_value_to_string(value.get()));
        print_steps(text.get());
      },
      nullptr);
}

}  // namespace torkvane::platform::gtk
