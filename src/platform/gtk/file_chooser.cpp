#include "platform/gtk/file_chooser.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"

namespace torkvane::platform::gtk {
namespace {

// Lives from the chooser's opening to its response.
struct PendingChoice {
  GObjectPtr<WebKitFileChooserRequest> request;
  GObjectPtr<GtkFileChooserNative> dialog;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer user_data) {
  const auto pending = from_user_data<PendingChoice>(user_data);
  if (response != GTK_RESPONSE_ACCEPT) {
    webkit_file_chooser_request_cancel(pending->request.get());
    return;
  }
  const GStringListPtr files(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)));
  std::vector<const gchar*> names;
  for (const GSList* item = files.get(); item != nullptr; item = item->next) {
    names.push_back(static_cast<const gchar*>(item->data));
  }
  names.push_back(nullptr);
  webkit_file_chooser_request_select_files(pending->request.get(), names.data());
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer /*user_data*/) {
  auto* toplevel = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE;

  auto pending = std::make_unique<PendingChoice>();
  pending->request = GObjectPtr<WebKitFileChooserRequest>::ref(request);
  pending->dialog = GObjectPtr<GtkFileChooserNative>(gtk_file_chooser_native_new(
      multiple ? "Open Files" : "Open File", toplevel, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->dialog.get());
  gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);

  // Patterns are matched case-sensitively, so spell every case of ".csv".
  const auto filter = GObjectPtr<GtkFileFilter>::ref(gtk_file_filter_new());
  gtk_file_filter_set_name(filter.get(), "CSV (*.csv)");
  gtk_file_filter_add_pattern(filter.get(), "*.[cC][sS][vV]");
  gtk_file_chooser_add_filter(chooser, filter.get());
  gtk_file_chooser_set_filter(chooser, filter.get());

  GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(pending->dialog.get());
  gtk_native_dialog_set_modal(dialog, TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), to_user_data(std::move(pending)));
  gtk_native_dialog_show(dialog);
  return TRUE;
}

}  // namespace

void choose_csv_files(WebKitWebView* view) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), nullptr);
}

}  // namespace torkvane::platform::gtk
