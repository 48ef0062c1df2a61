#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace torkvane::platform::win {

// The shell's message boxes, one at a time: a message that comes while one is
// open waits for it, and a newer one replaces a waiting one. Call only from
// the message loop, never from inside a WebView2 handler: the box runs a
// modal loop of its own.
class MessageBoxes {
 public:
  // Shows `text` with a warning icon over `owner()`, asked again for each box
  // (null when the window has gone, which drops the message).
  void show(const std::function<HWND()>& owner, const std::string& title, const char* text);

 private:
  const char* pending_ = nullptr;
  bool showing_ = false;
};

}  // namespace torkvane::platform::win
