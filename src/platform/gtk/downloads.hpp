#pragma once

#include <webkit2/webkit2.h>

namespace torkvane::platform::gtk {

// Saves every download of `context` without asking, into the user's download
// folder, under a name that does not replace an existing file.
void save_downloads_to_download_folder(WebKitWebContext* context);

}  // namespace torkvane::platform::gtk
