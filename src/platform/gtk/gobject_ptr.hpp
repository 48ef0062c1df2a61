#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace torkvane::platform::gtk {

// Owns one reference to a GObject. Construct from a transfer-full pointer, or
// use `ref()` to take an extra reference on a borrowed one.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  explicit GObjectPtr(T* owned) noexcept : object_(owned) {}
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~GObjectPtr() { reset(); }

  // Takes a reference on `borrowed`, sinking a floating one.
  static GObjectPtr ref(T* borrowed) noexcept {
    return GObjectPtr(borrowed != nullptr ? static_cast<T*>(g_object_ref_sink(borrowed)) : nullptr);
  }

  void reset() noexcept {
    if (object_ != nullptr) {
      g_object_unref(std::exchange(object_, nullptr));
    }
  }
  // Gives up ownership, for calls that take a full reference.
  [[nodiscard]] T* release() noexcept { return std::exchange(object_, nullptr); }

  [[nodiscard]] T* get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

namespace detail {
struct ErrorDeleter {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct BytesDeleter {
  void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};
struct CharDeleter {
  void operator()(gchar* text) const noexcept { g_free(text); }
};
struct DirDeleter {
  void operator()(GDir* dir) const noexcept { g_dir_close(dir); }
};
struct StringListDeleter {
  void operator()(GSList* list) const noexcept { g_slist_free_full(list, g_free); }
};
}  // namespace detail

using GErrorPtr = std::unique_ptr<GError, detail::ErrorDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, detail::BytesDeleter>;
using GCharPtr = std::unique_ptr<gchar, detail::CharDeleter>;
using GStringListPtr = std::unique_ptr<GSList, detail::StringListDeleter>;  // of g_free'd strings
using GDirPtr = std::unique_ptr<GDir, detail::DirDeleter>;

// Fills a GErrorPtr through a GError** out-parameter:
//   GErrorPtr error; call(..., ErrorOut(error));
class ErrorOut {
 public:
  explicit ErrorOut(GErrorPtr& target) noexcept : target_(target) {}
  ErrorOut(const ErrorOut&) = delete;
  ErrorOut& operator=(const ErrorOut&) = delete;
  ErrorOut(ErrorOut&&) = delete;
  ErrorOut& operator=(ErrorOut&&) = delete;
  ~ErrorOut() { target_.reset(raw_); }
  operator GError**() noexcept { return &raw_; }  // NOLINT(google-explicit-constructor)

 private:
  GErrorPtr& target_;
  GError* raw_ = nullptr;
};

}  // namespace torkvane::platform::gtk
