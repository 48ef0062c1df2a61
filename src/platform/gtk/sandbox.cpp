#include "platform/gtk/sandbox.hpp"

#include <glib.h>

#include <iostream>
#include <optional>
#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace torkvane::platform::gtk {
namespace {

// The file Debian's WebKitGTK starts for the sandbox (its build-time
// BWRAP_EXECUTABLE); PATH plays no part.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";

std::string first_line(const char* text) {
  std::string line(text != nullptr ? text : "");
  line = line.substr(0, line.find('\n'));
  return line;
}

// Why bubblewrap cannot run here, or nothing when it can. WebKit finds out only
// when it starts the first web process, too late for a clean fallback: without
// bwrap it aborts the program, and when bwrap cannot create its namespaces the
// web process dies before the start document loads, a failed start. So try the
// namespaces WebKit asks for first.
std::optional<std::string> bubblewrap_unusable() {
  const char* argv[] = {kBubblewrap,
                        "--unshare-pid",
                        "--unshare-uts",
                        "--unshare-net",
                        "--unshare-ipc",
                        "--die-with-parent",
                        "--ro-bind",
                        "/",
                        "/",
                        "--dev",
                        "/dev",
                        "--proc",
                        "/proc",
                        "true",
                        nullptr};
  gchar* raw_output = nullptr;
  gint wait_status = 0;
  GErrorPtr error;
  const gboolean spawned = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                                        nullptr, nullptr, nullptr, &raw_output, &wait_status, ErrorOut(error));
  const GCharPtr output(raw_output);
  if (spawned == FALSE) {
    return error->message;
  }
  if (g_spawn_check_wait_status(wait_status, ErrorOut(error)) != FALSE) {
    return std::nullopt;
  }
  std::string reason = first_line(output.get());
  return reason.empty() ? first_line(error->message) : reason;
}

}  // namespace

void sandbox_web_processes(WebKitWebContext* context) {
  if (const std::optional<std::string> reason = bubblewrap_unusable()) {
    std::cerr << "the web view runs without WebKit's sandbox, bubblewrap cannot run here: " << *reason << '\n';
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace torkvane::platform::gtk
