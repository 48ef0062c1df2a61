#include "platform/lifecycle.hpp"

#include <utility>

namespace torkvane::platform {

Lifecycle::Lifecycle(Clock clock) : clock_(std::move(clock)) {}

Lifecycle::WindowId Lifecycle::window_opened() {
  windows_.emplace_back();
  ++open_;
  return windows_.size() - 1;
}

Lifecycle::Window* Lifecycle::find(WindowId window) {
  // Events of a closed window (its view going down with it) decide nothing.
  if (window >= windows_.size() || windows_[window].phase == Phase::closed) {
    return nullptr;
  }
  return &windows_[window];
}

Lifecycle::Decision Lifecycle::fail_start(std::string message) {
  if (failure_) {
    return Decision::none;
  }
  failure_ = Error{std::move(message)};
  return Decision::close_all;
}

Lifecycle::Decision Lifecycle::document_loaded(WindowId window) {
  Window* w = find(window);
  if (w == nullptr) {
    return Decision::none;
  }
  const bool recovered = w->phase == Phase::recovering;
  if (w->phase == Phase::starting || recovered) {
    w->phase = Phase::running;
  }
  return recovered ? Decision::tell_recovered : Decision::none;
}

Lifecycle::Decision Lifecycle::load_failed(WindowId window, bool replaced, const std::string& message) {
  Window* w = find(window);
  if (w == nullptr || replaced) {
    return Decision::none;
  }
  switch (w->phase) {
    case Phase::starting:
      return fail_start("the start document did not load: " + message);
    case Phase::recovering:
      // The document cannot be brought back: the window stays, to be closed.
      w->phase = Phase::given_up;
      return Decision::tell_gave_up;
    default:
      return Decision::none;
  }
}

Lifecycle::Decision Lifecycle::view_failed(WindowId window, const std::string& message) {
  const Window* w = find(window);
  if (w == nullptr || w->phase != Phase::starting) {
    return Decision::none;
  }
  return fail_start(message);
}

Lifecycle::Decision Lifecycle::web_process_ended(WindowId window, const std::string& message) {
  Window* w = find(window);
  if (w == nullptr) {
    return Decision::none;
  }
  switch (w->phase) {
    case Phase::starting:
      return fail_start(message);
    case Phase::running:
    case Phase::recovering: {
      const auto now = clock_();
      while (!w->losses.empty() && now - w->losses.front() >= kGiveUpWindow) {
        w->losses.pop_front();
      }
      w->losses.push_back(now);
      if (w->losses.size() >= kGiveUpAfter) {
        w->phase = Phase::given_up;
        return Decision::tell_gave_up;
      }
      w->phase = Phase::recovering;
      return Decision::reload;
    }
    default:
      return Decision::none;
  }
}

Lifecycle::Decision Lifecycle::window_closed(WindowId window) {
  Window* w = find(window);
  if (w == nullptr) {
    return Decision::none;
  }
  w->phase = Phase::closed;
  --open_;
  return open_ == 0 ? Decision::quit : Decision::none;
}

bool Lifecycle::shell_load_pending(WindowId window) const {
  if (window >= windows_.size()) {
    return false;
  }
  const Phase phase = windows_[window].phase;
  return phase == Phase::starting || phase == Phase::recovering;
}

}  // namespace torkvane::platform
