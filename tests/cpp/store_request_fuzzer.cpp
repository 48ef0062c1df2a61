// libFuzzer target: any URL, on the origin or not, gets a well-formed answer
// from the fixture table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fixture_documents.hpp"
#include "platform/shell.hpp"
#include "store/document_request.hpp"

namespace torkvane::store {
namespace {

using platform::kPrivateOrigin;

void check(const std::string& url) {
  const Response response = answer_request(fixture_documents(), kPrivateOrigin, url);
  const Entry* served = find_entry(fixture_documents(), response.served_path);
  if (response.status != 200 || served == nullptr || response.allow_origin != kPrivateOrigin ||
      response.content_type != content_type_for(response.served_path)) {
    std::abort();
  }
  const auto body = decompress(*served);
  if (!body || *body != response.body) {
    std::abort();
  }
}

}  // namespace
}  // namespace torkvane::store

// libFuzzer calls the entry point by this name.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using torkvane::platform::kPrivateOrigin;
  using torkvane::store::check;
  const std::string input(reinterpret_cast<const char*>(data), size);
  check(input);
  check(std::string(kPrivateOrigin) + input);
  check(std::string(kPrivateOrigin) + "/" + input);
  return 0;
}
