#pragma once

#include "platform/win/com_ptr.hpp"
#include "store/document_table.hpp"

namespace torkvane::platform::win {

// The WebView2 counterpart of a scheme handler and a content filter in one:
// requests on the private origin are answered from the compiled-in documents,
// blob: and data: are left to the web view, and every other request is
// refused, so nothing is fetched from the network.
void serve_documents(ICoreWebView2* view, ICoreWebView2Environment* environment, const store::Table& documents);

}  // namespace torkvane::platform::win
