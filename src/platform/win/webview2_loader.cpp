#include "platform/win/webview2_loader.hpp"

#include <string>

#include "platform/win/error_dialog.hpp"
#include "platform/win/errors.hpp"
#include "platform/win/wide.hpp"

namespace torkvane::platform::win {
namespace {

constexpr const wchar_t* kLoaderName = L"WebView2Loader.dll";

// The folder of the running program, with its trailing backslash; empty when unknown.
std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: a long path
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

template <typename Function>
Function find(HMODULE module, const char* name) {
  // GetProcAddress gives every export the one generic type.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Result<WebView2Loader> load_webview2_loader() {
  const std::wstring folder = program_folder();
  std::string why;
  if (folder.empty()) {
    why = "the program's own folder is unknown: " + describe_last_error();
  } else {
    const std::wstring path = folder + kLoaderName;
    // The loader's own imports come from its folder and the system's, not the current folder.
    WebView2Loader loader{Module(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))};
    if (loader.module.get() == nullptr) {
      why = "failed to load " + narrow_lossy(path) + ": " + describe_last_error();
    } else {
      loader.create_environment =
          find<WebView2Loader::CreateEnvironment>(loader.module.get(), "CreateCoreWebView2EnvironmentWithOptions");
      loader.browser_version =
          find<WebView2Loader::BrowserVersion>(loader.module.get(), "GetAvailableCoreWebView2BrowserVersionString");
      if (loader.create_environment != nullptr && loader.browser_version != nullptr) {
        return loader;
      }
      why = narrow_lossy(path) + " is not a usable WebView2 loader";
    }
  }
  show_missing_loader_dialog();
  return Error{why};
}

}  // namespace torkvane::platform::win
