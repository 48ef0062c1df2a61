#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace torkvane::platform {

// A file name that is safe to create inside the download folder: only the last
// path component of `suggested`, control characters replaced, never empty, "."
// or "..".
std::string safe_file_name(std::string_view suggested);

// The first of "name.ext", "name (1).ext", "name (2).ext", ... for which `taken`
// is false.
std::string free_file_name(std::string_view name, const std::function<bool(const std::string&)>& taken);

}  // namespace torkvane::platform
