// What WebView2's handlers record, each from inside its handler, and what the
// message loop then carries out for the shell (win_shell.hpp): the lifecycle's
// decisions, and what the recovery has the shell do.

#include <string>

#include "platform/win/win_shell.hpp"

namespace torkvane::platform::win {
namespace {

constexpr UINT_PTR kErrorPageTimer = 1000;  // + the window's id: the recovery's wait for an error page

}  // namespace

void WinShell::failed(const Window& window, const std::string& message) {
  Decision decision = lifecycle_.view_failed(window.id, message);
  if (decision == Decision::none) {
    decision = lifecycle_.load_failed(window.id, false, message);
  }
  decide(window.id, decision);
}

HandlerFailure WinShell::failure_of(Lifecycle::WindowId id) {
  return [this, id](const std::string& what) { handler_failed(id, what); };
}

void WinShell::handler_failed(std::optional<Lifecycle::WindowId> id, const std::string& what) {
  const std::string message = "a web view handler failed: " + what;
  for (const auto& window : windows_) {
    if (window->hwnd != nullptr && (!id || window->id == *id)) {
      failed(*window, message);
    }
  }
}

void WinShell::navigation_completed(Lifecycle::WindowId id, UINT64 navigation, bool success,
                                    COREWEBVIEW2_WEB_ERROR_STATUS status) {
  // WebView2's error page settling is the recovery's; it says nothing of the shell's loads.
  if (Window* window = find(id); window != nullptr && !recovery_.navigation_completed(id)) {
    decide(id, window->load.completed(lifecycle_, id, navigation, success, status));
  }
}

void WinShell::act(Lifecycle::WindowId id, Decision decision) {
  switch (decision) {
    case Decision::none:
    case Decision::quit:  // WM_DESTROY quits by itself
      break;
    case Decision::close_all:
      for (const auto& open : windows_) {
        if (open->hwnd != nullptr) {
          DestroyWindow(open->hwnd);
        }
      }
      break;
    case Decision::reload:
      recovery_.reload(id);
      break;
    case Decision::tell_recovered:
    case Decision::tell_gave_up:
      messages_.show(
          [this, id] {
            const Window* owner = find(id);
            return owner != nullptr ? owner->hwnd : nullptr;
          },
          config_.product_name,
          decision == Decision::tell_gave_up ? Lifecycle::kGaveUpMessage : Lifecycle::kRecoveredMessage);
      break;
  }
}

void WinShell::reload_page(Lifecycle::WindowId id) {
  Window& window = *windows_[id];
  if (const HRESULT result = window.load.start([&] { return window.view->Reload(); }); FAILED(result)) {
    failed(window, "the start document did not load: " + describe(result));
  }
}

void WinShell::create_environment() {
  environment_.reset();
  request_environment([this](HRESULT result, Environment made) { environment_replaced(result, std::move(made)); });
}

void WinShell::decide(Lifecycle::WindowId id, Decision decision) {
  if (decision != Decision::none) {
    tasks_.post([this, id, decision] { act(id, decision); });
  }
}

void WinShell::wait_for_error_page(Lifecycle::WindowId id, bool waiting) {
  if (waiting) {
    tasks_.post_after(kErrorPageTimer + id, Recovery::kErrorPageWaitMs,
                      [this, id] { recovery_.error_page_wait_over(id); });
  } else {
    tasks_.cancel(kErrorPageTimer + id);
  }
}

Window* WinShell::find(Lifecycle::WindowId id) {
  return id < windows_.size() && windows_[id]->hwnd != nullptr ? windows_[id].get() : nullptr;
}

Window* WinShell::find(HWND hwnd) {
  for (const auto& window : windows_) {
    if (window->hwnd == hwnd) {
      return window.get();
    }
  }
  return nullptr;
}
}  // namespace torkvane::platform::win
