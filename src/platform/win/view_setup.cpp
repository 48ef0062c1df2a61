#include "platform/win/view_setup.hpp"

#include <functional>

#include "platform/win/context_menu.hpp"
#include "platform/win/document_resources.hpp"
#include "platform/win/navigation_guard.hpp"

namespace torkvane::platform::win {
namespace {

// The page's background, so no white shows before the document paints.
constexpr COREWEBVIEW2_COLOR kBackground = {255, 0x05, 0x05, 0x05};

// A setting of a newer interface, turned off where the runtime has that
// interface; an older runtime goes without it. Refused where it exists, the
// setting fails the set-up like any other.
template <typename Settings>
HRESULT turn_off(const ComPtr<ICoreWebView2Settings>& settings, HRESULT (STDMETHODCALLTYPE Settings::*put)(BOOL)) {
  const ComPtr<Settings> newer = settings.query<Settings>();
  return newer ? (newer.get()->*put)(FALSE) : S_OK;
}

// The browser's own features that a desktop program has no use for: its
// developer tools, status bubble, zoom, find bar, print dialog and other
// browser keys, swipe navigation and form autofill. SmartScreen's reputation
// check sends what the view loads to Microsoft; everything it loads is ours.
HRESULT make_settings(ICoreWebView2Controller* controller, ICoreWebView2* view) {
  if (auto colored = ComPtr<ICoreWebView2Controller>::ref(controller).query<ICoreWebView2Controller2>()) {
    colored->put_DefaultBackgroundColor(kBackground);
  }
  // A file dropped on the window is not the workspace's to take, and must not navigate.
  if (auto drops = ComPtr<ICoreWebView2Controller>::ref(controller).query<ICoreWebView2Controller4>()) {
    if (const HRESULT result = drops->put_AllowExternalDrop(FALSE); FAILED(result)) {
      return result;
    }
  }
  ComPtr<ICoreWebView2Settings> settings;
  if (const HRESULT result = view->get_Settings(settings.put()); FAILED(result) || !settings) {
    return FAILED(result) ? result : E_POINTER;
  }
  const std::function<HRESULT()> made[] = {
      [&] { return settings->put_AreDevToolsEnabled(FALSE); },
      [&] { return settings->put_IsStatusBarEnabled(FALSE); },
      // WebView2 keeps a zoom the user chose per site, across starts: the workspace's fixed size would stay zoomed.
      [&] { return settings->put_IsZoomControlEnabled(FALSE); },
      [&] { return turn_off(settings, &ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled); },
      [&] { return turn_off(settings, &ICoreWebView2Settings4::put_IsGeneralAutofillEnabled); },
      [&] { return turn_off(settings, &ICoreWebView2Settings4::put_IsPasswordAutosaveEnabled); },
      [&] { return turn_off(settings, &ICoreWebView2Settings5::put_IsPinchZoomEnabled); },
      [&] { return turn_off(settings, &ICoreWebView2Settings6::put_IsSwipeNavigationEnabled); },
      [&] { return turn_off(settings, &ICoreWebView2Settings8::put_IsReputationCheckingRequired); },
  };
  for (const auto& make : made) {
    if (const HRESULT result = make(); FAILED(result)) {
      return result;
    }
  }
  return S_OK;
}

}  // namespace

HRESULT set_up_view(ICoreWebView2Controller* controller, HWND window, ICoreWebView2Environment* environment,
                    const store::Table& documents, const ViewHooks& hooks, ComPtr<ICoreWebView2>& view) {
  HRESULT result = controller->get_CoreWebView2(view.put());
  if (FAILED(result) || !view) {
    return FAILED(result) ? result : E_POINTER;
  }
  if (result = make_settings(controller, view.get()); FAILED(result)) {
    return result;
  }
  fit_to_client(controller, window);
  controller->put_IsVisible(IsIconic(window) ? FALSE : TRUE);

  // Every registration is made, then the first failure is returned.
  const HRESULT registered[] = {
      serve_documents(view.get(), environment, documents, hooks.failed),
      keep_context_menu_to_editing(view.get(), hooks.failed),
      keep_on_start_document(view.get(), hooks.shell_load_pending, hooks.navigation_allowed, hooks.failed),
      refuse_new_windows(view.get(), hooks.failed),
      report_events(view.get(), hooks.events, hooks.failed),
  };
  for (const HRESULT each : registered) {
    if (FAILED(each)) {
      return each;
    }
  }
  if (GetFocus() == window) {
    controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
  return S_OK;
}

void fit_to_client(ICoreWebView2Controller* controller, HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  controller->put_Bounds(client);
}

bool follow_window(ICoreWebView2Controller* controller, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      if (controller != nullptr) {
        controller->put_IsVisible(wparam == SIZE_MINIMIZED ? FALSE : TRUE);
        if (wparam != SIZE_MINIMIZED) {
          fit_to_client(controller, window);
        }
      }
      return true;
    case WM_MOVE:
      // WebView2 places its own popups (dropdowns, tooltips) from this.
      if (controller != nullptr) {
        controller->NotifyParentWindowPositionChanged();
      }
      return true;
    case WM_DPICHANGED: {
      // Windows suggests the rectangle that keeps the logical size on the new monitor.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return true;
    }
    case WM_SETFOCUS:
      // The window itself takes the focus when it is activated; the page should have it.
      if (controller != nullptr) {
        controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace torkvane::platform::win
