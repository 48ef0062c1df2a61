#include "platform/navigation.hpp"

namespace torkvane::platform {

bool navigation_allowed(std::string_view uri, std::string_view origin) {
  if (uri.starts_with("blob:")) {
    return true;
  }
  if (!uri.starts_with(origin)) {
    return false;
  }
  // "torkvane://localhost.example/" shares the prefix but is another host.
  const std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace torkvane::platform
