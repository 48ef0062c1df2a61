#include "platform/gtk/message_box.hpp"

namespace torkvane::platform::gtk {
namespace {

constexpr const char* kOpenBox = "torkvane-message-box";

}  // namespace

void show_message_box(GtkWindow* parent, const char* role, const std::string& title, const std::string& text) {
  if (auto* open = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(parent), kOpenBox))) {
    gtk_widget_destroy(open);
  }
  GtkWidget* box =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_window_set_role(GTK_WINDOW(box), role);
  g_object_set_data(G_OBJECT(parent), kOpenBox, box);
  g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  g_signal_connect(box, "destroy", G_CALLBACK(+[](GtkWidget* closed, gpointer owner) {
                     if (g_object_get_data(G_OBJECT(owner), kOpenBox) == closed) {
                       g_object_set_data(G_OBJECT(owner), kOpenBox, nullptr);
                     }
                   }),
                   parent);
  gtk_widget_show(box);
}

}  // namespace torkvane::platform::gtk
