#pragma once

#include <windows.h>

namespace torkvane::platform::win {

// Makes the process per-monitor DPI aware (v2, else the older forms), so that
// Windows draws the web view sharp rather than stretching a 96-dpi bitmap.
// Must run before the process has any window. The program file's manifest
// says nothing of DPI, so this is the one place that decides it.
void become_dpi_aware();

// The outer size of a window with `style` whose client area is `width` ×
// `height` logical pixels, on a monitor of `dpi`.
SIZE window_size_for(int width, int height, DWORD style, UINT dpi);

// Resizes `window`, made with outer size `made` for the system's scale, for a
// client area of `width` × `height` logical pixels on the monitor it landed on;
// `centered` also moves it to the middle of the work area.
void fit_to_its_monitor(HWND window, int width, int height, DWORD style, SIZE made, bool centered);

}  // namespace torkvane::platform::win
