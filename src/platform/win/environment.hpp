#pragma once

#include <functional>
#include <string>

#include "platform/win/com_ptr.hpp"
#include "platform/win/webview2_loader.hpp"

namespace torkvane::platform::win {

// What became of a request for an environment: a failure, or the environment.
using EnvironmentCreated = std::function<void(HRESULT result, ComPtr<ICoreWebView2Environment> environment)>;

// Asks the loader for a new environment, with WebView2's profile (its caches,
// and the runtime's crash reports, which stay on the machine) in a per-user
// folder named after `identifier`. `created` hears the outcome
// from inside WebView2's handler, or at once when the request itself fails;
// it only records and posts.
void request_environment(const WebView2Loader& loader, const std::string& identifier, EnvironmentCreated created);

}  // namespace torkvane::platform::win
