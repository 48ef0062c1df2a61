#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace torkvane::store {

// One compiled-in document: its path inside the web build folder ("/index.html",
// "/assets/...") and its bytes as one brotli stream.
struct Entry {
  std::string_view path;
  std::span<const std::uint8_t> body;
};

// An immutable open-addressing hash table written by the store generator.
// `slots` has a power-of-two size; each slot holds an index into `entries` plus
// one, or 0 when it is empty.
struct Table {
  std::span<const Entry> entries;
  std::span<const std::uint16_t> slots;
};

// The exact-match entry for `path`, letter case included. Allocates nothing.
const Entry* find_entry(const Table& table, std::string_view path) noexcept;

// The entry's decompressed bytes in a buffer of their own, or nothing when the
// stream is damaged.
std::optional<std::vector<std::uint8_t>> decompress(const Entry& entry);

// The decompressed body of the document at exactly `path`, or nothing.
std::optional<std::vector<std::uint8_t>> look_up(const Table& table, std::string_view path);

// The documents of the web build, generated at build time.
const Table& ui_documents() noexcept;

}  // namespace torkvane::store
