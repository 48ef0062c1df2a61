/*
 * Reads a fixture file from disk as raw bytes, for tests to compare with table bodies.
 */
#include "fixture_documents.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace torkvane::testing {

std::vector<std::uint8_t> fixture_bytes(const std::string& path) {
  // The leading slash must go, because appending an absolute path would replace the fixture
  // folder.
  std::ifstream in(std::filesystem::path(TORKVANE_FIXTURE_STORE) / path.substr(1), std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace torkvane::testing
