#include "platform/download_name.hpp"

namespace torkvane::platform {

std::string safe_file_name(std::string_view suggested) {
  const std::size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  std::string name;
  name.reserve(suggested.size());
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    name += (byte < 0x20 || byte == 0x7f) ? '_' : c;
  }
  if (name.empty() || name == "." || name == "..") {
    return "download";
  }
  return name;
}

std::string free_file_name(std::string_view name, const std::function<bool(const std::string&)>& taken) {
  std::string candidate(name);
  if (!taken(candidate)) {
    return candidate;
  }
  // "report.pdf" -> "report" + ".pdf"; a leading dot starts no extension.
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot != 0;
  const std::string_view stem = has_extension ? name.substr(0, dot) : name;
  const std::string_view extension = has_extension ? name.substr(dot) : std::string_view();
  for (unsigned number = 1;; ++number) {
    candidate = std::string(stem) + " (" + std::to_string(number) + ")" + std::string(extension);
    if (!taken(candidate)) {
      return candidate;
    }
  }
}

}  // namespace torkvane::platform
