#pragma once

#include <cstdint>
#include <string_view>

namespace torkvane::store {

// FNV-1a over the path's bytes. The generator places entries with this hash at
// build time and the look-up recomputes it, so both must share this one
// definition.
constexpr std::uint64_t path_hash(std::string_view path) noexcept {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : path) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace torkvane::store
