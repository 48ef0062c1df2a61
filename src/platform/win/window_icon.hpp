#pragma once

#include <windows.h>

#include <utility>

#include "platform/shell.hpp"
#include "result.hpp"

namespace torkvane::platform::win {

// Owns an icon made at run time.
class IconHandle {
 public:
  IconHandle() = default;
  explicit IconHandle(HICON icon) : icon_(icon) {}
  IconHandle(const IconHandle&) = delete;
  IconHandle& operator=(const IconHandle&) = delete;
  IconHandle(IconHandle&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
  IconHandle& operator=(IconHandle&& other) noexcept {
    std::swap(icon_, other.icon_);
    return *this;
  }
  ~IconHandle() {
    if (icon_ != nullptr) {
      DestroyIcon(icon_);
    }
  }
  [[nodiscard]] HICON get() const { return icon_; }

 private:
  HICON icon_ = nullptr;
};

// The window icon from 8-bit RGBA pixels, rows top to bottom.
Result<IconHandle> make_icon(const Icon& icon);

}  // namespace torkvane::platform::win
