/*
 * Checks how a suggested download name becomes a file name: cleaning it, cutting it to the byte
 * limit, adding a number, and trying numbers until one is free. The claim step is a callback, so
 * these tests play the download folder with sets and counters and touch no disk. Lengths are
 * counted in bytes, which is why the long names use characters of one, two and three bytes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/download_name.hpp"

namespace torkvane::platform {
namespace {

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

TEST(DownloadName, TakesTheFirstFreeName) {
  struct Case {
    std::string name;
    std::set<std::string> existing;
    std::string expected;
  };
  // The number goes before the last ending only, and a leading dot starts no ending. Gaps are
  // filled: with "a.pdf" and "a (2).pdf" present, "a (1).pdf" is taken.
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
    // Plays the folder: a name is free unless the set holds exactly these bytes, so "A.pdf" does
    // not block "a.pdf".
    const std::string claimed = claim_free_name(
        c.name, 100, [&](const std::string& n) { return c.existing.contains(n) ? Claim::kTaken : Claim::kClaimed; });
    EXPECT_EQ(claimed, c.expected) << c.name;
  }
}

TEST(DownloadName, StopsOnAFailureAndAfterTheLastTry) {
  std::vector<std::string> tried;
  EXPECT_EQ(claim_free_name("a.pdf", 100,
                            [&](const std::string& n) {
                              tried.push_back(n);
                              // The second call fails, which must end the search with an empty
                              // name and no third try.
                              return tried.size() == 2 ? Claim::kFailed : Claim::kTaken;
                            }),
            "");
  EXPECT_EQ(tried, (std::vector<std::string>{"a.pdf", "a (1).pdf"}));

  unsigned tries = 0;
  // The comma expression counts each call and then reports the name as taken. The limit of 50
  // includes the first try with the plain name.
  EXPECT_EQ(claim_free_name("a.pdf", 50, [&](const std::string&) { return ++tries, Claim::kTaken; }), "");
  EXPECT_EQ(tries, 50U);
}

TEST(DownloadName, MakesANameTheFolderCanHold) {
  // Only the part after the last slash or backslash counts, and "download" stands in when that is
  // empty, "." or "..". Each control or broken byte becomes one underscore, so a three-byte
  // surrogate gives three. The long results fill 255 bytes: 123 two-byte characters plus the 9
  // bytes of "_Dyno.pdf" make 246 + 9. The NUL case passes its length, since the literal would
  // otherwise end at the NUL.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"dir\\file.pdf", "file.pdf"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"a/", "download"},
      {"a/..", "download"},
      {std::string("bad\nname\x7f.pdf"), "bad_name_.pdf"},
      {std::string("nul\0byte.pdf", 12), "nul_byte.pdf"},
      {"Mein Fahrzeug_Dyno.pdf", "Mein Fahrzeug_Dyno.pdf"},
      {"Käfer 1303_Dyno.pdf", "Käfer 1303_Dyno.pdf"},
      // Broken UTF-8: a lone continuation byte, a cut sequence, an overlong form, a surrogate.
      {"a\x80z.pdf", "a_z.pdf"},
      {"a\xC3.pdf", "a_.pdf"},
      {"a\xC0\xAFz.pdf", "a__z.pdf"},
      {"a\xED\xA0\x80z.pdf", "a___z.pdf"},
      // Too long: the middle of the stem goes, the ending stays.
      {repeat("A", 300) + "_Dyno.pdf", repeat("A", 246) + "_Dyno.pdf"},
      {repeat("ä", 150) + "_Dyno.pdf", repeat("ä", 123) + "_Dyno.pdf"},
      {repeat("€", 100) + "_Dyno.pdf", repeat("€", 82) + "_Dyno.pdf"},
      {repeat("x", 300), repeat("x", 255)},
      {"a." + repeat("e", 300), "a." + repeat("e", 253)},
  };
  for (const auto& [suggested, expected] : cases) {
    const std::string name = safe_file_name(suggested);
    EXPECT_EQ(name, expected) << suggested;
    EXPECT_LE(name.size(), kMaxFileNameBytes);
  }
}

TEST(DownloadName, KeepsTheNumberAndEndingOfALongName) {
  const std::string name = safe_file_name(repeat("ä", 200) + "_Dyno.pdf");
  // The number takes its room from the stem, in whole characters. " (1)" needs 4 bytes, so two of
  // the 123 two-byte characters go and the name stays at 255. " (12)" needs 5, so three go and the
  // name ends at 254 bytes, because half a character cannot stay.
  const std::vector<std::pair<unsigned, std::string>> cases{
      {0, repeat("ä", 123) + "_Dyno.pdf"},
      {1, repeat("ä", 121) + "_Dyno (1).pdf"},
      {12, repeat("ä", 120) + "_Dyno (12).pdf"},
      {4000000000U, repeat("ä", 116) + "_Dyno (4000000000).pdf"},
  };
  for (const auto& [number, expected] : cases) {
    const std::string numbered = numbered_file_name(name, number);
    EXPECT_EQ(numbered, expected) << number;
    EXPECT_LE(numbered.size(), kMaxFileNameBytes);
  }
}

}  // namespace
}  // namespace torkvane::platform
