#pragma once

#include <webkit2/webkit2.h>

namespace torkvane::platform::gtk {

// Makes the file chooser of `view` offer only CSV files, whatever the letter
// case of their extension.
//
// Workaround: WebKitGTK (2.50) ignores an extension in the file input's
// `accept` (".csv") and its own chooser shows every file. Remove this (and
// file_chooser.cpp) once WebKitGTK's chooser filters by the accepted
// extensions, in any letter case.
void choose_csv_files(WebKitWebView* view);

}  // namespace torkvane::platform::gtk
