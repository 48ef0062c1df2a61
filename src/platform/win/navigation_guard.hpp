#pragma once

#include <functional>

#include "platform/win/com_ptr.hpp"
#include "platform/win/handler.hpp"

namespace torkvane::platform::win {

// Refuses every navigation of `view` that would leave the private origin or,
// once its start document has loaded, replace that document, except the
// shell's own loads: `shell_load_pending` says whether one is under way.
// `allowed` hears of each navigation that goes ahead, by its id. Fails closed:
// a navigation is refused until it is found allowed.
HRESULT keep_on_start_document(ICoreWebView2* view, std::function<bool()> shell_load_pending,
                               std::function<void(UINT64 navigation)> allowed, const HandlerFailure& failed);

// A link or script asking for a new window gets none: the program has one.
HRESULT refuse_new_windows(ICoreWebView2* view, const HandlerFailure& failed);

}  // namespace torkvane::platform::win
