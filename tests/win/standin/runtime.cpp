/*
 * Gives fake browser objects one process-wide state, created on first use: a scenario read once
 * from a folder, an appended log and a hidden window that serves as a task queue. Log lines are
 * built field by field and end in one write to the file. Posted tasks travel as heap pointers in
 * window messages, and the same window's timer picks up commands that a test appends to a file. A
 * thread hook turns the destruction of a watched window into another posted task. Without the
 * folder the queue still works, but scenario, log and commands stay off.
 */
#include "runtime.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace standin {
namespace {

constexpr UINT kRunTask = WM_APP + 1;
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMilliseconds = 50;

// Gives nullopt only when the file cannot be opened; an empty file gives an empty string. Full
// sharing lets a test keep the file open and go on writing while it is read here.
std::optional<std::string> read_file(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    text.append(buffer, got);
  }
  CloseHandle(file);
  return text;
}

HRESULT parse_hresult(const std::string& text) {
  // Base 0 accepts hex and decimal alike: "0x80004005" becomes E_FAIL. The unsigned parse matters,
  // because failure codes have the top bit set and strtol would clamp them to LONG_MAX where long
  // has 32 bits. Text without digits gives 0, which is S_OK.
  return static_cast<HRESULT>(std::strtoul(text.c_str(), nullptr, 0));
}

Scenario parse_scenario(const std::string& text) {
  Scenario scenario;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string option;
    std::string value;
    // Only the first two words count. An unknown first word matches no branch below, which is also
    // how "#" lines and blank lines are skipped.
    words >> option >> value;
    if (option == "no_runtime") {
      scenario.no_runtime = true;
    } else if (option == "environment_fails") {
      scenario.environment_fails = parse_hresult(value);
    } else if (option == "controller_fails") {
      scenario.controller_fails = parse_hresult(value);
    } else if (option == "controller_fails_on_close") {
      scenario.controller_fails_on_close = parse_hresult(value);
    } else if (option == "start_document_fails") {
      scenario.start_document_fails = std::atoi(value.c_str());
    } else if (option == "lose_before_load") {
      scenario.lose_before_load = value;
    } else if (option == "fail") {
      scenario.failing_calls.insert(value);
    } else if (option == "no_source_kinds") {
      scenario.no_source_kinds = true;
    } else if (option == "no_newer_settings") {
      scenario.no_newer_settings = true;
    } else if (option == "no_newer_options") {
      scenario.no_newer_options = true;
    } else if (option == "garble_uris") {
      scenario.garble_uris = true;
    }
  }
  return scenario;
}

// A count rather than a flag, so that a callback nested in another does not clear the state when
// it ends. It has no lock.
int depth = 0;

}  // namespace

bool call_fails(const std::string& call) {
  if (!Runtime::get().scenario().failing_calls.contains(call)) {
    return false;
  }
  Line("failed_call").add("call", call).write();
  return true;
}

int callback_depth() {
  return depth;
}

InCallback::InCallback() {
  ++depth;
}

InCallback::~InCallback() {
  --depth;
}

std::string utf8(const wchar_t* text) {
  if (text == nullptr) {
    return "(null)";
  }
  // The length -1 makes the size include the terminator: "abc" gives 4, so the string gets 3
  // characters. Without WC_ERR_INVALID_CHARS a lone surrogate is replaced instead of failing the
  // conversion, so such an address can still be logged.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) {
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  }
  return out;
}

std::wstring wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(size > 0 ? size - 1 : 0, L'\0');
  if (size > 1) {
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  }
  return out;
}

LPWSTR co_string(const std::wstring& text) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (out != nullptr) {
    text.copy(out, text.size());
    out[text.size()] = L'\0';
  }
  return out;
}

HRESULT not_implemented(const char* method) {
  Line("not_implemented").add("method", method).write();
  return E_NOTIMPL;
}

void log_query_miss(const char* object, REFIID iid) {
  wchar_t text[64] = {};
  StringFromGUID2(iid, text, 64);
  Line("query_interface_miss").add("object", object).add("iid", text).write();
}

Line& Line::add(const std::string& key, const std::string& value) {
  text_ += '\t';
  text_ += key;
  text_ += '=';
  for (char c : value) {
    // One event a line: the log's separators never occur inside a value.
    text_ += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  }
  return *this;
}

Line& Line::hr(HRESULT value) {
  char text[16];
  // The cast keeps the value at eight digits: E_FAIL gives "0x80004005", 10 characters plus the
  // terminator.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return add("hr", text);
}

