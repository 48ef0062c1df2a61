/*
 * Answers a web view's URL with a document from the compiled-in table. The URL is first reduced to
 * a decoded table path, then looked up, and the entry found is decompressed into the response. A
 * URL off the origin, a malformed escape and an unknown path all fall back to the start document
 * with status 200. That leaves 404 for a table without a start document and 500 for a body that
 * does not decompress.
 */
#include "store/document_request.hpp"

namespace torkvane::store {
namespace {

int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The path named by `url`: query and fragment cut off, origin removed,
// escapes decoded, the bare origin meaning the start document. Nothing when
// the URL is not on `origin` or its escapes are malformed.
std::optional<std::string> request_path(std::string_view origin, std::string_view url) {
  // Cut before decoding, so an escaped "%3F" or "%23" stays part of the path instead of starting a
  // query or fragment.
  url = url.substr(0, url.find_first_of("?#"));
  if (!url.starts_with(origin)) {
    return std::nullopt;
  }
  url.remove_prefix(origin.size());
  std::optional<std::string> path = percent_decode(url);
  if (path && (path->empty() || *path == "/")) {
    *path = kStartDocument;
  }
  return path;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: for "%4" i + 2 equals the size 2, so text[2] is not
    // read.
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // "%2F" gives 2 and 15, so (2 << 4) | 15 is 47, the byte for "/".
    out += static_cast<char>((high << 4) | low);
    i += 2;
  }
  return out;
}

std::string_view content_type_for(std::string_view path) noexcept {
  if (path.ends_with(".html")) {
    return "text/html";
  }
  if (path.ends_with(".css")) {
    return "text/css";
  }
  if (path.ends_with(".js")) {
    return "text/javascript";
  }
  if (path.ends_with(".svg")) {
    return "image/svg+xml";
  }
  return "application/octet-stream";
}

Response answer_request(const Table& table, std::string_view origin, std::string_view url) {
  Response response;
  // A view of the caller's string, which must outlive the response.
  response.allow_origin = origin;

  const std::optional<std::string> path = request_path(origin, url);
  const Entry* entry = path ? find_entry(table, *path) : nullptr;
  if (entry == nullptr) {
    entry = find_entry(table, kStartDocument);
  }
  if (entry == nullptr) {
    response.status = 404;
    return response;
  }
  std::optional<std::vector<std::uint8_t>> body = decompress(*entry);
  if (!body) {
    response.status = 500;
    return response;
  }
  // Path and type come from the entry found, not from the URL, so after a fallback they describe
  // the start document that is really sent.
  response.served_path = entry->path;
  response.content_type = content_type_for(entry->path);
  response.body = std::move(*body);
  return response;
}

}  // namespace torkvane::store
