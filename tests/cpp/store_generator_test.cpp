/*
 * Compares the table generated from the fixture folder with the folder itself. The files on disk
 * are the reference: their paths must match the table's entries one for one, and each decompressed
 * body must equal the file's bytes. Further tests cover compression, paths that must not match,
 * and the combined look-up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fixture_documents.hpp"
#include "store/document_table.hpp"

namespace torkvane::testing {
namespace {

namespace fs = std::filesystem;
using store::fixture_documents;

std::set<std::string> fixture_paths() {
  std::set<std::string> paths;
  for (const auto& item : fs::recursive_directory_iterator(TORKVANE_FIXTURE_STORE)) {
    // Directories have no entry of their own, and files below ".vite" are left out because the
    // table must not hold them.
    if (item.is_regular_file() && item.path().generic_string().find("/.vite/") == std::string::npos) {
      std::string path = item.path().lexically_relative(TORKVANE_FIXTURE_STORE).generic_string();
      // Table paths start with a slash, which a relative path lacks.
      path.insert(0, 1, '/');
      paths.insert(path);
    }
  }
  return paths;
}

TEST(StoreGenerator, EveryFileOfTheFolderRoundTrips) {
  const std::set<std::string> paths = fixture_paths();
  // Guards against an empty or wrong folder, for which the loop below would pass without checking
  // anything.
  ASSERT_GE(paths.size(), 9U);
  // With equal counts and each path found below, the table can hold no additional entry.
  EXPECT_EQ(fixture_documents().entries.size(), paths.size());
  for (const std::string& path : paths) {
    const store::Entry* entry = store::find_entry(fixture_documents(), path);
    ASSERT_NE(entry, nullptr) << path;
    EXPECT_EQ(entry->path, path);
    const auto body = store::decompress(*entry);
    ASSERT_TRUE(body.has_value()) << path;
    EXPECT_EQ(body.value(), fixture_bytes(path)) << path;
  }
}

TEST(StoreGenerator, BodiesAreStoredCompressed) {
  const store::Entry* entry = store::find_entry(fixture_documents(), "/assets/bytes.bin");
  ASSERT_NE(entry, nullptr);
  // Less than half the file's size shows that the body is not simply copied into the table.
  EXPECT_LT(entry->body.size(), fixture_bytes("/assets/bytes.bin").size() / 2);
}

TEST(StoreGenerator, KeysThatAreNotThereAreNotFound) {
  // Near misses of real keys: the look-up neither adds a slash, folds case, decodes escapes nor
  // maps "/" to the start document. Those last two are done when a request is answered.
  for (const char* path : {"", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/assets", "/assets/",
                           "/docs/uber name.txt", "/docs/%C3%BCber%20name.txt", "/missing.js",
                           // the build's metadata stays out of the table
                           "/.vite/third-party.json"}) {
    EXPECT_EQ(store::find_entry(fixture_documents(), path), nullptr) << '"' << path << '"';
    EXPECT_FALSE(store::look_up(fixture_documents(), path).has_value()) << '"' << path << '"';
  }
}

TEST(StoreGenerator, LookUpGivesTheDecompressedBody) {
  // The literal is split because "b" and "e" are hex digits and would otherwise be read as part of
  // the escape.
  const auto body = store::look_up(fixture_documents(),
                                   "/docs/\xc3\xbc"
                                   "ber name.txt");
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body.value(), fixture_bytes("/docs/\xc3\xbc"
                                        "ber name.txt"));
  // An empty file is found and has an empty body, unlike a missing one, which gives no value.
  const auto empty = store::look_up(fixture_documents(), "/docs/empty.txt");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty.value().empty());
}

}  // namespace
}  // namespace torkvane::testing
