#pragma once

#include <gtk/gtk.h>

#include <string>

namespace torkvane::platform::gtk {

// A message box with one OK button, modal to `parent` and closed with it. It
// does not block: the event loop, and with it the web view, keeps running. A
// box that `parent` still shows is replaced, so boxes never stack up. `role`
// tells window managers (and tests) which message it is.
void show_message_box(GtkWindow* parent, const char* role, const std::string& title, const std::string& text);

}  // namespace torkvane::platform::gtk
