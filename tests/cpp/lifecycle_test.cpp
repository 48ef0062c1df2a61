/*
 * Drives the window lifecycle through scripted events and checks the decision it returns for each
 * one. A table of cases lists the steps with their window, expected decision and time; one test
 * replays each case on a fresh object and then checks the reported failure. The object gets its
 * time from a callback, so the limit on lost web processes is tested without waiting. A second
 * test follows when a load counts as the shell's own. Order matters throughout: the same event
 * means a failed start before the first load and a recovery after it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/lifecycle.hpp"

namespace torkvane::platform {
namespace {

using Decision = Lifecycle::Decision;
using std::chrono::seconds;

// What can happen to a window; the replay loop maps each value to one call on the lifecycle
// object.
enum class Event : std::uint8_t { open, loaded, load_failed, load_replaced, process_ended, view_failed, closed };

// One event and the decision it must produce. The defaults suit the common step: first window, no
// decision, at the start time.
struct Step {
  Event event;
  // For an open step this is the id that the call must hand out, so the first window opened is 0
  // and the next is 1.
  Lifecycle::WindowId window = 0;
  Decision expected = Decision::none;
  seconds at{0};  // since the test's start
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  // Empty when the program must end without a failure, even if web processes were lost on the way.
  std::optional<std::string> failure;  // what run() reports at the end
};

// A failed start closes all windows, and quit comes only when the last one has closed. The first
// failure is the one kept, so a failed load after a lost process changes nothing. After the first
// load, two losses within a minute are recovered and the third gives up: losses at 0, 20 and 59
// seconds give up at 59. With losses at 0, 30 and 60 the first is exactly a minute old at 60 and
// no longer counts, so that one reloads; at 89 those at 30 and 60 still count, and it gives up.
const std::vector<Case> kCases{
    {"closing the loaded window ends the program normally",
     {{Event::open}, {Event::loaded}, {Event::closed, 0, Decision::quit}},
     {}},
    {"closing while the start document loads is no failed start",
     {{Event::open}, {Event::closed, 0, Decision::quit}, {Event::load_failed}, {Event::process_ended}},
     {}},
    {"a load that fails before the first load is a failed start",
     {{Event::open}, {Event::load_failed, 0, Decision::close_all}, {Event::closed, 0, Decision::quit}},
     "the start document did not load: boom"},
    {"a web view that cannot be made ready is a failed start; closing while it is made is none",
     {{Event::open}, {Event::view_failed, 0, Decision::close_all}, {Event::closed, 0, Decision::quit}},
     "no filter"},
    {"a load replaced by a newer navigation is no failure",
     {{Event::open}, {Event::load_replaced}, {Event::loaded}, {Event::closed, 0, Decision::quit}},
     {}},
    {"losing the web process before the first load is a failed start, reported once",
     {{Event::open},
      {Event::process_ended, 0, Decision::close_all},
      {Event::load_failed},
      {Event::closed, 0, Decision::quit}},
     "the web process ended"},
    {"a failed start in one window closes all, reported once",
     {{Event::open},
      {Event::open, 1},
      {Event::loaded, 1},
      {Event::process_ended, 0, Decision::close_all},
      {Event::closed, 0},
      {Event::closed, 1, Decision::quit}},
     "the web process ended"},
    {"after the first load a lost web process reloads, and the user is told once it shows",
     {{Event::open},
      {Event::loaded},
      {Event::process_ended, 0, Decision::reload},
      {Event::loaded, 0, Decision::tell_recovered},
      {Event::load_failed},
      {Event::loaded},
      {Event::closed, 0, Decision::quit}},
     {}},
    {"the third loss within a minute gives up, and nothing more happens",
     {{Event::open},
      {Event::loaded},
      {Event::process_ended, 0, Decision::reload, seconds{0}},
      {Event::loaded, 0, Decision::tell_recovered, seconds{1}},
      {Event::process_ended, 0, Decision::reload, seconds{20}},
      {Event::loaded, 0, Decision::tell_recovered, seconds{21}},
      {Event::process_ended, 0, Decision::tell_gave_up, seconds{59}},
      {Event::process_ended, 0, Decision::none, seconds{60}},
      {Event::loaded, 0, Decision::none, seconds{61}},
      {Event::closed, 0, Decision::quit, seconds{90}}},
     {}},
    {"losses more than a minute apart keep being recovered",
     {{Event::open},
      {Event::loaded},
      {Event::process_ended, 0, Decision::reload, seconds{0}},
      {Event::loaded, 0, Decision::tell_recovered, seconds{1}},
      {Event::process_ended, 0, Decision::reload, seconds{30}},
      {Event::loaded, 0, Decision::tell_recovered, seconds{31}},
      {Event::process_ended, 0, Decision::reload, seconds{60}},  // the first has just left the minute
      {Event::loaded, 0, Decision::tell_recovered, seconds{61}},
      {Event::process_ended, 0, Decision::tell_gave_up, seconds{89}},
      {Event::closed, 0, Decision::quit, seconds{100}}},
     {}},
    {"losing the process again during a recovery load counts as another loss",
     {{Event::open},
      {Event::loaded},
      {Event::process_ended, 0, Decision::reload, seconds{0}},
      {Event::process_ended, 0, Decision::reload, seconds{1}},
      {Event::process_ended, 0, Decision::tell_gave_up, seconds{2}},
      {Event::closed, 0, Decision::quit}},
     {}},
    {"a recovery load that fails gives up instead of a failed start",
     {{Event::open},
      {Event::loaded},
      {Event::process_ended, 0, Decision::reload},
      {Event::load_failed, 0, Decision::tell_gave_up},
      {Event::closed, 0, Decision::quit}},
     {}},
    {"a page's own failed load after the first load changes nothing",
     {{Event::open}, {Event::loaded}, {Event::load_failed}, {Event::closed, 0, Decision::quit}},
     {}},
    {"the program ends with its last window, and a window closes once",
     {{Event::open},
      {Event::open, 1},
      {Event::loaded, 0},
      {Event::loaded, 1},
      {Event::closed, 1},
      {Event::closed, 1},
      {Event::process_ended, 1},
      {Event::closed, 0, Decision::quit}},
     {}},
};

TEST(Lifecycle, DecidesFromWhatHappensToTheWindows) {
  for (const Case& c : kCases) {
    // Together with the step number below, this names the failing case in the output, since all
    // cases share the same expectations.
    SCOPED_TRACE(c.name);
    // One hour past the clock's zero, so a time one minute before any step is still positive.
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours{1};
    auto now = start;
    // The callback reads the variable by reference, so assigning it moves the clock that the
    // object sees. It is declared first and so outlives the object.
    Lifecycle lifecycle([&now] { return now; });
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      // Must come before the event, which is judged by the time at which it arrives.
      now = start + step.at;
      // Opening a window returns an id and no decision, so an open step keeps this value and must
      // expect none.
      Decision decision = Decision::none;
      switch (step.event) {
        case Event::open:
          EXPECT_EQ(lifecycle.window_opened(), step.window);
          break;
        case Event::loaded:
          decision = lifecycle.document_loaded(step.window);
          break;
        case Event::load_failed:
          // The flag tells a real failure from a load that a newer navigation replaced. The text
          // comes back in the reported failure behind "the start document did not load: ".
          decision = lifecycle.load_failed(step.window, false, "boom");
          break;
        case Event::load_replaced:
          decision = lifecycle.load_failed(step.window, true, "cancelled");
          break;
        case Event::process_ended:
          decision = lifecycle.web_process_ended(step.window, "the web process ended");
          break;
        case Event::view_failed:
          decision = lifecycle.view_failed(step.window, "no filter");
          break;
        case Event::closed:
          decision = lifecycle.window_closed(step.window);
          break;
      }
      EXPECT_EQ(decision, step.expected);
    }
    // Each case closes all the windows it opens, so a count above zero means that a close was
    // missed.
    EXPECT_EQ(lifecycle.open_windows(), 0U);
    EXPECT_EQ(lifecycle.failure().has_value(), c.failure.has_value());
    // A failure on one side only is already reported by the line above; this guard keeps the
    // comparison from reading an absent value.
    if (lifecycle.failure() && c.failure) {
      EXPECT_EQ(lifecycle.failure().value().message, c.failure.value());
    }
  }
}

TEST(Lifecycle, TheShellsOwnLoadIsPendingOnlyUntilTheDocumentShows) {
  // The clock stands still, so all losses in this test fall within the same minute.
  Lifecycle lifecycle([] { return std::chrono::steady_clock::time_point{}; });
  const auto window = lifecycle.window_opened();
  EXPECT_TRUE(lifecycle.shell_load_pending(window));
  EXPECT_EQ(lifecycle.document_loaded(window), Decision::none);
  EXPECT_FALSE(lifecycle.shell_load_pending(window));
  // The first loss: the reload it asks for is again the shell's own load, pending until the
  // document shows.
  EXPECT_EQ(lifecycle.web_process_ended(window, "lost"), Decision::reload);
  EXPECT_TRUE(lifecycle.shell_load_pending(window));
  EXPECT_EQ(lifecycle.document_loaded(window), Decision::tell_recovered);
  EXPECT_FALSE(lifecycle.shell_load_pending(window));
  // The second loss asks for another reload, and the third gives up, which must also clear the
  // pending load.
  lifecycle.web_process_ended(window, "lost");
  lifecycle.web_process_ended(window, "lost");
  EXPECT_FALSE(lifecycle.shell_load_pending(window));  // given up: no load of its own to come
}

}  // namespace
}  // namespace torkvane::platform
