#include "platform/gtk/document_scheme.hpp"

#include <libsoup/soup.h>

#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/shell.hpp"
#include "platform/startup_marks.hpp"
#include "store/document_request.hpp"

namespace torkvane::platform::gtk {
namespace {

struct SoupHeadersDeleter {
  void operator()(SoupMessageHeaders* headers) const noexcept { soup_message_headers_unref(headers); }
};
using SoupHeadersPtr = std::unique_ptr<SoupMessageHeaders, SoupHeadersDeleter>;

std::string scheme_of(std::string_view origin) {
  return std::string(origin.substr(0, origin.find(':')));
}

// Hands the body to GLib without copying it again: the GBytes owns the vector.
GBytesPtr take_bytes(std::vector<std::uint8_t>&& body) {
  using Body = std::vector<std::uint8_t>;
  auto owned = std::make_unique<Body>(std::move(body));
  const std::uint8_t* data = owned->data();
  const std::size_t size = owned->size();
  return GBytesPtr(g_bytes_new_with_free_func(data, size, free_user_data<Body>, to_user_data(std::move(owned))));
}

void answer(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& documents = *static_cast<const store::Table*>(user_data);
  if constexpr (kStartupMarks) {
    mark_startup(std::string("requested ") + webkit_uri_scheme_request_get_path(request));
  }
  store::Response response =
      store::answer_request(documents, kPrivateOrigin, webkit_uri_scheme_request_get_uri(request));

  const gsize size = response.body.size();
  const GBytesPtr bytes = take_bytes(std::move(response.body));
  const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  const GObjectPtr<WebKitURISchemeResponse> reply(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
  SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  if (!response.content_type.empty()) {
    // The MIME type drives how WebKit treats the body; the header is what the
    // page itself sees.
    const std::string type(response.content_type);
    webkit_uri_scheme_response_set_content_type(reply.get(), type.c_str());
    soup_message_headers_append(headers.get(), "Content-Type", type.c_str());
  }
  soup_message_headers_append(headers.get(), "Access-Control-Allow-Origin", std::string(response.allow_origin).c_str());
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers.release());  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace

void serve_documents(WebKitWebContext* context, const store::Table& documents) {
  const std::string scheme = scheme_of(kPrivateOrigin);
  // GLib's user data is untyped; answer() only reads the table.
  auto* table = const_cast<store::Table*>(&documents);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer, table, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace torkvane::platform::gtk
