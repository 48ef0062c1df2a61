#include <windows.h>
// windows.h first
#include <knownfolders.h>
#include <shlobj.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/lifecycle.hpp"
#include "platform/navigation.hpp"
#include "platform/shell.hpp"
#include "platform/win/com_ptr.hpp"
#include "platform/win/context_menu.hpp"
#include "platform/win/document_resources.hpp"
#include "platform/win/handler.hpp"
#include "platform/win/missing_runtime.hpp"
#include "platform/win/wide.hpp"
#include "platform/win/window_icon.hpp"

namespace torkvane::platform {
namespace win {
namespace {

using Decision = Lifecycle::Decision;

// Posted to a window so that a message box never opens inside a WebView2
// callback; wParam says which.
constexpr UINT kTellUser = WM_APP + 1;
constexpr WPARAM kTellRecovered = 0;
constexpr WPARAM kTellGaveUp = 1;

// The page's background, so no white shows before the document paints.
constexpr COREWEBVIEW2_COLOR kBackground = {255, 0x05, 0x05, 0x05};

struct Window {
  Lifecycle::WindowId id = 0;
  HWND hwnd = nullptr;  // null once the window is gone
  std::wstring start_address;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  bool browser_lost = false;  // the next reload needs a new environment first
  // The navigation that brings up the start document for the shell. While
  // it runs, the others (the error page WebView2 shows after a lost page, say)
  // say nothing about the start.
  std::optional<UINT64> shell_navigation;
};

bool runtime_missing(HRESULT result) {
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

// WebView2's profile (its caches) in a per-user folder named after the program.
std::wstring user_data_folder(const std::string& identifier) {
  CoTaskString base;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, base.put())) || base.empty()) {
    return {};  // WebView2 then picks a folder beside the program
  }
  return std::wstring(base.get()) + L"\\" + widen(identifier);
}

class WinShell final : public Shell {
 public:
  WinShell() = default;
  WinShell(const WinShell&) = delete;
  WinShell& operator=(const WinShell&) = delete;
  WinShell(WinShell&&) = delete;
  WinShell& operator=(WinShell&&) = delete;

  ~WinShell() override {
    // No message or callback may reach this object while its windows go.
    for (const auto& window : windows_) {
      close_view(*window);
      if (window->hwnd != nullptr) {
        SetWindowLongPtrW(window->hwnd, GWLP_USERDATA, 0);
        DestroyWindow(window->hwnd);
        window->hwnd = nullptr;
      }
    }
    if (class_registered_) {
      UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
    }
  }

  void set_startup_hook(StartupHook hook) override { hook_ = std::move(hook); }

  Result<void> start(const ShellConfig& config) override {
    config_ = config;
    if (config_.documents == nullptr) {
      return Error{"no documents to serve"};
    }
    if (FAILED(com_.result())) {
      return Error{"failed to initialize COM: " + describe(com_.result())};
    }
    if (Result<void> runtime = require_runtime(); !runtime) {
      return runtime;
    }
    if (Result<void> registered = register_window_class(); !registered) {
      return registered;
    }
    // The environment comes back through the message loop; nothing else is
    // running yet, so the loop is turned here until it does.
    std::optional<HRESULT> outcome;
    create_environment([&outcome](HRESULT result) { outcome = result; });
    MSG message{};
    while (!outcome && GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!outcome) {
      return Error{"the web view environment was not created"};
    }
    if (FAILED(*outcome)) {
      if (runtime_missing(*outcome)) {
        show_missing_runtime_dialog();
      }
      return Error{"failed to create the web view environment: " + describe(*outcome)};
    }
    return hook_ ? hook_(*this) : Result<void>();
  }

