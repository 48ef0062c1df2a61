#pragma once

#include <string_view>

namespace torkvane::platform {

// Whether the web view may go to `uri`. The whole workspace lives in one
// document and is kept nowhere else, so leaving it (for a file or a link
// dropped on the window, say) would throw the user's work away. Addresses on
// the private `origin` stay reachable, and so do blob: addresses, which carry
// the files the document hands over as downloads.
bool navigation_allowed(std::string_view uri, std::string_view origin);

}  // namespace torkvane::platform
