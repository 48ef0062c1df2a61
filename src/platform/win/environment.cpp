#include "platform/win/environment.hpp"

#include <windows.h>
// windows.h first
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/win/handler.hpp"
#include "platform/win/wide.hpp"

namespace torkvane::platform::win {
namespace {

// The options the environment is made with: WebView2's defaults (those of the
// SDK's own options class, which needs WRL), except that the runtime's crash
// reports stay on this machine, in the user data folder, rather than going to
// Microsoft. A runtime older than the third interface never asks for it.
class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions, public ICoreWebView2EnvironmentOptions3 {
 public:
  EnvironmentOptions(const EnvironmentOptions&) = delete;
  EnvironmentOptions& operator=(const EnvironmentOptions&) = delete;
  EnvironmentOptions(EnvironmentOptions&&) = delete;
  EnvironmentOptions& operator=(EnvironmentOptions&&) = delete;

  static ComPtr<ICoreWebView2EnvironmentOptions> make() {
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
    return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions());
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(ICoreWebView2EnvironmentOptions))) {
      *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    } else if (IsEqualIID(iid, __uuidof(ICoreWebView2EnvironmentOptions3))) {
      *object = static_cast<ICoreWebView2EnvironmentOptions3*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;  // NOLINT(cppcoreguidelines-owning-memory)
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return keep(arguments_, value); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return keep(language_, value); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return keep(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    return copy_out(single_sign_on_, allow);
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) override {
    return copy_out(custom_crash_reporting_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) override {
    custom_crash_reporting_ = value;
    return S_OK;
  }

 private:
  EnvironmentOptions() = default;
  ~EnvironmentOptions() = default;

  static HRESULT copy_out(const std::optional<std::wstring>& text, LPWSTR* value) {
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = nullptr;
    if (!text) {
      return S_OK;
    }
    const std::size_t bytes = (text->size() + 1) * sizeof(wchar_t);
    *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*value == nullptr) {
      return E_OUTOFMEMORY;
    }
    std::copy(text->c_str(), text->c_str() + text->size() + 1, *value);
    return S_OK;
  }
  static HRESULT copy_out(BOOL flag, BOOL* value) {
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = flag;
    return S_OK;
  }
  static HRESULT keep(std::optional<std::wstring>& text, LPCWSTR value) {
    text = value != nullptr ? std::optional<std::wstring>(value) : std::nullopt;
    return S_OK;
  }

  std::atomic<ULONG> references_{1};
  std::optional<std::wstring> arguments_;
  std::optional<std::wstring> language_;
  std::optional<std::wstring> target_version_{TORKVANE_WEBVIEW2_TARGET_VERSION};
  BOOL single_sign_on_ = FALSE;
  BOOL custom_crash_reporting_ = TRUE;
};

std::wstring user_data_folder(const std::string& identifier) {
  CoTaskString base;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, base.put())) || base.empty()) {
    return {};  // WebView2 then picks a folder beside the program
  }
  return std::wstring(base.get()) + L"\\" + widen(identifier);
}

}  // namespace

void request_environment(const WebView2Loader& loader, const std::string& identifier, EnvironmentCreated created) {
  const std::wstring folder = user_data_folder(identifier);
  const auto shared = std::make_shared<const EnvironmentCreated>(std::move(created));
  auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [shared](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        if (SUCCEEDED(result) && environment == nullptr) {
          result = E_POINTER;
        }
        (*shared)(result, ComPtr<ICoreWebView2Environment>::ref(environment));
        return S_OK;
      },
      [shared](const std::string& /*what*/) { (*shared)(E_UNEXPECTED, nullptr); });
  const ComPtr<ICoreWebView2EnvironmentOptions> options = EnvironmentOptions::make();
  const HRESULT started =
      loader.create_environment(nullptr, folder.empty() ? nullptr : folder.c_str(), options.get(), handler.get());
  if (FAILED(started)) {
    (*shared)(started, nullptr);
  }
}

}  // namespace torkvane::platform::win