  Result<void> open_window(const WindowOptions& options) override {
    if (!environment_) {
      return Error{"the shell has not been started"};
    }
    DWORD style = WS_OVERLAPPEDWINDOW;
    if (!options.resizable) {
      style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
    }
    RECT frame{0, 0, options.inner_width, options.inner_height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (options.centered) {
      RECT work{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      x = work.left + (work.right - work.left - width) / 2;
      y = work.top + (work.bottom - work.top - height) / 2;
    }
    HWND hwnd = CreateWindowExW(0, class_name_.c_str(), widen(options.title).c_str(), style, x, y, width, height,
                                nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (hwnd == nullptr) {
      return Error{"failed to create the window: " + describe(HRESULT_FROM_WIN32(GetLastError()))};
    }
    auto window = std::make_unique<Window>();
    window->id = lifecycle_.window_opened();
    window->hwnd = hwnd;
    window->start_address = widen(std::string(kPrivateOrigin) + options.start_document);
    Window& opened = *windows_.emplace_back(std::move(window));
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    create_view(opened);
    return {};
  }

  Result<void> run() override {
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

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* creating = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating->lpCreateParams));
    }
    auto* shell = reinterpret_cast<WinShell*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (shell != nullptr) {
      if (Window* window = shell->find(hwnd)) {
        if (std::optional<LRESULT> handled = shell->handle(*window, message, wparam, lparam)) {
          return *handled;
        }
      }
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  std::optional<LRESULT> handle(Window& window, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
    switch (message) {
      case WM_SIZE:
        if (window.controller) {
          if (wparam == SIZE_MINIMIZED) {
            window.controller->put_IsVisible(FALSE);
          } else {
            window.controller->put_IsVisible(TRUE);
            fit_to_client(window);
          }
        }
        return 0;
      case WM_SETFOCUS:
        // The window itself takes the focus when it is activated; the page should have it.
        if (window.controller) {
          window.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        }
        return 0;
      case kTellUser:
        tell_user(window, wparam == kTellGaveUp ? Lifecycle::kGaveUpMessage : Lifecycle::kRecoveredMessage);
        return 0;
      case WM_DESTROY: {
        HWND gone = std::exchange(window.hwnd, nullptr);
        close_view(window);
        SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
        act(window, lifecycle_.window_closed(window.id));
        return 0;
      }
      default:
        return std::nullopt;
    }
  }

  Result<void> require_runtime() {
    CoTaskString version;
    const HRESULT result = GetAvailableCoreWebView2BrowserVersionString(nullptr, version.put());
    if (FAILED(result) || version.empty()) {
      show_missing_runtime_dialog();
      return Error{"the WebView2 runtime is not available" +
                   (FAILED(result) ? ": " + describe(result) : std::string())};
    }
    return {};
  }

  Result<void> register_window_class() {
    Result<IconHandle> icon = make_icon(config_.default_icon);
    if (!icon) {
      return icon.error();
    }
    icon_ = std::move(icon).value();
    class_name_ = widen(config_.identifier);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hIcon = icon_.get();
    window_class.hIconSm = icon_.get();
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = class_name_.c_str();
    if (RegisterClassExW(&window_class) == 0) {
      return Error{"failed to register the window class: " + describe(HRESULT_FROM_WIN32(GetLastError()))};
    }
    class_registered_ = true;
    return {};
  }

  // Creates a new environment and makes it the shell's; `done` gets the outcome.
  void create_environment(std::function<void(HRESULT)> done) {
    const std::wstring folder = user_data_folder(config_.identifier);
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this, done](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
          if (SUCCEEDED(result) && environment == nullptr) {
            result = E_POINTER;
          }
          if (SUCCEEDED(result)) {
            environment_ = ComPtr<ICoreWebView2Environment>::ref(environment);
          }
          done(result);
          return S_OK;
        });
    const HRESULT started = CreateCoreWebView2EnvironmentWithOptions(nullptr, folder.empty() ? nullptr : folder.c_str(),
                                                                     nullptr, handler.get());
    if (FAILED(started)) {
      done(started);
    }
  }

