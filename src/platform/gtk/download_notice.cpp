#include "platform/gtk/download_notice.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace torkvane::platform::gtk {
namespace {

constexpr const char* kStackKey = "torkvane-download-notices";
constexpr guint kShownSeconds = 8;
constexpr int kMaxNotices = 3;
// The width of the web document's sidebar (`.sidebar` in
// ui/src/workspace/theme.css), in CSS pixels, which are the view's pixels at
// its zoom of 1. Notices keep to the right of it, so change both together.
constexpr int kSidebarWidth = 320;
constexpr int kMargin = 16;
constexpr gint kShowItemsTimeoutMs = 5000;
constexpr int kNoticeWidth = 380;

constexpr const char* kStyle = R"(
.download-notice {
  background-color: #141414;
  color: #EDEDED;
  border: 1px solid rgba(255, 255, 255, 0.12);
  border-radius: 10px;
  padding: 12px 14px;
  box-shadow: 0 8px 24px rgba(0, 0, 0, 0.5);
}
.download-notice .title { font-weight: bold; }
.download-notice.failed .title { color: #F87171; }
.download-notice.saved .title { color: #4ADE80; }
.download-notice .detail { color: #9CA3AF; }
.download-notice button {
  background-image: none;
  background-color: rgba(255, 255, 255, 0.08);
  color: #EDEDED;
  border: 1px solid rgba(255, 255, 255, 0.12);
  border-radius: 6px;
  box-shadow: none;
  text-shadow: none;
  padding: 4px 10px;
}
.download-notice button:hover { background-color: rgba(255, 255, 255, 0.16); }
.download-notice button.close { padding: 2px; border-color: transparent; background-color: transparent; }
)";

// Lives as long as its widgets: freed when the root widget is destroyed.
struct Notice {
  GtkWidget* root = nullptr;  // owned by the notice stack
  SourceId timer;             // closes the notice
  std::string file_uri;
  std::string folder_uri;
};

void start_timer(Notice& notice) {
  notice.timer.reset(g_timeout_add_seconds(
      kShownSeconds,
      +[](gpointer data) -> gboolean {
        auto* shown = static_cast<Notice*>(data);
        shown->timer.ended();
        gtk_widget_destroy(shown->root);
        return G_SOURCE_REMOVE;
      },
      &notice));
}

void install_style() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
  const GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), kStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// "/home/anna/Downloads" -> "~/Downloads"
std::string shown_folder(const std::string& folder) {
  const std::string home = g_get_home_dir();
  if (!home.empty() && home != "/" && folder.starts_with(home) &&
      (folder.size() == home.size() || folder[home.size()] == '/')) {
    std::string shown("~");
    shown.append(folder, home.size());
    return shown;
  }
  return folder;
}

void launch_uri(const std::string& uri, GtkWidget* from) {
  const GObjectPtr<GdkAppLaunchContext> context(gdk_display_get_app_launch_context(gtk_widget_get_display(from)));
  g_app_info_launch_default_for_uri_async(uri.c_str(), G_APP_LAUNCH_CONTEXT(context.get()), nullptr, nullptr, nullptr);
}

void open_file(GtkButton* button, gpointer data) {
  launch_uri(static_cast<Notice*>(data)->file_uri, GTK_WIDGET(button));
}

// The file manager that implements FileManager1 selects the file in its folder;
// without one, the folder opens in the default handler.
void show_in_folder(GtkButton* button, gpointer data) {
  const auto* notice = static_cast<Notice*>(data);
  // Outlives the notice, which may close before the file manager answers.
  struct Request {
    GObjectPtr<GtkWidget> widget;
    std::string folder_uri;
  };
  auto request = std::make_unique<Request>(Request{GObjectPtr<GtkWidget>::ref(GTK_WIDGET(button)), notice->folder_uri});
  const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) {
    launch_uri(request->folder_uri, request->widget.get());
    return;
  }
  const std::array<const char*, 2> items{notice->file_uri.c_str(), nullptr};
  const GVariantPtr arguments(g_variant_ref_sink(g_variant_new("(^ass)", items.data(), "")));
  g_dbus_connection_call(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", arguments.get(), nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        const auto answered = from_user_data<Request>(data);
        const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
        if (!reply) {
          launch_uri(answered->folder_uri, answered->widget.get());
        }
      },
      to_user_data(std::move(request)));
}

GtkWidget* label(const std::string& text, const char* style_class) {
  GtkWidget* widget = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(widget), 0);
  gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(widget), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(widget), 1);
  gtk_label_set_lines(GTK_LABEL(widget), 3);
  gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_MIDDLE);
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), style_class);
  return widget;
}

GtkWidget* button(const char* text, GCallback on_click, Notice* notice) {
  GtkWidget* widget = gtk_button_new_with_label(text);
  gtk_widget_set_can_focus(widget, TRUE);
  g_signal_connect(widget, "clicked", on_click, notice);
  return widget;
}

