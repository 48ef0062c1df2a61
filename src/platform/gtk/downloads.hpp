#pragma once

#include <webkit2/webkit2.h>

namespace torkvane::platform::gtk {

// Saves every download of `context` without asking, into the user's download
// folder, under a name that no other entry there holds, and shows the user
// where it went (or why it did not).
void save_downloads_to_download_folder(WebKitWebContext* context);

}  // namespace torkvane::platform::gtk
