#include "platform/win/message_box.hpp"

#include <utility>

#include "platform/win/wide.hpp"

namespace torkvane::platform::win {

void MessageBoxes::show(const std::function<HWND()>& owner, const std::string& title, const char* text) {
  pending_ = text;
  if (showing_) {
    return;
  }
  showing_ = true;
  const std::wstring caption = widen(title);
  while (pending_ != nullptr) {
    const std::wstring shown = widen(std::exchange(pending_, nullptr));
    const HWND parent = owner();
    if (parent == nullptr) {
      break;
    }
    MessageBoxW(parent, shown.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
  }
  pending_ = nullptr;
  showing_ = false;
}

}  // namespace torkvane::platform::win
