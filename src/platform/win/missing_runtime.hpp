#pragma once

namespace torkvane::platform::win {

// The address the missing-runtime dialog links to.
inline constexpr const wchar_t* kRuntimeDownloadPage = L"https://developer.microsoft.com/microsoft-edge/webview2/";

// Tells the user that no WebView2 runtime is available and where to get one.
// Returns once the dialog is closed.
void show_missing_runtime_dialog();

}  // namespace torkvane::platform::win
