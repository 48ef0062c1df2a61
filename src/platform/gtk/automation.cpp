#include "platform/gtk/automation.hpp"

#include <memory>
#include <utility>

#include "platform/gtk/gobject_ptr.hpp"

namespace torkvane::platform::gtk {
namespace {

struct ApplicationInfoDeleter {
  void operator()(WebKitApplicationInfo* info) const noexcept { webkit_application_info_unref(info); }
};

struct Driver {
  std::string product_name;
  std::function<WebKitWebView*()> main_view;
};

void automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer data) {
  const auto* driver = static_cast<const Driver*>(data);
  const std::unique_ptr<WebKitApplicationInfo, ApplicationInfoDeleter> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), driver->product_name.c_str());
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer main) -> WebKitWebView* {
                     return static_cast<const Driver*>(main)->main_view();
                   }),
                   data);
}

}  // namespace

void allow_automation(WebKitWebContext* context, std::string product_name, std::function<WebKitWebView*()> main_view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect_data(context, "automation-started", G_CALLBACK(automation_started),
                        to_user_data(std::make_unique<Driver>(Driver{std::move(product_name), std::move(main_view)})),
                        free_closure_data<Driver>, GConnectFlags{});
}

}  // namespace torkvane::platform::gtk
