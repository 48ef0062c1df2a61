#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/document_table.hpp"

namespace torkvane::store {

inline constexpr std::string_view kStartDocument = "/index.html";

// What the web view gets for one request on the private origin.
struct Response {
  int status = 200;
  std::string_view served_path;  // the table path whose body is sent, empty on failure
  std::string_view content_type;
  std::string_view allow_origin;  // value of Access-Control-Allow-Origin
  std::vector<std::uint8_t> body;
};

// Decodes %XX escapes. A "%" not followed by two hex digits makes the whole path
// invalid, and an invalid path names no document.
std::optional<std::string> percent_decode(std::string_view text);

// The content type of a served document, chosen by its path's extension.
std::string_view content_type_for(std::string_view path) noexcept;

// Answers a request for `url` from `table`. `origin` is the private origin
// ("scheme://host", no trailing "/"); a path that names no document gets the
// start document.
Response answer_request(const Table& table, std::string_view origin, std::string_view url);

}  // namespace torkvane::store
