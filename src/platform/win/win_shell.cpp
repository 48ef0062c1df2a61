// The Windows shell: Win32 windows, each hosting a WebView2 controller.
//
// Order of creation: the process becomes DPI aware and takes the
// application's AppUserModelID before any window exists; WebView2Loader.dll
// is loaded from the program's folder; a runtime must be installed; then the
// window class, the shell's message-only window, and one environment. The
// start-up hook opens the main window, whose controller comes back through
// the message loop; the view is set up (view_setup) and only then sent to the
// start document. A lost web process is brought back by the recovery. A
// failed start closes every window before its dialog shows.
//
// No WebView2 callback does heavy work. A handler records what happened (in
// the lifecycle, the recovery and its window) and queues the follow-up as a
// closure (task_queue): navigating, reloading, closing a controller, creating
// an environment or a controller, destroying windows and quitting all run
// from the message loop, never inside WebView2's own call. What the handlers
// record and what the loop then does is in shell_events.cpp.

#include "platform/win/win_shell.hpp"

#include <shobjidl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/win/dpi.hpp"
#include "platform/win/environment.hpp"
#include "platform/win/error_dialog.hpp"
#include "platform/win/web_events.hpp"
#include "platform/win/wide.hpp"

namespace torkvane::platform {
namespace win {
namespace {

bool runtime_missing(HRESULT result) {
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

}  // namespace

Result<void> WinShell::start(const ShellConfig& config) {
  config_ = config;
  // Both belong to the process before it has any window.
  become_dpi_aware();
  SetCurrentProcessExplicitAppUserModelID(widen(config_.identifier).c_str());
  if (config_.documents == nullptr) {
    return Error{"no documents to serve"};
  }
  if (FAILED(com_.result())) {
    return Error{"failed to initialize COM: " + describe(com_.result())};
  }
  Result<WebView2Loader> loader = load_webview2_loader();
  if (!loader) {
    explained_ = true;  // by the missing-loader dialog
    return loader.error();
  }
  loader_ = std::move(loader).value();
  if (Result<void> runtime = require_runtime(); !runtime) {
    return runtime;
  }
  Result<WindowClass> registered =
      WindowClass::register_class(widen(config_.identifier), config_.default_icon, window_proc);
  if (!registered) {
    return registered.error();
  }
  window_class_ = std::move(registered).value();
  if (Result<void> opened = tasks_.open(window_class_.name(), this); !opened) {
    return opened;
  }
  // The environment comes back through the message loop; nothing else is
  // running yet, so the loop is turned here until it does. Shared: a loop
  // ended early leaves the closure to come back to nobody.
  const auto first = std::make_shared<std::optional<std::pair<HRESULT, Environment>>>();
  request_environment([first](HRESULT result, Environment made) { *first = {result, std::move(made)}; });
  MSG message{};
  while (!*first && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (!*first) {
    return Error{"the web view environment was not created"};
  }
  auto [outcome, made] = std::move(**first);
  if (FAILED(outcome)) {
    if (runtime_missing(outcome)) {
      explain_missing_runtime();
    }
    return Error{"failed to create the web view environment: " + describe(outcome)};
  }
  if (Result<void> taken = take_environment(std::move(made)); !taken) {
    return taken;
  }
  return hook_ ? hook_(*this) : Result<void>();
}

Result<void> WinShell::open_window(const WindowOptions& options) {
  if (!environment_) {
    return Error{"the shell has not been started"};
  }
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (!options.resizable) {
    style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  }
  // Sized for the system's scale first; once the window knows its monitor, for that one's.
  const SIZE first = window_size_for(options.inner_width, options.inner_height, style, GetDpiForSystem());
  HWND hwnd = CreateWindowExW(0, window_class_.name(), widen(options.title).c_str(), style, CW_USEDEFAULT,
                              CW_USEDEFAULT, first.cx, first.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd == nullptr) {
    return Error{"failed to create the window: " + describe_last_error()};
  }
  fit_to_its_monitor(hwnd, options.inner_width, options.inner_height, style, first, options.centered);
  auto window = std::make_unique<Window>();
  window->id = lifecycle_.window_opened();
  recovery_.window_opened(window->id);
  window->hwnd = hwnd;
  window->start_address = widen(std::string(kPrivateOrigin) + options.start_document);
  Window& opened = *windows_.emplace_back(std::move(window));
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  create_view(opened);
  return {};
}

Result<void> WinShell::run() {
  if (lifecycle_.open_windows() > 0) {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (const auto& failure = lifecycle_.failure()) {
    return *failure;
  }
  return {};
}

void WinShell::show_failed_start(const Error& error) {
  // Unowned, after every window of ours: the dialog's own message loop must
  // not run what the shell had posted for them.
  close_everything();
  if (!explained_) {
    explained_ = true;
    show_failed_start_dialog(error.message);
  }
}

void WinShell::close_everything() {
  for (const auto& window : windows_) {
    close_view(*window);
    if (window->hwnd != nullptr) {
      SetWindowLongPtrW(window->hwnd, GWLP_USERDATA, 0);
      DestroyWindow(window->hwnd);
      window->hwnd = nullptr;
    }
  }
  tasks_.close();
}

LRESULT CALLBACK WinShell::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creating = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating->lpCreateParams));
  }
  auto* shell = reinterpret_cast<WinShell*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (shell != nullptr) {
    if (hwnd == shell->tasks_.window()) {
      if (shell->tasks_.handle(message, wparam)) {
        return 0;
      }
    } else if (Window* window = shell->find(hwnd)) {
      if (std::optional<LRESULT> handled = shell->handle(*window, message, wparam, lparam)) {
        return *handled;
      }
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

std::optional<LRESULT> WinShell::handle(Window& window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (follow_window(window.controller.get(), window.hwnd, message, wparam, lparam)) {
    return 0;
  }
  if (message != WM_DESTROY) {
    return std::nullopt;
  }
  HWND gone = std::exchange(window.hwnd, nullptr);
  recovery_.window_closed(window.id);
  close_view(window);
  SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
  if (lifecycle_.window_closed(window.id) == Decision::quit) {
    PostQuitMessage(0);
  }
  return 0;
}

Result<void> WinShell::require_runtime() {
  CoTaskString version;
  const HRESULT result = loader_.browser_version(nullptr, version.put());
  if (FAILED(result) || version.empty()) {
    explain_missing_runtime();
    return Error{"the WebView2 runtime is not available" + (FAILED(result) ? ": " + describe(result) : std::string())};
  }
  return {};
}

void WinShell::explain_missing_runtime() {
  show_missing_runtime_dialog();
  explained_ = true;
}

void WinShell::request_environment(std::function<void(HRESULT, Environment)> then) {
  win::request_environment(loader_, config_.identifier,
                           [this, then = std::move(then)](HRESULT result, Environment made) {
                             tasks_.post([then, result, made = std::move(made)] { then(result, made); });
                           });
}

Result<void> WinShell::take_environment(Environment made) {
  environment_ = std::move(made);
  const ICoreWebView2Environment* watched = environment_.get();
  recovery_.environment_taken(watched);
  const HRESULT result = report_browser_exit(
      environment_.get(), [this, watched] { recovery_.browser_lost(watched); },
      [this](const std::string& what) { handler_failed(std::nullopt, what); });
  if (FAILED(result)) {
    return Error{"failed to watch the web view's browser process: " + describe(result)};
  }
  return {};
}

void WinShell::environment_replaced(HRESULT result, Environment made) {
  std::string why = "failed to create the web view environment: " + describe(result);
  if (SUCCEEDED(result)) {
    if (Result<void> taken = take_environment(std::move(made)); !taken) {
      result = E_FAIL;
      why = taken.error().message;
    }
  }
  for (const Lifecycle::WindowId id : recovery_.take_waiting()) {
    if (FAILED(result)) {
      failed(*windows_[id], why);
    } else {
      create_view(*windows_[id]);
    }
  }
}

void WinShell::create_view(Window& window) {
  const Lifecycle::WindowId id = window.id;
  auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [this, id](HRESULT result, ICoreWebView2Controller* made) -> HRESULT {
        result = SUCCEEDED(result) && made == nullptr ? E_POINTER : result;
        tasks_.post([this, id, result, controller = ComPtr<ICoreWebView2Controller>::ref(made)] {
          controller_created(*windows_[id], result, controller);
        });
        return S_OK;
      },
      failure_of(id));
  const HRESULT started = environment_->CreateCoreWebView2Controller(window.hwnd, handler.get());
  if (FAILED(started)) {
    failed(window, "failed to create the web view: " + describe(started));
  }
}

void WinShell::controller_created(Window& window, HRESULT result, const ComPtr<ICoreWebView2Controller>& controller) {
  if (window.hwnd == nullptr) {
    if (controller) {
      controller->Close();  // the window went while the view was being made
    }
    return;
  }
  if (FAILED(result)) {
    failed(window, "failed to create the web view: " + describe(result));
    return;
  }
  window.controller = controller;
  const HRESULT set_up = set_up_view(window.controller.get(), window.hwnd, environment_.get(), *config_.documents,
                                     hooks_of(window.id), window.view);
  if (FAILED(set_up)) {
    close_view(window);
    failed(window, "failed to set up the web view: " + describe(set_up));
    return;
  }
  load_start_document(window);
}

ViewHooks WinShell::hooks_of(Lifecycle::WindowId id) {
  return {
      .shell_load_pending = [this, id] { return lifecycle_.shell_load_pending(id); },
      .navigation_allowed =
          [this, id](UINT64 navigation) {
            if (Window* window = find(id)) {
              window->load.allowed(navigation);
            }
          },
      .events = {.navigation_completed =
                     [this, id](UINT64 navigation, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
                       navigation_completed(id, navigation, success, status);
                     },
                 .page_lost = [this, id] { recovery_.page_lost(id); },
                 .browser_lost = [this, watched = static_cast<const ICoreWebView2Environment*>(
                                            environment_.get())] { recovery_.browser_lost(watched); }},
      .failed = failure_of(id),
  };
}

void WinShell::load_start_document(Window& window) {
  if (const HRESULT result = window.load.start([&] { return window.view->Navigate(window.start_address.c_str()); });
      FAILED(result)) {
    failed(window, "the start document did not load: " + describe(result));
  }
}

void WinShell::close_view(Window& window) {
  if (window.controller) {
    window.controller->Close();
  }
  window.view.reset();
  window.controller.reset();
}
}  // namespace win

std::unique_ptr<Shell> create_shell() {
  return std::make_unique<win::WinShell>();
}

}  // namespace torkvane::platform
