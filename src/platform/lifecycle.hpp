#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "result.hpp"

namespace torkvane::platform {

// The shell's start and end rules, apart from any toolkit: a backend reports
// what happens to its windows and carries out the decision it gets back.
//
// - Until a window's start document has loaded once, a failed load or a lost
//   web process is a failed start: every window closes and `run()` fails.
// - After that, a lost web process is recovered by loading the start document
//   again, and the user is told once it shows. When it is lost
//   `kGiveUpAfter` times within `kGiveUpWindow`, the shell stops reloading,
//   tells the user and leaves the window to be closed.
// - The program ends with its last window; closing is never a failure.
class Lifecycle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using WindowId = std::size_t;

  static constexpr std::size_t kGiveUpAfter = 3;
  static constexpr std::chrono::seconds kGiveUpWindow{60};

  enum class Decision : std::uint8_t {
    none,
    close_all,       // a failed start: close every window; `failure()` says why
    quit,            // the last window has closed: leave the event loop
    reload,          // load the window's start document again
    tell_recovered,  // the reloaded document shows: tell the user the runs are gone
    tell_gave_up,    // no more reloads: tell the user to close the window
  };

  // What the user is told, in the program's language, with the product name as title.
  static constexpr const char* kRecoveredMessage =
      "Die Anzeige wurde unerwartet beendet und neu gestartet. Die Runs müssen neu geladen werden.";
  static constexpr const char* kGaveUpMessage =
      "Die Anzeige wurde wiederholt unerwartet beendet und wird nicht mehr neu gestartet. "
      "Bitte das Fenster schließen und Torkvane neu starten.";

  explicit Lifecycle(Clock clock = std::chrono::steady_clock::now);

  WindowId window_opened();
  Decision document_loaded(WindowId window);
  // `replaced`: a newer navigation cancelled the load, which is no failure.
  Decision load_failed(WindowId window, bool replaced, const std::string& message);
  Decision web_process_ended(WindowId window, const std::string& message);
  // The web view could not be made ready for its start document (its content
  // filter, say): before the first load that is a failed start.
  Decision view_failed(WindowId window, const std::string& message);
  Decision window_closed(WindowId window);

  // Whether the next load of the window's start document is the shell's own
  // (the first one, or a recovery), rather than the page's.
  [[nodiscard]] bool shell_load_pending(WindowId window) const;
  [[nodiscard]] std::size_t open_windows() const { return open_; }
  [[nodiscard]] const std::optional<Error>& failure() const { return failure_; }

 private:
  enum class Phase : std::uint8_t { starting, running, recovering, given_up, closed };
  struct Window {
    Phase phase = Phase::starting;
    std::deque<std::chrono::steady_clock::time_point> losses;  // within the last kGiveUpWindow
  };

  Decision fail_start(std::string message);
  Window* find(WindowId window);

  Clock clock_;
  std::vector<Window> windows_;
  std::size_t open_ = 0;
  std::optional<Error> failure_;
};

}  // namespace torkvane::platform
