#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fixture_documents.hpp"
#include "platform/shell.hpp"
#include "store/document_request.hpp"

namespace torkvane::store {
namespace {

using platform::kPrivateOrigin;

// An address on the private origin.
std::string at(std::string_view rest) {
  return std::string(kPrivateOrigin) + std::string(rest);
}

struct Case {
  std::string url;
  std::string served;
  std::string content_type;
};

// GoogleTest finds the printer by this name.
void PrintTo(const Case& c, std::ostream* out) {  // NOLINT(readability-identifier-naming)
  *out << '"' << c.url << '"';
}

class AnswerRequest : public ::testing::TestWithParam<Case> {};

TEST_P(AnswerRequest, ServesTheNamedDocumentOrTheStartDocument) {
  const Case& c = GetParam();
  const Response response = answer_request(fixture_documents(), kPrivateOrigin, c.url);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.served_path, c.served);
  EXPECT_EQ(response.content_type, c.content_type);
  EXPECT_EQ(response.allow_origin, kPrivateOrigin);
  EXPECT_EQ(response.body, testing::fixture_bytes(c.served));
}

const std::string kJs = "/assets/index-Ef56Gh78.js";
const std::string kHtml = "text/html";

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerRequest,
    ::testing::Values(
        // The bare origin and "/" name the start document.
        Case{at(""), "/index.html", kHtml}, Case{at("/"), "/index.html", kHtml},
        Case{at("/index.html"), "/index.html", kHtml},
        // Query and fragment play no part, whichever comes first.
        Case{at("/index.html?run=1&x=%zz#chart"), "/index.html", kHtml},
        Case{at("/index.html#chart?run=1"), "/index.html", kHtml}, Case{at("/?run=1"), "/index.html", kHtml},
        Case{at("#top"), "/index.html", kHtml}, Case{at("/assets/index-Ef56Gh78.js?v=2"), kJs, "text/javascript"},
        // Every content type.
        Case{at("/assets/index-Ef56Gh78.js"), kJs, "text/javascript"},
        Case{at("/assets/jspdf.es.min-Zz99Yy88.js"), "/assets/jspdf.es.min-Zz99Yy88.js", "text/javascript"},
        Case{at("/assets/index-Ab12Cd34.css"), "/assets/index-Ab12Cd34.css", "text/css"},
        Case{at("/favicon.svg"), "/favicon.svg", "image/svg+xml"},
        Case{at("/icons.svg"), "/icons.svg", "image/svg+xml"},
        Case{at("/assets/bytes.bin"), "/assets/bytes.bin", "application/octet-stream"},
        // Percent-encoded paths are decoded before the look-up.
        Case{at("/assets%2Findex-Ef56Gh78.js"), kJs, "text/javascript"},
        Case{at("/assets%2findex-Ef56Gh78.js"), kJs, "text/javascript"},
        Case{at("/%61ssets/index-Ef56Gh78.js"), kJs, "text/javascript"},
        Case{at("/docs/%C3%BCber%20name.txt"),
             "/docs/\xc3\xbc"
             "ber name.txt",
             "application/octet-stream"},
        Case{at("/%2F"), "/index.html", kHtml},
        // Paths match exactly, letter case included; anything else gets the start document.
        Case{at("/settings"), "/index.html", kHtml}, Case{at("/ASSETS/index-Ef56Gh78.js"), "/index.html", kHtml},
        Case{at("/assets/INDEX-Ef56Gh78.js"), "/index.html", kHtml}, Case{at("/Favicon.svg"), "/index.html", kHtml},
        Case{at("//index.html"), "/index.html", kHtml}, Case{at("/assets/"), "/index.html", kHtml},
        Case{at("/assets/../favicon.svg"), "/index.html", kHtml},
        Case{at("/assets/index-Ef56Gh78.js%00"), "/index.html", kHtml},
        // A malformed escape makes the path name no document: the start document.
        Case{at("/assets/index-Ef56Gh78.js%"), "/index.html", kHtml},
        Case{at("/assets/index-Ef56Gh78.js%4"), "/index.html", kHtml},
        Case{at("/%zzassets/index-Ef56Gh78.js"), "/index.html", kHtml},
        Case{at("/favicon.svg%G0"), "/index.html", kHtml},
        // Not on the private origin.
        Case{"", "/index.html", kHtml}, Case{"http://localhost/favicon.svg", "/index.html", kHtml},
        Case{at(".evil/favicon.svg"), "/index.html", kHtml},
        Case{"torkvane://LOCALHOST/favicon.svg", "/index.html", kHtml}));

TEST(PercentDecode, DecodesEscapesAndRejectsMalformedOnes) {
  EXPECT_EQ(percent_decode("/a%20b%2Fc%2fd"), "/a b/c/d");
  EXPECT_EQ(percent_decode("100%25"), "100%");
  EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
  EXPECT_EQ(percent_decode("plain+text"), "plain+text");
  for (const char* malformed : {"%", "%4", "a%", "%zz", "%4g", "%g4", "%%41"}) {
    EXPECT_FALSE(percent_decode(malformed).has_value()) << malformed;
  }
}

TEST(AnswerRequestFailures, DamagedStreamIsAServerError) {
  constexpr std::array<std::uint8_t, 4> kGarbage{0xff, 0xff, 0xff, 0xff};
  const std::array<Entry, 1> entries{Entry{.path = "/index.html", .body = kGarbage}};
  constexpr std::array<std::uint16_t, 8> kSlots{1, 1, 1, 1, 1, 1, 1, 1};
  const Table table{.entries = entries, .slots = kSlots};
  const Response response = answer_request(table, kPrivateOrigin, at("/"));
  EXPECT_EQ(response.status, 500);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(response.allow_origin, kPrivateOrigin);
}

TEST(AnswerRequestFailures, TableWithoutStartDocumentIsNotFound) {
  const Table empty{};
  const Response response = answer_request(empty, kPrivateOrigin, at("/favicon.svg"));
  EXPECT_EQ(response.status, 404);
  EXPECT_TRUE(response.body.empty());
}

}  // namespace
}  // namespace torkvane::store
