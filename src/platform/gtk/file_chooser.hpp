#pragma once

#include <webkit2/webkit2.h>

namespace torkvane::platform::gtk {

// Makes the file chooser of `view` offer only CSV files, whatever the letter
// case of their extension. WebKitGTK itself ignores `accept=".csv"`.
void choose_csv_files(WebKitWebView* view);

}  // namespace torkvane::platform::gtk
