#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>

#include "result.hpp"

namespace torkvane::platform::win {

// Runs closures later, from the thread's message loop, in the order they were
// posted: what a WebView2 handler leaves to be done outside WebView2's own
// call. Its message-only window is of the caller's class, whose window
// procedure hands that window's messages to `handle`.
class TaskQueue {
 public:
  TaskQueue() = default;
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;
  TaskQueue(TaskQueue&&) = delete;
  TaskQueue& operator=(TaskQueue&&) = delete;
  ~TaskQueue() { close(); }

  // Creates the message-only window; `creation` is its CREATESTRUCT's parameter.
  Result<void> open(const wchar_t* window_class, void* creation);
  [[nodiscard]] HWND window() const { return window_; }

  void post(std::function<void()> task);
  // Runs `task` once `milliseconds` have passed, unless cancelled; a task of the same key is replaced.
  void post_after(UINT_PTR key, UINT milliseconds, std::function<void()> task);
  void cancel(UINT_PTR key);

  // The window's message: true when it was the queue's, and has been run.
  bool handle(UINT message, WPARAM wparam);

  // Destroys the window with whatever waits: nothing posted before runs after this.
  void close();

 private:
  HWND window_ = nullptr;
  std::deque<std::function<void()>> tasks_;
  std::map<UINT_PTR, std::function<void()>> timed_;
};

}  // namespace torkvane::platform::win
