#include "platform/gtk/download_name.hpp"

namespace torkvane::platform {
namespace {

// An extension and last word longer than this are no ending worth keeping.
constexpr std::size_t kMaxEndingBytes = 32;

// Length of the valid UTF-8 sequence at the start of `s`, or 0 if none.
std::size_t utf8_sequence(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned min = 0;
  unsigned code = 0;
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1FU, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0FU, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07U, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0U) != 0x80U) {
      return 0;
    }
    code = (code << 6U) | (byte(i) & 0x3FU);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return (code < min || code > 0x10FFFF || surrogate) ? 0 : length;
}

// The longest prefix of valid UTF-8 `s` that fits in `bytes`.
std::string_view cut_utf8(std::string_view s, std::size_t bytes) {
  if (s.size() <= bytes) {
    return s;
  }
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0U) == 0x80U) {
    --end;
  }
  return s.substr(0, end);
}

struct Parts {
  std::string_view head;    // may be cut
  std::string_view ending;  // the last "_word" of the stem, kept whole
  std::string_view extension;
};

Parts split(std::string_view name) {
  Parts parts{name, {}, {}};
  // "report.pdf" -> "report" + ".pdf"; a leading dot starts no extension.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot != 0 && name.size() - dot <= kMaxEndingBytes) {
    parts.head = name.substr(0, dot);
    parts.extension = name.substr(dot);
  }
  const std::size_t underscore = parts.head.rfind('_');
  if (underscore != std::string_view::npos &&
      parts.head.size() - underscore + parts.extension.size() <= kMaxEndingBytes) {
    parts.ending = parts.head.substr(underscore);
    parts.head = parts.head.substr(0, underscore);
  }
  return parts;
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  const std::size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  std::string name;
  name.reserve(suggested.size());
  while (!suggested.empty()) {
    const std::size_t length = utf8_sequence(suggested);
    const auto byte = static_cast<unsigned char>(suggested[0]);
    if (length == 0 || byte < 0x20 || byte == 0x7f) {
      name += '_';
      suggested.remove_prefix(1);
    } else {
      name += suggested.substr(0, length);
      suggested.remove_prefix(length);
    }
  }
  if (name.empty() || name == "." || name == "..") {
    return "download";
  }
  return numbered_file_name(name, 0);
}

std::string numbered_file_name(std::string_view name, unsigned number) {
  const Parts parts = split(name);
  const std::string counter = number == 0 ? std::string() : " (" + std::to_string(number) + ")";
  const std::size_t fixed = parts.ending.size() + counter.size() + parts.extension.size();
  // split() keeps the ending short, so there is always room for a head.
  const std::size_t room = kMaxFileNameBytes > fixed ? kMaxFileNameBytes - fixed : 0;
  std::string result(cut_utf8(parts.head, room));
  result += parts.ending;
  result += counter;
  result += parts.extension;
  return result;
}

std::string claim_free_name(std::string_view name, unsigned max_tries,
                            const std::function<Claim(const std::string&)>& claim) {
  for (unsigned number = 0; number < max_tries; ++number) {
    std::string candidate = numbered_file_name(name, number);
    switch (claim(candidate)) {
      case Claim::kClaimed:
        return candidate;
      case Claim::kFailed:
        return {};
      case Claim::kTaken:
        break;
    }
  }
  return {};
}

}  // namespace torkvane::platform
