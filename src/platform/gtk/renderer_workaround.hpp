#pragma once

namespace torkvane::platform::gtk {

// Must run before GTK and WebKit start. See the definition for why.
void avoid_dmabuf_renderer_without_gpu();

}  // namespace torkvane::platform::gtk
