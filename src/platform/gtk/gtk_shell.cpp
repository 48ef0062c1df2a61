#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/content_filter.hpp"
#include "platform/gtk/document_scheme.hpp"
#include "platform/gtk/downloads.hpp"
#include "platform/gtk/file_chooser.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/navigation_guard.hpp"
#include "platform/gtk/renderer_workaround.hpp"
#include "platform/gtk/sandbox.hpp"
#include "platform/shell.hpp"

#ifndef TORKVANE_AUTOMATION
#define TORKVANE_AUTOMATION 0
#endif

namespace torkvane::platform {

const std::string_view kPrivateOrigin = "torkvane://localhost";

namespace gtk {
namespace {

struct ApplicationInfoDeleter {
  void operator()(WebKitApplicationInfo* info) const noexcept { webkit_application_info_unref(info); }
};

struct Window {
  GObjectPtr<GtkWidget> window;
  GObjectPtr<WebKitWebView> view;
  bool loaded = false;  // the start document has finished loading once
  bool closed = false;
};

class GtkShell final : public Shell {
 public:
  GtkShell() = default;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;
  GtkShell(GtkShell&&) = delete;
  GtkShell& operator=(GtkShell&&) = delete;

  ~GtkShell() override {
    // No callback may reach this object while its windows are torn down.
    for (Window& window : windows_) {
      g_signal_handlers_disconnect_by_data(window.window.get(), this);
      g_signal_handlers_disconnect_by_data(window.view.get(), this);
      if (gtk_widget_in_destruction(window.window.get()) == FALSE) {
        gtk_widget_destroy(window.window.get());
      }
    }
  }

  void set_startup_hook(StartupHook hook) override { hook_ = std::move(hook); }

  Result<void> start(const ShellConfig& config) override {
    config_ = config;
    if (config_.documents == nullptr) {
      return Error{"no documents to serve"};
    }
    // The program class (WM_CLASS) follows the identifier, so the desktop entry
    // can match the window.
    g_set_prgname(config_.identifier.c_str());
    g_set_application_name(config_.product_name.c_str());
    avoid_dmabuf_renderer_without_gpu();
    SandboxProbe sandbox;       // runs while GTK starts and the content filter compiles
    content_filter_.emplace();  // compiles meanwhile
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
      return Error{"failed to initialize GTK: cannot open display"};
    }
    if (Result<void> icon = set_default_icon(config_.default_icon); !icon) {
      return icon;
    }

    // Ephemeral: nothing of the web view is kept on disk between starts.
    context_ = GObjectPtr<WebKitWebContext>(webkit_web_context_new_ephemeral());
    if (!context_) {
      return Error{"failed to create the web context"};
    }
    sandbox.sandbox_web_processes(context_.get());
    // One document, no navigation: no page or memory caches to keep.
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    serve_documents(context_.get(), *config_.documents);
    save_downloads_to_download_folder(context_.get());
    allow_automation();

    return hook_ ? hook_(*this) : Result<void>();
  }

  Result<void> open_window(const WindowOptions& options) override {
    if (!context_) {
      return Error{"the shell has not been started"};
    }
    auto window = GObjectPtr<GtkWidget>::ref(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (!window) {
      return Error{"failed to create the window"};
    }
    GtkWindow* native = GTK_WINDOW(window.get());
    gtk_window_set_title(native, options.title.c_str());
    gtk_window_set_role(native, options.label.c_str());
    gtk_window_set_default_size(native, options.inner_width, options.inner_height);
    gtk_window_set_resizable(native, options.resizable ? TRUE : FALSE);
    gtk_window_set_position(native, options.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);

    auto view = GObjectPtr<WebKitWebView>::ref(
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                                               //
                                     "web-context", context_.get(),                                      //
                                     "is-controlled-by-automation", TORKVANE_AUTOMATION ? TRUE : FALSE,  //
                                     nullptr)));
    if (!view) {
      return Error{"failed to create the web view"};
    }
    WebKitSettings* settings = webkit_web_view_get_settings(view.get());
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    choose_csv_files(view.get());
    keep_on_private_origin(view.get());
    gtk_container_add(GTK_CONTAINER(window.get()), GTK_WIDGET(view.get()));

