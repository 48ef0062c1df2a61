#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace torkvane::platform::gtk {

// Refuses every navigation of `view` that would leave the private origin or,
// once its start document has loaded, replace that document, except the
// shell's own loads: `shell_load_pending` says whether one is under way.
void keep_on_start_document(WebKitWebView* view, std::function<bool()> shell_load_pending);

// Leaves only the editing entries in `view`'s context menu: no back, forward,
// stop, reload, open or download entry, which would lose or leave the workspace.
void keep_context_menu_to_editing(WebKitWebView* view);

}  // namespace torkvane::platform::gtk
