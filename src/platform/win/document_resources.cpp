#include "platform/win/document_resources.hpp"

#include <shlwapi.h>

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
  if (!stream) {
    return response;
  }
  environment->CreateWebResourceResponse(stream.get(), status, reason_phrase(status), widen(headers).c_str(),
                                         response.put());
  return response;
}

}  // namespace

void serve_documents(ICoreWebView2* view, ICoreWebView2Environment* environment, const store::Table& documents) {
  view->AddWebResourceRequestedFilter(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  EventRegistrationToken token{};
  view->add_WebResourceRequested(
      make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
          [env = ComPtr<ICoreWebView2Environment>::ref(environment), &documents](
              ICoreWebView2* /*sender*/, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
            ComPtr<ICoreWebView2WebResourceRequest> request;
            CoTaskString address;
            if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(address.put()))) {
              return S_OK;
            }
            const std::string uri = narrow(address.get());
            if (uri.starts_with("blob:") || uri.starts_with("data:")) {
              return S_OK;  // the page's own in-memory files
            }
            ComPtr<ICoreWebView2WebResourceResponse> response;
            // On the private origin, the one check the navigation rules make too (blob: returned above).
            if (navigation_allowed(uri, kPrivateOrigin)) {
              const store::Response answer = store::answer_request(documents, kPrivateOrigin, uri);
              std::string headers;
              const auto add = [&headers](std::string_view name, std::string_view value) {
                if (!value.empty()) {
                  headers += std::string(headers.empty() ? "" : "\r\n") + std::string(name) + ": " + std::string(value);
                }
              };
              add("Content-Type", answer.content_type);
              add("Access-Control-Allow-Origin", answer.allow_origin);
              response = make_response(env.get(), answer.status, answer.body, headers);
            } else {
              response = make_response(env.get(), 403, {}, "");
            }
            if (response) {
              args->put_Response(response.get());
            }
            return S_OK;
          })
          .get(),
      &token);
}

}  // namespace torkvane::platform::win
