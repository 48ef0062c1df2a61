#pragma once

// What every object of the stand-in runtime shares: the SDK's declarations, an
// owning COM pointer and the log.

#include <objidl.h>
#include <windows.h>

#include <string>
#include <utility>

#include "WebView2.h"

namespace standin {

// Logs a call the stand-in does not play and answers E_NOTIMPL.
HRESULT not_implemented(const char* method);
void log_query_miss(const char* object, REFIID iid);

// Owns one COM reference (mingw has no WRL ComPtr).
template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com& other) : ptr_(other.ptr_) { add_ref(); }
  Com(Com&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Com& operator=(Com other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~Com() { reset(); }

  static Com adopt(T* ptr) {
    Com owned;
    owned.ptr_ = ptr;
    return owned;
  }
  static Com ref(T* ptr) {
    Com owned;
    owned.ptr_ = ptr;
    owned.add_ref();
    return owned;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void reset() {
    if (T* old = std::exchange(ptr_, nullptr)) {
      old->Release();
    }
  }
  // Hands a new reference to a caller's out parameter.
  template <class U>
  HRESULT copy_to(U** out) const {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = ptr_;
    add_ref();
    return S_OK;
  }

 private:
  void add_ref() const {
    if (ptr_ != nullptr) {
      ptr_->AddRef();
    }
  }
  T* ptr_ = nullptr;
};

std::string utf8(const wchar_t* text);
std::wstring wide(const std::string& text);
// A string the caller frees with CoTaskMemFree, as WebView2 hands them out.
LPWSTR co_string(const std::wstring& text);

}  // namespace standin
