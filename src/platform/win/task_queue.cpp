#include "platform/win/task_queue.hpp"

#include <string>
#include <utility>

#include "platform/win/errors.hpp"

namespace torkvane::platform::win {
namespace {

constexpr UINT kRunTask = WM_APP + 1;  // one a task: the first waiting one runs

}  // namespace

Result<void> TaskQueue::open(const wchar_t* window_class, void* creation) {
  window_ =
      CreateWindowExW(0, window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), creation);
  if (window_ == nullptr) {
    return Error{"failed to create the shell's message window: " + describe_last_error()};
  }
  return {};
}

void TaskQueue::post(std::function<void()> task) {
  if (window_ == nullptr) {
    return;
  }
  tasks_.push_back(std::move(task));
  if (!PostMessageW(window_, kRunTask, 0, 0)) {
    tasks_.pop_back();
  }
}

void TaskQueue::post_after(UINT_PTR key, UINT milliseconds, std::function<void()> task) {
  if (window_ != nullptr && SetTimer(window_, key, milliseconds, nullptr) != 0) {
    timed_[key] = std::move(task);
  }
}

void TaskQueue::cancel(UINT_PTR key) {
  if (timed_.erase(key) > 0) {
    KillTimer(window_, key);
  }
}

bool TaskQueue::handle(UINT message, WPARAM wparam) {
  if (message == kRunTask && !tasks_.empty()) {
    const std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
    return true;
  }
  if (message == WM_TIMER) {
    KillTimer(window_, wparam);
    if (auto found = timed_.find(wparam); found != timed_.end()) {
      const std::function<void()> task = std::move(found->second);
      timed_.erase(found);
      task();
    }
    return true;
  }
  return false;
}

void TaskQueue::close() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(std::exchange(window_, nullptr));
  }
  tasks_.clear();
  timed_.clear();
}

}  // namespace torkvane::platform::win
