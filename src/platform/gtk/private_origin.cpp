#include "platform/shell.hpp"

namespace torkvane::platform {

// WebKitGTK refuses to let an application serve http, so the origin is a
// scheme of our own. No toolkit code here: the request fuzzer links it too.
const std::string_view kPrivateOrigin = "torkvane://localhost";

}  // namespace torkvane::platform
