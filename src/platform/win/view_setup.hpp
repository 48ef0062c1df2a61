#pragma once

#include <functional>

#include "platform/win/com_ptr.hpp"
#include "platform/win/handler.hpp"
#include "platform/win/web_events.hpp"
#include "store/document_table.hpp"

namespace torkvane::platform::win {

// What the shell hears of a view once it is set up. Each is called from
// inside one of WebView2's handlers, so each only records and posts.
struct ViewHooks {
  // The navigation guard's question: is the next load of the start document the shell's own?
  std::function<bool()> shell_load_pending;
  // A navigation the guard let go ahead, by its id.
  std::function<void(UINT64 navigation)> navigation_allowed;
  ViewEvents events;
  HandlerFailure failed;
};

// Makes the view of a newly created controller ready for its start document:
// placed in `window`'s client area, with the settings the host makes and every
// registration (the document server, the context menu, the navigation guard,
// new windows refused, the events the shell hears). Returns the first failure,
// and then nothing may be loaded: an unwatched view would fetch from the network.
HRESULT set_up_view(ICoreWebView2Controller* controller, HWND window, ICoreWebView2Environment* environment,
                    const store::Table& documents, const ViewHooks& hooks, ComPtr<ICoreWebView2>& view);

// Gives the view the window's whole client area.
void fit_to_client(ICoreWebView2Controller* controller, HWND window);

// The window's messages that concern its view (`controller`, null while there
// is none): the view fills the client area and hides while the window is
// minimised, hears of moves, and gets the focus the window gets; a move to a
// monitor of another scale takes the size Windows suggests. True when handled.
bool follow_window(ICoreWebView2Controller* controller, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace torkvane::platform::win