  void create_view(Window& window) {
    const Lifecycle::WindowId id = window.id;
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this, id](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
          Window* target = find(id);
          if (target == nullptr) {
            if (controller != nullptr) {
              controller->Close();  // the window went while the view was being made
            }
            return S_OK;
          }
          if (SUCCEEDED(result) && controller == nullptr) {
            result = E_POINTER;
          }
          if (FAILED(result)) {
            creation_failed(*target, "failed to create the web view: " + describe(result));
          } else {
            attach(*target, ComPtr<ICoreWebView2Controller>::ref(controller));
          }
          return S_OK;
        });
    const HRESULT started = environment_->CreateCoreWebView2Controller(window.hwnd, handler.get());
    if (FAILED(started)) {
      creation_failed(window, "failed to create the web view: " + describe(started));
    }
  }

  // Before the first load that is a failed start; during a recovery, the end
  // of recovering.
  void creation_failed(Window& window, const std::string& message) {
    Decision decision = lifecycle_.view_failed(window.id, message);
    if (decision == Decision::none) {
      decision = lifecycle_.load_failed(window.id, false, message);
    }
    act(window, decision);
  }

  void attach(Window& window, ComPtr<ICoreWebView2Controller> controller) {
    window.controller = std::move(controller);
    if (FAILED(window.controller->get_CoreWebView2(window.view.put())) || !window.view) {
      window.controller->Close();
      window.controller.reset();
      creation_failed(window, "the web view has no content");
      return;
    }
    if (auto colored = window.controller.query<ICoreWebView2Controller2>()) {
      colored->put_DefaultBackgroundColor(kBackground);
    }
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(window.view->get_Settings(settings.put())) && settings) {
      settings->put_AreDevToolsEnabled(FALSE);
    }
    fit_to_client(window);
    window.controller->put_IsVisible(IsIconic(window.hwnd) ? FALSE : TRUE);

    serve_documents(window.view.get(), environment_.get(), *config_.documents);
    keep_context_menu_to_editing(window.view.get());
    keep_on_start_document(window);
    refuse_new_windows(window.view.get());
    report_events(window);
    if (GetFocus() == window.hwnd) {
      window.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
    load_start_document(window);
  }

  void load_start_document(Window& window) {
    window.shell_navigation.reset();
    if (const HRESULT result = window.view->Navigate(window.start_address.c_str()); FAILED(result)) {
      creation_failed(window, "the start document did not load: " + describe(result));
    }
  }

  static void fit_to_client(const Window& window) {
    RECT client{};
    GetClientRect(window.hwnd, &client);
    window.controller->put_Bounds(client);
  }

  static void close_view(Window& window) {
    if (window.controller) {
      window.controller->Close();
    }
    window.view.reset();
    window.controller.reset();
  }

  // The navigation rules: once the start document shows, nothing replaces it.
  void keep_on_start_document(const Window& window) {
    const Lifecycle::WindowId id = window.id;
    EventRegistrationToken token{};
    window.view->add_NavigationStarting(
        make_handler<ICoreWebView2NavigationStartingEventHandler>(
            [this, id](ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
              CoTaskString target;
              CoTaskString current;
              args->get_Uri(target.put());
              sender->get_Source(current.put());
              NavigationKind kind = NavigationKind::other;
              if (auto typed = ComPtr<ICoreWebView2NavigationStartingEventArgs>::ref(args)
                                   .query<ICoreWebView2NavigationStartingEventArgs3>()) {
                COREWEBVIEW2_NAVIGATION_KIND said = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
                if (SUCCEEDED(typed->get_NavigationKind(&said))) {
                  kind = said == COREWEBVIEW2_NAVIGATION_KIND_RELOAD            ? NavigationKind::reload
                         : said == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD ? NavigationKind::back_forward
                                                                                : NavigationKind::other;
                }
              }
              const std::string to = narrow(target.get());
              const std::string from = narrow(current.get());
              const Navigation navigation{to, from, kind, lifecycle_.shell_load_pending(id)};
              if (!navigation_allowed(navigation, kPrivateOrigin)) {
                args->put_Cancel(TRUE);
                return S_OK;
              }
              Window* target_window = find(id);
              UINT64 navigation_id = 0;
              if (target_window != nullptr && navigation.shell_load && target.get() == target_window->start_address &&
                  SUCCEEDED(args->get_NavigationId(&navigation_id))) {
                target_window->shell_navigation = navigation_id;
              }
              return S_OK;
            })
            .get(),
        &token);
  }

  // A link or script asking for a new window gets none: the program has one.
  static void refuse_new_windows(ICoreWebView2* view) {
    EventRegistrationToken token{};
    view->add_NewWindowRequested(
        make_handler<ICoreWebView2NewWindowRequestedEventHandler>([](ICoreWebView2* /*sender*/,
                                                                     ICoreWebView2NewWindowRequestedEventArgs* args)
                                                                      -> HRESULT {
          args->put_Handled(TRUE);
          return S_OK;
        }).get(),
        &token);
  }

  // Hands what happens to the web view to the lifecycle.
  void report_events(const Window& window) {
    const Lifecycle::WindowId id = window.id;
    EventRegistrationToken token{};
    window.view->add_NavigationCompleted(
        make_handler<ICoreWebView2NavigationCompletedEventHandler>(
            [this, id](ICoreWebView2* /*sender*/, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
              Window* target = find(id);
              if (target == nullptr) {
                return S_OK;
              }
              UINT64 navigation_id = 0;
              if (lifecycle_.shell_load_pending(id) && SUCCEEDED(args->get_NavigationId(&navigation_id)) &&
                  navigation_id != target->shell_navigation.value_or(navigation_id + 1)) {
                return S_OK;  // not the shell's load of the start document
              }
              BOOL success = FALSE;
              args->get_IsSuccess(&success);
              if (success != FALSE) {
                act(*target, lifecycle_.document_loaded(id));
                return S_OK;
              }
              COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
              args->get_WebErrorStatus(&status);
              const bool replaced = status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
              act(*target, lifecycle_.load_failed(id, replaced, "web error status " + std::to_string(status)));
              return S_OK;
            })
            .get(),
        &token);
    window.view->add_ProcessFailed(
        make_handler<ICoreWebView2ProcessFailedEventHandler>([this, id](
                                                                 ICoreWebView2* /*sender*/,
                                                                 ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
          Window* target = find(id);
          COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
          if (target == nullptr || FAILED(args->get_ProcessFailedKind(&kind))) {
            return S_OK;
          }
          // A hung page may still come back, and the other kinds WebView2
          // recovers by itself: only a lost page or browser is ours to handle.
          if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
            target->browser_lost = true;
            act(*target, lifecycle_.web_process_ended(id, "the web view's browser process ended"));
          } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
            act(*target, lifecycle_.web_process_ended(id, "the web view's process ended"));
          }
          return S_OK;
        }).get(),
        &token);
  }

  // Carries out what the lifecycle decided about `window`.
  void act(Window& window, Decision decision) {
    switch (decision) {
      case Decision::none:
        break;
      case Decision::close_all:
        for (const auto& open : windows_) {
          if (open->hwnd != nullptr) {
            DestroyWindow(open->hwnd);
          }
        }
        break;
      case Decision::quit:
        PostQuitMessage(0);
        break;
      case Decision::reload:
        reload(window);
        break;
      case Decision::tell_recovered:
        PostMessageW(window.hwnd, kTellUser, kTellRecovered, 0);
        break;
      case Decision::tell_gave_up:
        PostMessageW(window.hwnd, kTellUser, kTellGaveUp, 0);
        break;
    }
  }

  void reload(Window& window) {
    if (!window.browser_lost && window.view) {
      load_start_document(window);
      return;
    }
    // The browser process took the environment with it: start both anew.
    window.browser_lost = false;
    close_view(window);
    environment_.reset();
    const Lifecycle::WindowId id = window.id;
    create_environment([this, id](HRESULT result) {
      Window* target = find(id);
      if (target == nullptr) {
        return;
      }
      if (FAILED(result)) {
        creation_failed(*target, "failed to create the web view environment: " + describe(result));
      } else {
        create_view(*target);
      }
    });
  }

  // One message box at a time; a newer message waits for the open one.
  void tell_user(const Window& window, const char* text) {
    pending_message_ = text;
    if (telling_) {
      return;
    }
    telling_ = true;
    const std::wstring title = widen(config_.product_name);
    const Lifecycle::WindowId id = window.id;
    while (pending_message_ != nullptr) {
      const std::wstring shown = widen(std::exchange(pending_message_, nullptr));
      const Window* owner = find(id);
      if (owner == nullptr) {
        break;
      }
      MessageBoxW(owner->hwnd, shown.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
    }
    pending_message_ = nullptr;
    telling_ = false;
  }

  Window* find(Lifecycle::WindowId id) {
    for (const auto& window : windows_) {
      if (window->id == id && window->hwnd != nullptr) {
        return window.get();
      }
    }
    return nullptr;
  }

  Window* find(HWND hwnd) {
    for (const auto& window : windows_) {
      if (window->hwnd == hwnd) {
        return window.get();
      }
    }
    return nullptr;
  }

  ComApartment com_;  // first in, last out: every COM reference below goes before it
  StartupHook hook_;
  ShellConfig config_;
  IconHandle icon_;
  std::wstring class_name_;
  bool class_registered_ = false;
  ComPtr<ICoreWebView2Environment> environment_;
  std::vector<std::unique_ptr<Window>> windows_;
  Lifecycle lifecycle_;
  const char* pending_message_ = nullptr;
  bool telling_ = false;
};

}  // namespace
}  // namespace win

std::unique_ptr<Shell> create_shell() {
  return std::make_unique<win::WinShell>();
}

}  // namespace torkvane::platform
