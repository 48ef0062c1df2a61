#include "platform/gtk/navigation_guard.hpp"

#include "platform/navigation.hpp"
#include "platform/shell.hpp"

namespace torkvane::platform::gtk {
namespace {

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer /*user_data*/) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && navigation_allowed(uri, kPrivateOrigin)) {
    return FALSE;  // WebKit's own handling
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void keep_on_private_origin(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace torkvane::platform::gtk
