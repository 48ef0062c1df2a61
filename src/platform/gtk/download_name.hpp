#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace torkvane::platform {

// The longest file name (in bytes) that common Linux file systems take.
constexpr std::size_t kMaxFileNameBytes = 255;

// A file name that is safe to create inside the download folder: only the last
// path component of `suggested`, control characters and broken UTF-8 replaced,
// never empty, "." or "..", and at most kMaxFileNameBytes long.
std::string safe_file_name(std::string_view suggested);

// The `number`th candidate for `name` (a result of safe_file_name): "name.ext"
// for 0, then "name (1).ext", "name (2).ext", ... Too long a name loses bytes
// from the middle of its stem, at a character boundary; its ending (the
// extension and a short last "_word" before it, as in "_Dyno.pdf") and the
// number stay whole.
std::string numbered_file_name(std::string_view name, unsigned number);

enum class Claim : std::uint8_t { kClaimed, kTaken, kFailed };

// Tries the candidates of `name` in order until `claim` takes one (the name
// is returned) or fails (empty result), or after `max_tries` taken names
// (empty result).
std::string claim_free_name(std::string_view name, unsigned max_tries,
                            const std::function<Claim(const std::string&)>& claim);

}  // namespace torkvane::platform
