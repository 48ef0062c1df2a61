#pragma once

#include <objbase.h>

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "platform/win/com_ptr.hpp"

namespace torkvane::platform::win {

template <typename Interface, typename Method = decltype(&Interface::Invoke)>
class Handler;

// Told what went wrong when a handler's function threw.
using HandlerFailure = std::function<void(const std::string& what)>;

// A WebView2 callback (a completed or event handler) that runs a function of
// ours. WebView2 keeps its own references; the object goes with the last one.
// Nothing thrown crosses into WebView2: the call answers E_UNEXPECTED and the
// failure goes to `failed`.
template <typename Interface, typename... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public Interface {
 public:
  using Function = std::function<HRESULT(Args...)>;

  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;
  Handler(Handler&&) = delete;
  Handler& operator=(Handler&&) = delete;

  static ComPtr<Interface> make(Function function, HandlerFailure failed) {
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
    return ComPtr<Interface>::adopt(new Handler(std::move(function), std::move(failed)));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(Interface))) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;  // NOLINT(cppcoreguidelines-owning-memory)
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return function_(args...);
    } catch (const std::exception& error) {
      report(error.what());
    } catch (...) {
      report("an unknown exception");
    }
    return E_UNEXPECTED;
  }

 private:
  Handler(Function function, HandlerFailure failed) : function_(std::move(function)), failed_(std::move(failed)) {}
  ~Handler() = default;

  void report(const char* what) noexcept {
    try {
      if (failed_) {
        failed_(what);
      }
    } catch (...) {  // NOLINT(bugprone-empty-catch): out of memory even for the report; WebView2 still gets its answer
    }
  }

  std::atomic<ULONG> references_{1};
  Function function_;
  HandlerFailure failed_;
};

// make_handler<ICoreWebView2...Handler>([](...) { ... }, on_failure)
template <typename Interface, typename Function>
ComPtr<Interface> make_handler(Function&& function, HandlerFailure failed = {}) {
  return Handler<Interface>::make(std::forward<Function>(function), std::move(failed));
}

}  // namespace torkvane::platform::win
