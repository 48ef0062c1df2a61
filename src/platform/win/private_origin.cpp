#include "platform/shell.hpp"

namespace torkvane::platform {

// A host of the reserved localhost domain: never resolved, and a secure
// context for the page like any loopback address.
const std::string_view kPrivateOrigin = "http://torkvane.localhost";

}  // namespace torkvane::platform
