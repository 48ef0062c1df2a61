#pragma once

#include "platform/win/com_ptr.hpp"

namespace torkvane::platform::win {

// Keeps only the editing entries of the web view's context menus: the others
// would reload, navigate or save and so throw the workspace away.
void keep_context_menu_to_editing(ICoreWebView2* view);

}  // namespace torkvane::platform::win
