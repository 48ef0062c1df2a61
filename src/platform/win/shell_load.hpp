#pragma once

#include <functional>
#include <optional>

#include "platform/lifecycle.hpp"
#include "platform/win/com_ptr.hpp"

namespace torkvane::platform::win {

// Which of a view's navigations is the shell's own load of its start document:
// the first load, or a recovery's reload. Once the shell has asked for it, the
// next navigation the navigation guard lets go ahead is it; only its completion
// says whether the document loaded. The others (the error page WebView2 shows
// after a lost page, say) say nothing about it.
class ShellLoad {
 public:
  // Asks for the load through `call` (Navigate or Reload); its failure is returned, and then nothing waits.
  HRESULT start(const std::function<HRESULT()>& call);
  // The guard let `navigation` go ahead.
  void allowed(UINT64 navigation);
  // A navigation of the window completed: what the lifecycle decides of it.
  Lifecycle::Decision completed(Lifecycle& lifecycle, Lifecycle::WindowId id, UINT64 navigation, bool success,
                                COREWEBVIEW2_WEB_ERROR_STATUS status) const;

 private:
  bool asked_ = false;
  std::optional<UINT64> navigation_;
};

}  // namespace torkvane::platform::win
