#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace torkvane::platform::win {

// UTF-8 <-> UTF-16 for the Win32 and WebView2 calls.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// "0x80070002: The system cannot find the file specified." for a report.
std::string describe(HRESULT result);

}  // namespace torkvane::platform::win
