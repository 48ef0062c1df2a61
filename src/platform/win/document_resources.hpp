#pragma once

#include "platform/win/com_ptr.hpp"
#include "platform/win/handler.hpp"
#include "store/document_table.hpp"

namespace torkvane::platform::win {

// The WebView2 counterpart of a scheme handler and a content filter in one:
// requests on the private origin are answered from the compiled-in documents,
// blob: and data: are left to the web view, and every other request gets an
// empty 403, so nothing is fetched from the network. Fails closed: a failed
// registration is returned (the view must not load anything then), and a
// request that cannot be answered at all throws into `failed`.
HRESULT serve_documents(ICoreWebView2* view, ICoreWebView2Environment* environment, const store::Table& documents,
                        const HandlerFailure& failed);

}  // namespace torkvane::platform::win
