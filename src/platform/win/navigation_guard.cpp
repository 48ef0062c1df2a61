#include "platform/win/navigation_guard.hpp"

#include <string>
#include <utility>

#include "platform/navigation.hpp"
#include "platform/shell.hpp"
#include "platform/win/wide.hpp"

namespace torkvane::platform::win {
namespace {

NavigationKind kind_of(ICoreWebView2NavigationStartingEventArgs* args) {
  const auto typed =
      ComPtr<ICoreWebView2NavigationStartingEventArgs>::ref(args).query<ICoreWebView2NavigationStartingEventArgs3>();
  COREWEBVIEW2_NAVIGATION_KIND said = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
  if (!typed || FAILED(typed->get_NavigationKind(&said))) {
    return NavigationKind::other;
  }
  switch (said) {
    case COREWEBVIEW2_NAVIGATION_KIND_RELOAD:
      return NavigationKind::reload;
    case COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD:
      return NavigationKind::back_forward;
    default:
      return NavigationKind::other;
  }
}

}  // namespace

HRESULT keep_on_start_document(ICoreWebView2* view, std::function<bool()> shell_load_pending,
                               std::function<void(UINT64 navigation)> allowed, const HandlerFailure& failed) {
  EventRegistrationToken token{};
  return view->add_NavigationStarting(
      make_handler<ICoreWebView2NavigationStartingEventHandler>(
          [pending = std::move(shell_load_pending), allowed = std::move(allowed)](
              ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
            // Refused until found allowed: a failure on the way leaves it refused.
            args->put_Cancel(TRUE);
            CoTaskString target;
            CoTaskString current;
            if (FAILED(args->get_Uri(target.put())) || FAILED(sender->get_Source(current.put()))) {
              return S_OK;
            }
            const std::string to = narrow(target.get());
            const std::string from = narrow(current.get());
            if (!navigation_allowed(Navigation{to, from, kind_of(args), pending()}, kPrivateOrigin)) {
              return S_OK;
            }
            UINT64 id = 0;
            if (FAILED(args->get_NavigationId(&id)) || FAILED(args->put_Cancel(FALSE))) {
              return S_OK;
            }
            allowed(id);
            return S_OK;
          },
          failed)
          .get(),
      &token);
}

HRESULT refuse_new_windows(ICoreWebView2* view, const HandlerFailure& failed) {
  EventRegistrationToken token{};
  return view->add_NewWindowRequested(
      make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
          [](ICoreWebView2* /*sender*/, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
            args->put_Handled(TRUE);
            return S_OK;
          },
          failed)
          .get(),
      &token);
}

}  // namespace torkvane::platform::win
