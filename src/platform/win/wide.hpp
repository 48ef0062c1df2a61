#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace torkvane::platform::win {

// UTF-8 <-> UTF-16 for the Win32 and WebView2 calls. `narrow` throws
// std::range_error on UTF-16 that is not well formed (a lone surrogate): an
// address carrying one is no address of ours, and is never guessed at.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);
// The same, with U+FFFD for what is not well formed: for texts that are only shown.
std::string narrow_lossy(std::wstring_view text);

}  // namespace torkvane::platform::win