Line& Line::inside() {
  return add("inside", callback_depth() > 0 ? 1 : 0);
}

void Line::write() {
  Runtime::get().write_log(text_);
}

Runtime& Runtime::get() {
  static Runtime runtime;
  return runtime;
}

Runtime::Runtime() {
  if (const wchar_t* folder = _wgetenv(L"TORKVANE_STANDIN"); folder != nullptr && *folder != L'\0') {
    folder_ = folder;
  }
  if (folder_.empty()) {
    return;
  }
  if (std::optional<std::string> text = read_file(file("scenario.txt"))) {
    scenario_ = parse_scenario(*text);
  }
  // FILE_APPEND_DATA without FILE_WRITE_DATA puts each write at the current end of the file, and
  // OPEN_ALWAYS keeps what is there, so a later process adds to the same log.
  log_ = CreateFileW(file("log.txt").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Not through Line: that would ask for this runtime while it is being made.
  write_log("loaded\tpid=" + std::to_string(GetCurrentProcessId()));
}

std::wstring Runtime::file(const std::string& name) const {
  return folder_.empty() ? std::wstring() : folder_ + L"\\" + wide(name);
}

void Runtime::write_log(const std::string& line) {
  if (log_ == INVALID_HANDLE_VALUE) {
    return;
  }
  // Text and newline go out in one WriteFile, so lines of several writers do not mix in the
  // middle.
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(log_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void Runtime::ensure_window() {
  if (window_ != nullptr) {
    return;
  }
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &Runtime::window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TorkvaneStandinQueue";
  RegisterClassW(&window_class);
  // A message-only window on the calling (UI) thread: what is posted to it runs
  // from the host's own message loop, also inside a modal one.
  window_ = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            window_class.hInstance, nullptr);
}

// The first call fixes the thread: tasks run on the one that created the window. If posting fails,
// the task is freed without running.
void Runtime::post(std::function<void()> task) {
  ensure_window();
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  if (PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(owned.get()))) {
    owned.release();  // the window procedure takes it over
  }
}

void Runtime::post_when_destroyed(HWND window, std::function<void()> task) {
  if (destroy_hook_ == nullptr) {
    // A hook of this thread sees the WM_DESTROY before the window's own procedure does.
    destroy_hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Runtime::watch_calls, nullptr, GetCurrentThreadId());
  }
  on_destroy_.emplace_back(window, std::move(task));
}

LRESULT CALLBACK Runtime::watch_calls(int code, WPARAM wparam, LPARAM lparam) {
  Runtime& runtime = get();
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (call->message == WM_DESTROY) {
      auto& watched = runtime.on_destroy_;
      for (auto it = watched.begin(); it != watched.end();) {
        if (it->first == call->hwnd) {
          // Posted, not called: the window is still in the middle of its destruction here, and the
          // task runs once the message loop is reached again. Erasing the entry makes it fire
          // once, even if the handle value is reused later.
          runtime.post(std::move(it->second));
          it = watched.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  return CallNextHookEx(runtime.destroy_hook_, code, wparam, lparam);
}

void Runtime::watch_commands(std::function<void(const std::string&)> handle) {
  ensure_window();
  // A later call only swaps the handler; the timer is started once.
  const bool first = !command_handler_;
  command_handler_ = std::move(handle);
  if (first && !folder_.empty()) {
    SetTimer(window_, kPollTimer, kPollMilliseconds, nullptr);
  }
}

// commands_read_ is the byte offset after the last line taken. With "a\nb" the last newline is at
// 1, so "a" is handled and the offset becomes 2; once the file holds "a\nbc\n", the next poll
// reads 3 bytes from there and handles "bc".
void Runtime::poll_commands() {
  std::optional<std::string> text = read_file(file("commands.txt"));
  if (!text || text->size() <= commands_read_) {
    return;
  }
  // Only whole lines: the test may be half-way through writing one.
  const std::size_t end = text->rfind('\n');
  if (end == std::string::npos || end < commands_read_) {
    return;
  }
  std::istringstream lines(text->substr(commands_read_, end + 1 - commands_read_));
  // Moved on before the handlers run: one that pumps messages can let the timer poll again, and
  // that poll must not see these lines a second time.
  commands_read_ = end + 1;
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!line.empty() && command_handler_) {
      command_handler_(line);
    }
  }
}

LRESULT CALLBACK Runtime::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTask) {
    // Takes back the pointer that post() released, so the task is freed after its run even if it
    // throws.
    const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
  }
  if (message == WM_TIMER && wparam == kPollTimer) {
    get().poll_commands();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace standin
