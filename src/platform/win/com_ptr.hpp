#pragma once

#include <objbase.h>

#include <cstddef>
#include <utility>

#include "webview2_uuids.hpp"

namespace torkvane::platform::win {

// Owns one COM reference, in the shape of WRL's ComPtr (which mingw lacks).
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  ComPtr(const ComPtr& other) : ptr_(other.ptr_) { add_ref(); }
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Takes over a reference the caller already holds.
  static ComPtr adopt(T* ptr) {
    ComPtr owned;
    owned.ptr_ = ptr;
    return owned;
  }
  // Adds a reference of its own.
  static ComPtr ref(T* ptr) {
    ComPtr owned;
    owned.ptr_ = ptr;
    owned.add_ref();
    return owned;
  }

  [[nodiscard]] T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  // For out parameters: drops the current reference and lends the slot.
  T** put() {
    reset();
    return &ptr_;
  }

  void reset() {
    if (T* old = std::exchange(ptr_, nullptr)) {
      old->Release();
    }
  }

  // The same object seen through another of its interfaces, or empty.
  template <typename U>
  [[nodiscard]] ComPtr<U> query() const {
    ComPtr<U> other;
    if (ptr_ != nullptr) {
      ptr_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(other.put()));
    }
    return other;
  }

 private:
  void add_ref() const {
    if (ptr_ != nullptr) {
      ptr_->AddRef();
    }
  }

  T* ptr_ = nullptr;
};

// Owns a string that COM allocated for the caller (CoTaskMemAlloc).
class CoTaskString {
 public:
  CoTaskString() = default;
  CoTaskString(const CoTaskString&) = delete;
  CoTaskString& operator=(const CoTaskString&) = delete;
  CoTaskString(CoTaskString&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  CoTaskString& operator=(CoTaskString&& other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~CoTaskString() { CoTaskMemFree(text_); }

  LPWSTR* put() {
    CoTaskMemFree(std::exchange(text_, nullptr));
    return &text_;
  }
  [[nodiscard]] const wchar_t* get() const { return text_ != nullptr ? text_ : L""; }
  [[nodiscard]] bool empty() const { return text_ == nullptr || *text_ == L'\0'; }

 private:
  LPWSTR text_ = nullptr;
};

// The apartment of the UI thread, for as long as the shell lives.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ComApartment(ComApartment&&) = delete;
  ComApartment& operator=(ComApartment&&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) {
      CoUninitialize();
    }
  }
  [[nodiscard]] HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace torkvane::platform::win
