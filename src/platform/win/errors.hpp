#pragma once

#include <windows.h>

#include <string>

namespace torkvane::platform::win {

// "0x80070002: The system cannot find the file specified." for a report.
std::string describe(HRESULT result);

// The same for the calling thread's last Win32 error.
std::string describe_last_error();

}  // namespace torkvane::platform::win
