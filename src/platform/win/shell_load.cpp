#include "platform/win/shell_load.hpp"

#include <string>
#include <utility>

namespace torkvane::platform::win {

HRESULT ShellLoad::start(const std::function<HRESULT()>& call) {
  navigation_.reset();
  asked_ = true;
  const HRESULT result = call();
  if (FAILED(result)) {
    asked_ = false;
  }
  return result;
}

void ShellLoad::allowed(UINT64 navigation) {
  if (std::exchange(asked_, false)) {
    navigation_ = navigation;
  }
}

Lifecycle::Decision ShellLoad::completed(Lifecycle& lifecycle, Lifecycle::WindowId id, UINT64 navigation, bool success,
                                         COREWEBVIEW2_WEB_ERROR_STATUS status) const {
  if (lifecycle.shell_load_pending(id) && navigation_ != navigation) {
    return Lifecycle::Decision::none;  // not the shell's load of the start document
  }
  if (success) {
    return lifecycle.document_loaded(id);
  }
  const bool replaced = status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
  return lifecycle.load_failed(id, replaced, "web error status " + std::to_string(status));
}

}  // namespace torkvane::platform::win
