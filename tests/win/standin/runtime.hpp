#pragma once

// The stand-in's own state: the scenario it was started with, the log it
// writes, and the UI-thread queue through which it raises every callback.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "standin_base.hpp"

namespace standin {

// One log line: an event name, then tab-separated key=value fields.
class Line {
 public:
  explicit Line(std::string event) : text_(std::move(event)) {}
  Line& add(const std::string& key, const std::string& value);
  Line& add(const std::string& key, const wchar_t* value) { return add(key, utf8(value)); }
  Line& add(const std::string& key, std::int64_t value) { return add(key, std::to_string(value)); }
  Line& hr(HRESULT value);
  // inside=1 while one of the host's handlers runs: for the calls that change the view.
  Line& inside();
  void write();

 private:
  std::string text_;
};

// How the run goes, from scenario.txt (one option a line, # starts a comment):
//   no_runtime                      no browser version; environment creation fails as without a runtime
//   environment_fails <hresult>     the environment's completion handler gets this failure
//   controller_fails <hresult>      the controller's completion handler gets this failure
//   controller_fails_on_close <hresult>  the controller is not made until its parent window is
//                                   being destroyed, and then fails with this, as a parent gone
//                                   during the creation makes it fail
//   start_document_fails <status>   the first load completes unsuccessfully with this web error status
//   lose_before_load render|browser the web process is lost instead of the first load
//   fail <call>                     that call answers E_FAIL: add_<Event>, AddWebResourceRequestedFilter,
//                                   AddWebResourceRequestedFilterWithRequestSourceKinds, put_<Setting>,
//                                   put_AllowExternalDrop, CreateWebResourceResponse, put_Response, Navigate
//   no_source_kinds                 a runtime older than ICoreWebView2_22
//   no_newer_settings               a runtime without ICoreWebView2Settings3 and later
//   no_newer_options                a runtime that asks for no environment options after the first interface
//   garble_uris                     every NavigationStarting's address carries a lone surrogate, which
//                                   is no UTF-16 a host can convert: its handler's path throws
struct Scenario {
  bool no_runtime = false;
  std::optional<HRESULT> environment_fails;
  std::optional<HRESULT> controller_fails;
  std::optional<HRESULT> controller_fails_on_close;
  std::optional<int> start_document_fails;
  std::optional<std::string> lose_before_load;
  std::set<std::string> failing_calls;
  bool no_source_kinds = false;
  bool no_newer_settings = false;
  bool no_newer_options = false;
  bool garble_uris = false;
};

// Whether `call` fails by the scenario; a failing one is logged as "failed_call".
bool call_fails(const std::string& call);

// While one of the host's handlers runs (an event or a completion), this is
// above zero: what the host calls then it calls from inside the runtime's callback.
int callback_depth();
class InCallback {
 public:
  InCallback();
  ~InCallback();
  InCallback(const InCallback&) = delete;
  InCallback& operator=(const InCallback&) = delete;
};

class Runtime {
 public:
  static Runtime& get();

  const Scenario& scenario() const { return scenario_; }
  // The folder's file of that name as a Windows path; empty without a folder.
  std::wstring file(const std::string& name) const;
  void write_log(const std::string& line);

  // Runs `task` later from the UI thread's message loop, as WebView2 raises its events.
  void post(std::function<void()> task);
  // Posts `task` as soon as `window` of the UI thread is being destroyed.
  void post_when_destroyed(HWND window, std::function<void()> task);
  // Starts polling commands.txt; `handle` gets each new line.
  void watch_commands(std::function<void(const std::string&)> handle);

  std::int64_t next_token() { return ++tokens_; }
  std::int64_t next_sequence() { return ++sequence_; }

 private:
  Runtime();
  void ensure_window();
  void poll_commands();
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK watch_calls(int code, WPARAM wparam, LPARAM lparam);

  std::wstring folder_;
  Scenario scenario_;
  HANDLE log_ = INVALID_HANDLE_VALUE;
  HWND window_ = nullptr;
  std::function<void(const std::string&)> command_handler_;
  std::vector<std::pair<HWND, std::function<void()>>> on_destroy_;
  HHOOK destroy_hook_ = nullptr;
  std::uint64_t commands_read_ = 0;
  std::int64_t tokens_ = 0;
  std::int64_t sequence_ = 0;
};

}  // namespace standin
