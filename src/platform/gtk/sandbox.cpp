#include "platform/gtk/sandbox.hpp"

#include <array>
#include <iostream>
#include <optional>

namespace torkvane::platform::gtk {
namespace {

// The file Debian's WebKitGTK starts for the sandbox (its build-time
// BWRAP_EXECUTABLE); PATH plays no part.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";

std::string first_line(const char* text) {
  const std::string all(text != nullptr ? text : "");
  return all.substr(0, all.find('\n'));
}

}  // namespace

// Workaround: WebKitGTK (2.50) finds out whether bubblewrap works only when it
// starts the first web process, and then aborts the whole program (SIGTRAP)
// when bwrap cannot be started or cannot create its namespaces (a container
// without user namespaces, say). So try the namespaces WebKit asks for first,
// and leave the sandbox off where they fail. Remove the probe once WebKitGTK
// reports an unusable sandbox as an error (or runs without it) instead of
// aborting.
SandboxProbe::SandboxProbe() {
  // The namespaces and mounts of WebKit's own bwrap command line.
  // clang-format off
  const std::array argv{kBubblewrap,
                        "--unshare-pid", "--unshare-uts", "--unshare-net", "--unshare-ipc", "--die-with-parent",
                        "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
                        "true", static_cast<const char*>(nullptr)};
  // clang-format on
  GErrorPtr error;
  probe_ = GObjectPtr<GSubprocess>(g_subprocess_newv(
      argv.data(), static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
      ErrorOut(error)));
  if (!probe_) {
    spawn_error_ = error ? error->message : "cannot start bwrap";
  }
}

void SandboxProbe::sandbox_web_processes(WebKitWebContext* context) {
  std::optional<std::string> unusable;
  if (!probe_) {
    unusable = spawn_error_;
  } else {
    GCharPtr output;
    GErrorPtr error;
    const gboolean waited =
        g_subprocess_communicate_utf8(probe_.get(), nullptr, nullptr, nullptr, Out(output), ErrorOut(error));
    if (waited == FALSE) {
      unusable = error->message;
    } else if (g_subprocess_get_successful(probe_.get()) == FALSE) {
      unusable = first_line(output.get());
      if (unusable->empty()) {
        unusable = "bwrap failed";
      }
    }
  }
  if (unusable) {
    std::cerr << "the web view runs without WebKit's sandbox, bubblewrap cannot run here: " << *unusable << '\n';
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace torkvane::platform::gtk