// Keeps the notices right of the sidebar, at most kNoticeWidth wide.
gboolean place_notices(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* place, gpointer stack) {
  if (child != stack) {
    return FALSE;
  }
  GtkAllocation area;
  gtk_widget_get_allocation(GTK_WIDGET(overlay), &area);
  const int room = area.width - kSidebarWidth - (2 * kMargin);
  int minimum_width = 0;
  gtk_widget_get_preferred_width(child, &minimum_width, nullptr);
  // No room right of the sidebar: hide rather than cover its controls.
  if (room < minimum_width) {
    gtk_widget_set_child_visible(child, FALSE);
    *place = {0, 0, 1, 1};
    return TRUE;
  }
  gtk_widget_set_child_visible(child, TRUE);
  place->width = std::min(kNoticeWidth, room);
  int natural_height = 0;
  gtk_widget_get_preferred_height_for_width(child, place->width, nullptr, &natural_height);
  place->height = std::min(natural_height, std::max(area.height - (2 * kMargin), 1));
  place->x = area.width - kMargin - place->width;
  place->y = area.height - kMargin - place->height;
  return TRUE;
}

}  // namespace

void host_download_notices(GtkOverlay* overlay) {
  GtkWidget* stack = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_no_show_all(stack, TRUE);
  gtk_overlay_add_overlay(overlay, stack);
  g_object_set_data(G_OBJECT(overlay), kStackKey, stack);
  g_signal_connect(overlay, "get-child-position", G_CALLBACK(place_notices), stack);
}

void show_download_notice(WebKitWebView* view, const DownloadOutcome& outcome) {
  GtkWidget* overlay = gtk_widget_get_parent(GTK_WIDGET(view));
  if (overlay == nullptr || !GTK_IS_OVERLAY(overlay)) {
    return;
  }
  auto* stack = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(overlay), kStackKey));
  if (stack == nullptr) {
    return;
  }
  install_style();

  // The oldest notices make way for the new one.
  const GListPtr shown(gtk_container_get_children(GTK_CONTAINER(stack)));
  for (GList* item = shown.get(); item != nullptr && g_list_length(item) >= kMaxNotices; item = item->next) {
    gtk_widget_destroy(GTK_WIDGET(item->data));
  }

  auto owned_notice = std::make_unique<Notice>();
  Notice* notice = owned_notice.get();
  const std::string path = outcome.folder + "/" + outcome.name;
  const GCharPtr file_uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  const GCharPtr folder_uri(g_filename_to_uri(outcome.folder.c_str(), nullptr, nullptr));
  notice->file_uri = file_uri ? file_uri.get() : "";
  notice->folder_uri = folder_uri ? folder_uri.get() : "";

  // An event box, so that the pointer resting on the notice keeps it open.
  GtkWidget* root = gtk_event_box_new();
  notice->root = root;
  gtk_widget_add_events(root, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkStyleContext* style = gtk_widget_get_style_context(card);
  gtk_style_context_add_class(style, "download-notice");
  gtk_style_context_add_class(style, outcome.saved ? "saved" : "failed");
  gtk_container_add(GTK_CONTAINER(root), card);

  GtkWidget* head = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* title = label(outcome.saved ? "Download gespeichert" : "Download fehlgeschlagen", "title");
  gtk_widget_set_hexpand(title, TRUE);
  gtk_box_pack_start(GTK_BOX(head), title, TRUE, TRUE, 0);
  GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
  gtk_style_context_add_class(gtk_widget_get_style_context(close), "close");
  gtk_widget_set_tooltip_text(close, "Schließen");
  atk_object_set_name(gtk_widget_get_accessible(close), "Schließen");
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_widget_destroy), root);
  gtk_box_pack_end(GTK_BOX(head), close, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(card), head, FALSE, FALSE, 0);

  GtkWidget* name = label(outcome.name, "name");
  gtk_widget_set_name(name, "download-notice-name");
  gtk_box_pack_start(GTK_BOX(card), name, FALSE, FALSE, 0);
  GtkWidget* detail = label(outcome.saved ? "in " + shown_folder(outcome.folder) : outcome.reason, "detail");
  gtk_widget_set_name(detail, "download-notice-detail");
  gtk_box_pack_start(GTK_BOX(card), detail, FALSE, FALSE, 0);

  if (outcome.saved) {
    GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(actions), button("Öffnen", G_CALLBACK(open_file), notice), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(actions), button("Im Ordner zeigen", G_CALLBACK(show_in_folder), notice), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(card), actions, FALSE, FALSE, 2);
  }

  AtkObject* accessible = gtk_widget_get_accessible(root);
  atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
  atk_object_set_name(accessible, outcome.saved ? "Download gespeichert" : "Download fehlgeschlagen");
  atk_object_set_description(accessible,
                             (outcome.name + "\n" + (outcome.saved ? outcome.folder : outcome.reason)).c_str());

  g_signal_connect(root, "enter-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventCrossing*, gpointer data) {
                     static_cast<Notice*>(data)->timer.reset();
                     return FALSE;
                   }),
                   notice);
  g_signal_connect(root, "leave-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventCrossing* event, gpointer data) {
                     // Moving onto a button inside the notice is no leaving.
                     if (event->detail != GDK_NOTIFY_INFERIOR) {
                       start_timer(*static_cast<Notice*>(data));
                     }
                     return FALSE;
                   }),
                   notice);
  // The notice goes with its widgets: GTK drops this handler, and so frees the
  // notice, when the root is destroyed.
  g_signal_connect_data(root, "destroy",
                        G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<Notice*>(data)->timer.reset(); }),
                        to_user_data(std::move(owned_notice)), free_closure_data<Notice>, GConnectFlags{});

  gtk_box_pack_end(GTK_BOX(stack), root, FALSE, FALSE, 0);
  gtk_widget_show_all(root);
  gtk_widget_show(stack);
  start_timer(*notice);
}

}  // namespace torkvane::platform::gtk
