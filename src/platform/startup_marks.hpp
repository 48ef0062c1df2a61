#pragma once

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#ifndef TORKVANE_STARTUP_MARKS
#define TORKVANE_STARTUP_MARKS 0
#endif

namespace torkvane::platform {

// Test builds made with TORKVANE_STARTUP_MARKS print where the start-up's time
// goes, one line a step on standard error, for bench/startup:
//   torkvane-mark <microseconds on the monotonic clock> <step>
// The build that users run has none of it.
inline constexpr bool kStartupMarks = TORKVANE_STARTUP_MARKS != 0;

// Marks `step` as reached at `at` (microseconds on the monotonic clock).
inline void mark_startup_at(std::string_view step, std::int64_t at) {
  if constexpr (kStartupMarks) {
    std::cerr << ("torkvane-mark " + std::to_string(at) + " " + std::string(step) + "\n");
  }
}

// Marks `step` as reached now.
inline void mark_startup(std::string_view step) {
  if constexpr (kStartupMarks) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    mark_startup_at(step, std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  }
}

}  // namespace torkvane::platform
