#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/download_name.hpp"

namespace torkvane::platform {
namespace {

TEST(DownloadName, NeverReplacesAnExistingFile) {
  struct Case {
    std::string name;
    std::set<std::string> existing;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"Mein_Fahrzeug_Dyno.pdf", {}, "Mein_Fahrzeug_Dyno.pdf"},
      {"Mein_Fahrzeug_Dyno.pdf", {"Mein_Fahrzeug_Dyno.pdf"}, "Mein_Fahrzeug_Dyno (1).pdf"},
      {"a.pdf", {"a.pdf", "a (1).pdf", "a (2).pdf"}, "a (3).pdf"},
      {"a.pdf", {"a.pdf", "a (2).pdf"}, "a (1).pdf"},
      {"run", {"run"}, "run (1)"},
      {".hidden", {".hidden"}, ".hidden (1)"},
      {"my.run.csv", {"my.run.csv"}, "my.run (1).csv"},
      {"a.pdf", {"A.pdf"}, "a.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(free_file_name(c.name, [&](const std::string& n) { return c.existing.contains(n); }), c.expected)
        << c.name;
  }
}

TEST(DownloadName, KeepsOnlyTheLastPathComponent) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"dir\\file.pdf", "file.pdf"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"a/", "download"},
      {std::string("bad\nname\x7f.pdf"), "bad_name_.pdf"},
      {"Mein Fahrzeug_Dyno.pdf", "Mein Fahrzeug_Dyno.pdf"},
  };
  for (const auto& [suggested, expected] : cases) {
    EXPECT_EQ(safe_file_name(suggested), expected) << suggested;
  }
}

}  // namespace
}  // namespace torkvane::platform
