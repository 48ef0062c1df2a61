#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/document_table.hpp"

namespace torkvane::store {

// The table that store_generator writes for tests/cpp/fixtures/store.
const Table& fixture_documents() noexcept;

}  // namespace torkvane::store

namespace torkvane::testing {

// The bytes of a file of the fixture folder, by its table path ("/index.html").
std::vector<std::uint8_t> fixture_bytes(const std::string& path);

}  // namespace torkvane::testing
