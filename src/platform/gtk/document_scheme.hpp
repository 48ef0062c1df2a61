#pragma once

#include <webkit2/webkit2.h>

#include "store/document_table.hpp"

namespace torkvane::platform::gtk {

// Serves `documents` to every web view of `context` under the private origin.
// `documents` must outlive the context.
void serve_documents(WebKitWebContext* context, const store::Table& documents);

}  // namespace torkvane::platform::gtk
