#pragma once

// The Windows shell's one class: its window and the order of creation are in
// win_shell.cpp, what WebView2's handlers record and what the message loop
// then carries out in shell_events.cpp.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/lifecycle.hpp"
#include "platform/shell.hpp"
#include "platform/win/com_ptr.hpp"
#include "platform/win/errors.hpp"
#include "platform/win/handler.hpp"
#include "platform/win/message_box.hpp"
#include "platform/win/recovery.hpp"
#include "platform/win/shell_load.hpp"
#include "platform/win/task_queue.hpp"
#include "platform/win/view_setup.hpp"
#include "platform/win/webview2_loader.hpp"
#include "platform/win/window_class.hpp"

namespace torkvane::platform::win {

using Environment = ComPtr<ICoreWebView2Environment>;

struct Window {
  Lifecycle::WindowId id = 0;
  HWND hwnd = nullptr;  // null once the window is gone
  std::wstring start_address;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  ShellLoad load;
};

class WinShell final : public Shell, private RecoveryHost {
  using Decision = Lifecycle::Decision;

 public:
  WinShell() = default;
  WinShell(const WinShell&) = delete;
  WinShell& operator=(const WinShell&) = delete;
  WinShell(WinShell&&) = delete;
  WinShell& operator=(WinShell&&) = delete;
  ~WinShell() override { close_everything(); }

  void set_startup_hook(StartupHook hook) override { hook_ = std::move(hook); }

  // The order of creation, and the window (win_shell.cpp).
  Result<void> start(const ShellConfig& config) override;
  Result<void> open_window(const WindowOptions& options) override;
  Result<void> run() override;
  void show_failed_start(const Error& error) override;

 private:
  // Closes every view and window, and the queue with whatever waits in it:
  // no message or callback reaches the shell after this.
  void close_everything();
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // The main window's own messages.
  std::optional<LRESULT> handle(Window& window, UINT message, WPARAM wparam, LPARAM lparam);
  Result<void> require_runtime();
  void explain_missing_runtime();

  // --- Environment and views -----------------------------------------------------------
  // Asks for a new environment; `then` hears its outcome from the message loop.
  void request_environment(std::function<void(HRESULT, Environment)> then);
  // Makes `made` the shell's environment, watching its browser process.
  Result<void> take_environment(Environment made);
  // A new environment after a lost browser process: the windows that wait get their views.
  void environment_replaced(HRESULT result, Environment made);
  void create_view(Window& window);
  void controller_created(Window& window, HRESULT result, const ComPtr<ICoreWebView2Controller>& controller);
  // What the view's handlers tell the shell about window `id`.
  ViewHooks hooks_of(Lifecycle::WindowId id);
  void load_start_document(Window& window);
  static void close_view(Window& window);

  // --- What the handlers record (shell_events.cpp) -------------------------------------------
  // Before the first load a failed start; during a recovery, the end of recovering.
  void failed(const Window& window, const std::string& message);
  HandlerFailure failure_of(Lifecycle::WindowId id);
  void handler_failed(std::optional<Lifecycle::WindowId> id, const std::string& what);
  void navigation_completed(Lifecycle::WindowId id, UINT64 navigation, bool success,
                            COREWEBVIEW2_WEB_ERROR_STATUS status);

  // --- What the message loop carries out (shell_events.cpp) -----------------------------------
  void act(Lifecycle::WindowId id, Decision decision);

  // --- What the recovery has the shell do (shell_events.cpp) ----------------------------------
  [[nodiscard]] bool has_view(Lifecycle::WindowId id) const override { return static_cast<bool>(windows_[id]->view); }
  void reload_page(Lifecycle::WindowId id) override;
  void close_view(Lifecycle::WindowId id) override { close_view(*windows_[id]); }
  void create_view(Lifecycle::WindowId id) override { create_view(*windows_[id]); }
  void create_environment() override;
  void decide(Lifecycle::WindowId id, Decision decision) override;
  void wait_for_error_page(Lifecycle::WindowId id, bool waiting) override;
  Window* find(Lifecycle::WindowId id);
  Window* find(HWND hwnd);

  ComApartment com_;       // first in, last out: every COM reference below goes before it
  WebView2Loader loader_;  // and the loader's code before the apartment, after every object it made
  StartupHook hook_;
  ShellConfig config_;
  WindowClass window_class_;  // after every window of it
  bool explained_ = false;    // the user has been shown why the start failed
  TaskQueue tasks_;           // its closures hold COM references: before the loader and the apartment
  Environment environment_;
  std::vector<std::unique_ptr<Window>> windows_;
  Lifecycle lifecycle_;
  Recovery recovery_{lifecycle_, *this};
  MessageBoxes messages_;
};

}  // namespace torkvane::platform::win
