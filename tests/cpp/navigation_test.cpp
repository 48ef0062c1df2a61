#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/navigation.hpp"

namespace torkvane::platform {
namespace {

TEST(Navigation, StaysOnThePrivateOriginAndItsDownloads) {
  constexpr std::string_view origin = "torkvane://localhost";
  const std::vector<std::pair<std::string, bool>> cases{
      {"torkvane://localhost", true},
      {"torkvane://localhost/", true},
      {"torkvane://localhost/index.html", true},
      {"torkvane://localhost?x=1", true},
      {"torkvane://localhost#top", true},
      {"blob:torkvane://localhost/5c6e1d0a-2f7b-4c1e-9d8a-0b1c2d3e4f50", true},
      // A file dropped on the window, links, and look-alike hosts.
      {"file:///home/user/run.csv", false},
      {"https://example.com/", false},
      {"torkvane://localhost.example.com/", false},
      {"torkvane://localhostx/index.html", false},
      {"torkvane://other/index.html", false},
      {"about:blank", false},
      {"data:text/html,<p>x</p>", false},
      {"", false},
  };
  for (const auto& [uri, allowed] : cases) {
    EXPECT_EQ(navigation_allowed(uri, origin), allowed) << uri;
  }
}

}  // namespace
}  // namespace torkvane::platform
