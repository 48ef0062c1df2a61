#include "platform/gtk/navigation_guard.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/navigation.hpp"
#include "platform/shell.hpp"

namespace torkvane::platform::gtk {
namespace {

NavigationKind kind_of(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationKind::link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationKind::form;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationKind::back_forward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationKind::reload;
    default:
      return NavigationKind::other;
  }
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer shell_load_pending) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const gchar* current = webkit_web_view_get_uri(view);
  const Navigation navigation{
      .target = target != nullptr ? target : "",
      .current = current != nullptr ? current : "",
      .kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                  ? NavigationKind::other
                  : kind_of(webkit_navigation_action_get_navigation_type(action)),
      .shell_load = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                    (*static_cast<std::function<bool()>*>(shell_load_pending))(),
  };
  if (navigation_allowed(navigation, kPrivateOrigin)) {
    return FALSE;  // WebKit's own handling
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

MenuEntry entry_of(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item) != FALSE) {
    return MenuEntry::separator;
  }
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
      return MenuEntry::editing;
    default:
      return MenuEntry::other;
  }
}

gboolean on_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* menu, WebKitHitTestResult* /*hit*/,
                         gpointer /*user_data*/) {
  std::vector<WebKitContextMenuItem*> items;
  std::vector<MenuEntry> entries;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(node->data));
    entries.push_back(entry_of(items.back()));
  }
  const std::vector<bool> kept = kept_menu_entries(entries);
  bool any = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!kept[i]) {
      webkit_context_menu_remove(menu, items[i]);
    }
    any = any || kept[i];
  }
  return any ? FALSE : TRUE;  // TRUE: no menu at all
}

}  // namespace

void keep_on_start_document(WebKitWebView* view, std::function<bool()> shell_load_pending) {
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy),
                        to_user_data(std::make_unique<std::function<bool()>>(std::move(shell_load_pending))),
                        free_closure_data<std::function<bool()>>, GConnectFlags{});
}

void keep_context_menu_to_editing(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace torkvane::platform::gtk
