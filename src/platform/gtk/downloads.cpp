#include "platform/gtk/downloads.hpp"

#include <glib/gstdio.h>

#include <string>

#include "platform/download_name.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace torkvane::platform::gtk {
namespace {

// WebKit writes into "<destination>.wkdownload" and renames it when done.
constexpr const char* kPartialSuffix = ".wkdownload";

std::string download_folder() {
  const gchar* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (special != nullptr) {
    return special;
  }
  const GCharPtr fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  return fallback.get();
}

bool exists(const std::string& path) {
  return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) != FALSE;
}

gboolean decide_destination(WebKitDownload* download, const gchar* suggested_filename, gpointer /*user_data*/) {
  const std::string folder = download_folder();
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    webkit_download_cancel(download);
    return TRUE;
  }
  const std::string name = free_file_name(
      safe_file_name(suggested_filename != nullptr ? suggested_filename : ""), [&](const std::string& candidate) {
        const GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
        return exists(path.get()) || exists(std::string(path.get()) + kPartialSuffix);
      });
  const GCharPtr path(g_build_filename(folder.c_str(), name.c_str(), nullptr));
  const GCharPtr uri(g_filename_to_uri(path.get(), nullptr, nullptr));
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void on_download_started(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer /*user_data*/) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
}

}  // namespace

void save_downloads_to_download_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace torkvane::platform::gtk
