#pragma once

#include <objbase.h>

#include <atomic>
#include <functional>
#include <utility>

#include "platform/win/com_ptr.hpp"

namespace torkvane::platform::win {

template <typename Interface, typename Method = decltype(&Interface::Invoke)>
class Handler;

// A WebView2 callback (a completed or event handler) that runs a function of
// ours. WebView2 keeps its own references; the object goes with the last one.
template <typename Interface, typename... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public Interface {
 public:
  using Function = std::function<HRESULT(Args...)>;

  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;
  Handler(Handler&&) = delete;
  Handler& operator=(Handler&&) = delete;

  static ComPtr<Interface> make(Function function) {
    return ComPtr<Interface>::adopt(new Handler(std::move(function)));  // NOLINT(cppcoreguidelines-owning-memory)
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
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  explicit Handler(Function function) : function_(std::move(function)) {}
  ~Handler() = default;

  std::atomic<ULONG> references_{1};
  Function function_;
};

// make_handler<ICoreWebView2...Handler>([](...) { ... })
template <typename Interface, typename Function>
ComPtr<Interface> make_handler(Function&& function) {
  return Handler<Interface>::make(std::forward<Function>(function));
}

}  // namespace torkvane::platform::win
