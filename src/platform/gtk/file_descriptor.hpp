#pragma once

#include <unistd.h>

#include <utility>

namespace torkvane::platform::gtk {

// Owns one open file descriptor and closes it. Construct from the result of
// open(), openat(), g_mkstemp() and the like: a negative value (the call
// failed) owns nothing.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int owned) noexcept : fd_(owned) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset(std::exchange(other.fd_, -1));
    }
    return *this;
  }
  ~FileDescriptor() { reset(); }

  void reset(int owned = -1) noexcept {
    if (fd_ >= 0) {
      close(fd_);
    }
    fd_ = owned;
  }

  [[nodiscard]] int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace torkvane::platform::gtk
