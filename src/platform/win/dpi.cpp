#include "platform/win/dpi.hpp"

#include <shellscalingapi.h>

namespace torkvane::platform::win {
namespace {

template <typename Function>
Function find(HMODULE module, const char* name) {
  return module == nullptr ? nullptr
                           : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

void become_dpi_aware() {
  // Windows 10 1703 and later.
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (const auto set = find<SetContext>(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")) {
    if (set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != FALSE ||
        set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) != FALSE) {
      return;
    }
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      return;  // already decided for this process (by its host, say)
    }
  }
  // Windows 8.1 and later.
  using SetAwareness = HRESULT(WINAPI*)(PROCESS_DPI_AWARENESS);
  const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  const auto set = find<SetAwareness>(shcore, "SetProcessDpiAwareness");
  const HRESULT result = set != nullptr ? set(PROCESS_PER_MONITOR_DPI_AWARE) : E_NOTIMPL;
  if (shcore != nullptr) {
    FreeLibrary(shcore);
  }
  if (SUCCEEDED(result) || result == E_ACCESSDENIED) {
    return;
  }
  SetProcessDPIAware();
}

SIZE window_size_for(int width, int height, DWORD style, UINT dpi) {
  const auto scaled = [dpi](int logical) { return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); };
  RECT frame{0, 0, scaled(width), scaled(height)};
  AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void fit_to_its_monitor(HWND window, int width, int height, DWORD style, SIZE made, bool centered) {
  const SIZE size = window_size_for(width, height, style, GetDpiForWindow(window));
  if (centered) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(window, nullptr, work.left + (work.right - work.left - size.cx) / 2,
                 work.top + (work.bottom - work.top - size.cy) / 2, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (size.cx != made.cx || size.cy != made.cy) {
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace torkvane::platform::win
