#include "platform/win/document_resources.hpp"

#include <shlwapi.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/navigation.hpp"
#include "platform/shell.hpp"
#include "platform/win/handler.hpp"
#include "platform/win/wide.hpp"
#include "store/document_request.hpp"

namespace torkvane::platform::win {
namespace {

const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 403:
      return L"Forbidden";
    case 404:
      return L"Not Found";
    default:
      return L"Internal Server Error";
  }
}

ComPtr<ICoreWebView2WebResourceResponse> make_response(ICoreWebView2Environment* environment, int status,
                                                       std::span<const std::uint8_t> body, const std::string& headers) {
  // The stream keeps a copy of the bytes; WebView2 reads it after we return.
  ComPtr<IStream> stream = ComPtr<IStream>::adopt(SHCreateMemStream(body.data(), static_cast<UINT>(body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (!stream || FAILED(environment->CreateWebResourceResponse(stream.get(), status, reason_phrase(status),
                                                               widen(headers).c_str(), response.put()))) {
    response.reset();
  }
  return response;
}

// The answer for `uri`: a document of the store, or an empty 403.
ComPtr<ICoreWebView2WebResourceResponse> answer(ICoreWebView2Environment* environment, const store::Table& documents,
                                                const std::string& uri) {
  // On the private origin, the one check the navigation rules make too (blob: is left out before).
  if (navigation_allowed(uri, kPrivateOrigin)) {
    const store::Response found = store::answer_request(documents, kPrivateOrigin, uri);
    std::string headers;
    const auto add = [&headers](std::string_view name, std::string_view value) {
      if (!value.empty()) {
        // WebView2 takes the header lines separated by "\n" alone.
        headers += std::string(headers.empty() ? "" : "\n") + std::string(name) + ": " + std::string(value);
      }
    };
    add("Content-Type", found.content_type);
    add("Access-Control-Allow-Origin", found.allow_origin);
    if (auto response = make_response(environment, found.status, found.body, headers)) {
      return response;
    }
  }
  return make_response(environment, 403, {}, "");
}

}  // namespace

HRESULT serve_documents(ICoreWebView2* view, ICoreWebView2Environment* environment, const store::Table& documents,
                        const HandlerFailure& failed) {
  // Every source: the plain filter sees only the main frame and same-origin frames.
  HRESULT result = E_NOINTERFACE;
  if (const auto all_sources = ComPtr<ICoreWebView2>::ref(view).query<ICoreWebView2_22>()) {
    result = all_sources->AddWebResourceRequestedFilterWithRequestSourceKinds(
        L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
  } else {
    result = view->AddWebResourceRequestedFilter(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  }
  if (FAILED(result)) {
    return result;
  }
  EventRegistrationToken token{};
  return view->add_WebResourceRequested(
      make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
          [env = ComPtr<ICoreWebView2Environment>::ref(environment), &documents](
              ICoreWebView2* /*sender*/, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
            ComPtr<ICoreWebView2WebResourceRequest> request;
            CoTaskString address;
            std::string uri;
            if (SUCCEEDED(args->get_Request(request.put())) && request && SUCCEEDED(request->get_Uri(address.put()))) {
              try {
                uri = narrow(address.get());
              } catch (const std::range_error&) {
                uri.clear();  // no address of ours: refused below
              }
            }
            if (uri.starts_with("blob:") || uri.starts_with("data:")) {
              return S_OK;  // the page's own in-memory files
            }
            const ComPtr<ICoreWebView2WebResourceResponse> response = answer(env.get(), documents, uri);
            if (!response || FAILED(args->put_Response(response.get()))) {
              // Unanswered, the request would go to the network.
              throw std::runtime_error("a request to " + uri + " could not be answered");
            }
            return S_OK;
          },
          failed)
          .get(),
      &token);
}

}  // namespace torkvane::platform::win