    g_signal_connect(window.get(), "destroy", G_CALLBACK(+[](GtkWidget* closed, gpointer self) {
                       static_cast<GtkShell*>(self)->window_destroyed(closed);
                     }),
                     this);
    // Until the start document has loaded, losing the web process or the
    // load means the web view could not be brought up: a failed start.
    g_signal_connect(view.get(), "load-changed",
                     G_CALLBACK(+[](WebKitWebView* loading, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED) {
                         static_cast<GtkShell*>(self)->document_loaded(loading);
                       }
                     }),
                     this);
    g_signal_connect(
        view.get(), "load-failed",
        G_CALLBACK(+[](WebKitWebView* failed, WebKitLoadEvent, gchar*, GError* error, gpointer self) -> gboolean {
          // A newer navigation replacing the first one is no failure.
          if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) != FALSE) {
            return FALSE;
          }
          static_cast<GtkShell*>(self)->start_failed(failed,
                                                     std::string("the start document did not load: ") + error->message);
          return FALSE;
        }),
        this);
    g_signal_connect(view.get(), "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* ended, WebKitWebProcessTerminationReason reason, gpointer self) {
                       static_cast<GtkShell*>(self)->start_failed(ended, reason == WEBKIT_WEB_PROCESS_CRASHED
                                                                             ? "the web view's process crashed"
                                                                             : "the web view's process ended");
                     }),
                     this);
    // A WebDriver session ends by closing its browsing context.
    g_signal_connect_swapped(view.get(), "close", G_CALLBACK(gtk_widget_destroy), window.get());

    gtk_widget_show_all(window.get());
    gtk_widget_grab_focus(GTK_WIDGET(view.get()));
    WebKitWebView* shown = view.get();
    windows_.push_back({std::move(window), std::move(view)});
    ++open_windows_;
    // The start document loads once the content filter is on the view.
    const std::string address = std::string(kPrivateOrigin) + options.start_document;
    content_filter_->apply(shown, [this, address](WebKitWebView* ready, const Error* failure) {
      if (failure != nullptr) {
        start_failed(ready, failure->message);
      } else {
        webkit_web_view_load_uri(ready, address.c_str());
      }
    });
    return {};
  }

  Result<void> run() override {
    if (open_windows_ > 0) {
      gtk_main();
    }
    if (failure_) {
      return *failure_;
    }
    return {};
  }

 private:
  static Result<void> set_default_icon(const Icon& icon) {
    const auto expected = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
    if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != expected) {
      return Error{"the default window icon is not " + std::to_string(icon.width) + "x" + std::to_string(icon.height) +
                   " RGBA"};
    }
    const GBytesPtr pixels(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
    const GObjectPtr<GdkPixbuf> pixbuf(
        gdk_pixbuf_new_from_bytes(pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
    gtk_window_set_default_icon(pixbuf.get());
    return {};
  }

  Window* find(WebKitWebView* view) {
    for (Window& window : windows_) {
      if (window.view.get() == view) {
        return &window;
      }
    }
    return nullptr;
  }

  void document_loaded(WebKitWebView* view) {
    if (Window* window = find(view)) {
      window->loaded = true;
    }
  }

  void start_failed(WebKitWebView* view, std::string message) {
    Window* window = find(view);
    // A window closed while its document was still loading is no failed start.
    if (window == nullptr || window->loaded || window->closed || failure_) {
      return;
    }
    failure_ = Error{std::move(message)};
    for (Window& open : windows_) {
      if (gtk_widget_in_destruction(open.window.get()) == FALSE) {
        gtk_widget_destroy(open.window.get());
      }
    }
  }

  // The program ends with its last window.
  void window_destroyed(GtkWidget* closed) {
    for (Window& window : windows_) {
      window.closed = window.closed || window.window.get() == closed;
    }
    --open_windows_;
    if (open_windows_ == 0 && gtk_main_level() > 0) {
      gtk_main_quit();
    }
  }

  void allow_automation() {
    if constexpr (TORKVANE_AUTOMATION) {
      webkit_web_context_set_automation_allowed(context_.get(), TRUE);
      g_signal_connect(context_.get(), "automation-started",
                       G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                         static_cast<GtkShell*>(self)->automation_started(session);
                       }),
                       this);
    }
  }

  void automation_started(WebKitAutomationSession* session) {
    const std::unique_ptr<WebKitApplicationInfo, ApplicationInfoDeleter> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), config_.product_name.c_str());
    webkit_automation_session_set_application_info(session, info.get());
    // The driver's new browsing context is the main window's web view.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                       auto& windows = static_cast<GtkShell*>(self)->windows_;
                       return windows.empty() ? nullptr : windows.front().view.get();
                     }),
                     this);
  }

  StartupHook hook_;
  ShellConfig config_;
  std::optional<ContentFilter> content_filter_;
  GObjectPtr<WebKitWebContext> context_;
  std::vector<Window> windows_;
  int open_windows_ = 0;
  std::optional<Error> failure_;
};

}  // namespace
}  // namespace gtk

std::unique_ptr<Shell> create_shell() {
  return std::make_unique<gtk::GtkShell>();
}

}  // namespace torkvane::platform
