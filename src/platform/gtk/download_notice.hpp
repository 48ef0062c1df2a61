#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace torkvane::platform::gtk {

// Makes room for download notices over the child of `overlay` (the web view):
// they stack in its bottom right corner, never over the sidebar on the left.
void host_download_notices(GtkOverlay* overlay);

// What became of one download.
struct DownloadOutcome {
  bool saved = false;
  std::string name;    // the file's name
  std::string folder;  // where it was saved or should have gone
  std::string reason;  // why it failed, in plain words
};

// Shows `outcome` in a small notice over `view`, which closes by itself after
// a few seconds unless the pointer rests on it.
void show_download_notice(WebKitWebView* view, const DownloadOutcome& outcome);

}  // namespace torkvane::platform::gtk
