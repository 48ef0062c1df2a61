#pragma once

#include "platform/win/com_ptr.hpp"
#include "platform/win/handler.hpp"

namespace torkvane::platform::win {

// Keeps only the editing entries of the web view's context menus: the others
// would reload, navigate or save and so throw the workspace away.
// A runtime older than context menu events keeps its default menu.
HRESULT keep_context_menu_to_editing(ICoreWebView2* view, const HandlerFailure& failed);

}  // namespace torkvane::platform::win
