#include "platform/win/errors.hpp"

#include <array>
#include <cstdio>
#include <string_view>

#include "platform/win/wide.hpp"

namespace torkvane::platform::win {

std::string describe(HRESULT result) {
  std::array<char, 16> code{};
  std::snprintf(code.data(), code.size(), "0x%08lX", static_cast<unsigned long>(result));
  std::string text = code.data();
  LPWSTR message = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  if (length > 0 && message != nullptr) {
    std::wstring_view said(message, length);
    while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L' ')) {
      said.remove_suffix(1);
    }
    text += ": " + narrow_lossy(said);
  }
  LocalFree(message);
  return text;
}

std::string describe_last_error() {
  return describe(HRESULT_FROM_WIN32(GetLastError()));
}

}  // namespace torkvane::platform::win
