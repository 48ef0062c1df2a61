#pragma once

#include <cstdint>
#include <span>

namespace torkvane {

inline constexpr int kDefaultIconSize = 32;

// The 32-pixel program icon as 8-bit RGBA, rows top to bottom; generated at
// build time from icons/32x32.png.
std::span<const std::uint8_t> default_icon_rgba() noexcept;

}  // namespace torkvane
