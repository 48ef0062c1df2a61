// Checks the table generated from the real web build.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "store/document_request.hpp"
#include "store/document_table.hpp"

namespace torkvane::store {
namespace {

std::string text_of(std::string_view path) {
  const auto body = look_up(ui_documents(), path);
  EXPECT_TRUE(body.has_value()) << path;
  return body ? std::string(body->begin(), body->end()) : std::string();
}

TEST(UiDocuments, EveryEntryDecompresses) {
  ASSERT_FALSE(ui_documents().entries.empty());
  for (const Entry& entry : ui_documents().entries) {
    EXPECT_TRUE(entry.path.starts_with('/')) << entry.path;
    EXPECT_EQ(find_entry(ui_documents(), entry.path), &entry) << entry.path;
    const auto body = decompress(entry);
    ASSERT_TRUE(body.has_value()) << entry.path;
    EXPECT_FALSE(body.value().empty()) << entry.path;
  }
}

TEST(UiDocuments, HoldsTheStartDocumentAndBothImages) {
  for (const char* path : {"/index.html", "/favicon.svg", "/icons.svg"}) {
    EXPECT_NE(find_entry(ui_documents(), path), nullptr) << path;
  }
  EXPECT_EQ(content_type_for("/favicon.svg"), "image/svg+xml");
  EXPECT_NE(text_of("/favicon.svg").find("<svg"), std::string::npos);
  EXPECT_NE(text_of("/icons.svg").find("<symbol"), std::string::npos);
}

// The start document of the build, and every document it names is in the table.
TEST(UiDocuments, StartDocumentIsTheShortHtml5Document) {
  const std::string html = text_of("/index.html");
  EXPECT_TRUE(html.starts_with("<!doctype html>")) << html.substr(0, 40);
  for (const char* part : {R"(<html lang="en">)", R"(<meta charset="UTF-8" />)",
                           R"(<link rel="icon" type="image/svg+xml" href="/favicon.svg" />)",
                           R"(<meta name="viewport" content="width=device-width, initial-scale=1.0" />)",
                           "<title>ui</title>", R"(<div id="root"></div>)"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  const std::regex script(
      R"re(<script type="module" crossorigin src="(/assets/index-[A-Za-z0-9_-]{8}\.js)"></script>)re");
  const std::regex style(R"re(<link rel="stylesheet" crossorigin href="(/assets/index-[A-Za-z0-9_-]{8}\.css)">)re");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(html, match, script)) << html;
  EXPECT_NE(find_entry(ui_documents(), match[1].str()), nullptr) << match[1];
  ASSERT_TRUE(std::regex_search(html, match, style)) << html;
  EXPECT_NE(find_entry(ui_documents(), match[1].str()), nullptr) << match[1];
  EXPECT_EQ(html.find("Content-Security-Policy"), std::string::npos);
}

TEST(UiDocuments, ServedWithTheTypesTheWebViewNeeds) {
  for (const Entry& entry : ui_documents().entries) {
    const Response response =
        answer_request(ui_documents(), "torkvane://localhost", "torkvane://localhost" + std::string(entry.path));
    EXPECT_EQ(response.served_path, entry.path);
    if (entry.path.ends_with(".js")) {
      EXPECT_EQ(response.content_type, "text/javascript") << entry.path;
    } else if (entry.path.ends_with(".css")) {
      EXPECT_EQ(response.content_type, "text/css") << entry.path;
    }
  }
}

}  // namespace
}  // namespace torkvane::store
