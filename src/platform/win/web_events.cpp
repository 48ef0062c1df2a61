#include "platform/win/web_events.hpp"

#include <memory>
#include <utility>

namespace torkvane::platform::win {

HRESULT report_events(ICoreWebView2* view, ViewEvents events, const HandlerFailure& failed) {
  const auto shared = std::make_shared<const ViewEvents>(std::move(events));
  EventRegistrationToken token{};
  HRESULT result = view->add_NavigationCompleted(
      make_handler<ICoreWebView2NavigationCompletedEventHandler>(
          [shared](ICoreWebView2* /*sender*/, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
            UINT64 id = 0;
            BOOL success = FALSE;
            COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
            args->get_NavigationId(&id);
            args->get_IsSuccess(&success);
            args->get_WebErrorStatus(&status);
            shared->navigation_completed(id, success != FALSE, status);
            return S_OK;
          },
          failed)
          .get(),
      &token);
  if (FAILED(result)) {
    return result;
  }
  return view->add_ProcessFailed(
      make_handler<ICoreWebView2ProcessFailedEventHandler>(
          [shared](ICoreWebView2* /*sender*/, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
            if (FAILED(args->get_ProcessFailedKind(&kind))) {
              return S_OK;
            }
            if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
              shared->browser_lost();
            } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
              shared->page_lost();
            }
            // RENDER_PROCESS_UNRESPONSIVE is left alone on purpose: WebView2 raises it every few
            // seconds while the page is busy, and our page is busy for seconds with a large run
            // file. It is not lost; reloading it would throw the user's runs away.
            return S_OK;
          },
          failed)
          .get(),
      &token);
}

HRESULT report_browser_exit(ICoreWebView2Environment* environment, std::function<void()> exited,
                            const HandlerFailure& failed) {
  const auto watched = ComPtr<ICoreWebView2Environment>::ref(environment).query<ICoreWebView2Environment5>();
  if (!watched) {
    return S_OK;
  }
  EventRegistrationToken token{};
  return watched->add_BrowserProcessExited(
      make_handler<ICoreWebView2BrowserProcessExitedEventHandler>(
          [exited = std::move(exited)](ICoreWebView2Environment* /*sender*/,
                                       ICoreWebView2BrowserProcessExitedEventArgs* args) -> HRESULT {
            // A normal exit follows the closing of the environment's last view (the window's, or the
            // recovery's own); only a failed one took a view the user still had. A kind that cannot
            // be read counts as failed.
            COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind = COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED;
            if (args == nullptr || FAILED(args->get_BrowserProcessExitKind(&kind)) ||
                kind != COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL) {
              exited();
            }
            return S_OK;
          },
          failed)
          .get(),
      &token);
}

}  // namespace torkvane::platform::win
