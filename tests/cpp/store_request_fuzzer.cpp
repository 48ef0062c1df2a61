// libFuzzer target: any URL, on the origin or not, gets a well-formed answer
// from the fixture table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fixture_documents.hpp"
#include "platform/shell.hpp"
#include "store/document_request.hpp"

namespace {

const std::string_view kOrigin = torkvane::platform::kPrivateOrigin;

void check(const std::string& url) {
  using namespace torkvane::store;
  const Response response = answer_request(fixture_documents(), kOrigin, url);
  const Entry* served = find_entry(fixture_documents(), response.served_path);
  if (response.status != 200 || served == nullptr || response.allow_origin != kOrigin ||
      response.content_type != content_type_for(response.served_path)) {
    std::abort();
  }
  const auto body = decompress(*served);
  if (!body || *body != response.body) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  check(input);
  check(std::string(kOrigin) + input);
  check(std::string(kOrigin) + "/" + input);
  return 0;
}
