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
struct ListDeleter {
  void operator()(GList* list) const noexcept { g_list_free(list); }
};
struct VariantDeleter {
  void operator()(GVariant* variant) const noexcept { g_variant_unref(variant); }
};
}  // namespace detail

using GErrorPtr = std::unique_ptr<GError, detail::ErrorDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, detail::BytesDeleter>;
using GCharPtr = std::unique_ptr<gchar, detail::CharDeleter>;
using GStringListPtr = std::unique_ptr<GSList, detail::StringListDeleter>;  // of g_free'd strings
using GDirPtr = std::unique_ptr<GDir, detail::DirDeleter>;
using GListPtr = std::unique_ptr<GList, detail::ListDeleter>;  // the list only, not its items
// Holds a full reference; sink a floating GVariant first (g_variant_ref_sink).
using GVariantPtr = std::unique_ptr<GVariant, detail::VariantDeleter>;

// Fills an owning pointer through a T** out-parameter:
//   GErrorPtr error; call(..., ErrorOut(error));
//   GCharPtr text; call(..., Out(text));
template <typename Owner>
class Out {
 public:
  using Pointer = typename Owner::pointer;
  explicit Out(Owner& target) noexcept : target_(target) {}
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  Out(Out&&) = delete;
  Out& operator=(Out&&) = delete;
  ~Out() { target_.reset(raw_); }
  operator Pointer*() noexcept { return &raw_; }  // NOLINT(google-explicit-constructor)

 private:
  Owner& target_;
  Pointer raw_ = nullptr;
};
using ErrorOut = Out<GErrorPtr>;

// Owns a main-loop source by its id: removes it unless it has ended by itself.
class SourceId {
 public:
  SourceId() = default;
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;
  SourceId(SourceId&&) = delete;
  SourceId& operator=(SourceId&&) = delete;
  ~SourceId() { reset(); }

  void reset(guint id = 0) noexcept {
    if (id_ != 0) {
      g_source_remove(id_);
    }
    id_ = id;
  }
  // The source is ending by itself (its callback returned G_SOURCE_REMOVE).
  void ended() noexcept { id_ = 0; }

 private:
  guint id_ = 0;
};

// C callbacks carry one untyped pointer of user data. These hand a C++ object
// over to GLib and take it back exactly once, so that no `new` or `delete` is
// written by hand:
//   g_signal_connect_data(..., to_user_data(std::move(state)), free_closure_data<State>, ...);
//   const auto state = from_user_data<State>(data);  // in a one-shot callback
template <typename T>
[[nodiscard]] gpointer to_user_data(std::unique_ptr<T> owned) noexcept {
  return owned.release();
}
template <typename T>
[[nodiscard]] std::unique_ptr<T> from_user_data(gpointer data) noexcept {
  return std::unique_ptr<T>(static_cast<T*>(data));
}
// A GDestroyNotify for data given with to_user_data<T>.
template <typename T>
void free_user_data(gpointer data) noexcept {
  from_user_data<T>(data).reset();
}
// A GClosureNotify for data given with to_user_data<T>.
template <typename T>
void free_closure_data(gpointer data, GClosure* /*closure*/) noexcept {
  from_user_data<T>(data).reset();
}

}  // namespace torkvane::platform::gtk
