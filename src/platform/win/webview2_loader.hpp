#pragma once

#include <windows.h>
// windows.h first
#include <WebView2.h>

#include <utility>

#include "result.hpp"

namespace torkvane::platform::win {

// Owns a loaded DLL.
class Module {
 public:
  Module() = default;
  explicit Module(HMODULE module) : module_(module) {}
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  Module(Module&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
  Module& operator=(Module&& other) noexcept {
    std::swap(module_, other.module_);
    return *this;
  }
  ~Module() {
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
  }
  [[nodiscard]] HMODULE get() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

// The two calls of WebView2Loader.dll the shell makes.
struct WebView2Loader {
  using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
  using BrowserVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

  Module module;
  CreateEnvironment create_environment = nullptr;
  BrowserVersion browser_version = nullptr;
};

// Loads WebView2Loader.dll by its full path from the program's own folder,
// never through the search order (which would take one from the current
// folder). Missing or unusable, the user is told so in a dialog first.
Result<WebView2Loader> load_webview2_loader();

}  // namespace torkvane::platform::win
