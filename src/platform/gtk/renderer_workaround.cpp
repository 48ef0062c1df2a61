#include "platform/gtk/renderer_workaround.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include "platform/gtk/gobject_ptr.hpp"

namespace torkvane::platform::gtk {
namespace {

bool has_render_node() {
  const GDirPtr dir(g_dir_open("/dev/dri", 0, nullptr));
  if (!dir) {
    return false;
  }
  bool found = false;
  while (const gchar* name = g_dir_read_name(dir.get())) {
    if (g_str_has_prefix(name, "renderD") != FALSE) {
      const GCharPtr path(g_build_filename("/dev/dri", name, nullptr));
      found = found || g_access(path.get(), R_OK | W_OK) == 0;
    }
  }
  return found;
}

}  // namespace

// Workaround: on machines without a GPU render node (virtual machines, Xvfb,
// software-only X servers) WebKitGTK 2.50's DMA-BUF renderer falls back to a
// path that, measured with bench/startup, takes about three times as long to the
// first paint and twice the memory of the shared-memory renderer that
// WEBKIT_DISABLE_DMABUF_RENDERER selects. A value the user has set is kept.
// Remove once WebKitGTK picks the shared-memory renderer by itself when no
// render node is usable.
void avoid_dmabuf_renderer_without_gpu() {
  if (!has_render_node()) {
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  }
}

}  // namespace torkvane::platform::gtk
