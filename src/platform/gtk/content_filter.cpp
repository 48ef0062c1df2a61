#include "platform/gtk/content_filter.hpp"

#include <glib/gstdio.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/shell.hpp"
#include "platform/startup_marks.hpp"

namespace torkvane::platform::gtk {
namespace {

// A url-filter pattern that matches `text` literally, written as a JSON string.
std::string literal_pattern(std::string_view text) {
  std::string pattern;
  for (const char c : text) {
    if (std::string_view(".*+?()[]{}|^$\\").find(c) != std::string_view::npos) {
      pattern += "\\\\";  // a regex backslash, escaped for JSON
    }
    pattern += c;
  }
  return pattern;
}

// WebKit content-blocker rules, applied in order: block every load, then let
// the private origin, blob: and data: through again.
std::string rules() {
  const std::string allow = R"(,{"trigger":{"url-filter":")";
  const std::string rest = R"("},"action":{"type":"ignore-previous-rules"}})";
  return R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}})" +  //
         allow + "^" + literal_pattern(kPrivateOrigin) + "/" + rest +       //
         allow + "^blob:" + rest +                                          //
         allow + "^data:" + rest + "]";
}

// Removes `root` with everything in it, without following links.
void remove_tree(const std::string& root) {
  std::vector<std::string> pending{root};
  std::vector<std::string> folders;  // each after the folder that holds it
  while (!pending.empty()) {
    const std::string path = std::move(pending.back());
    pending.pop_back();
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) != FALSE &&
        g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK) == FALSE) {
      if (const GDirPtr dir{g_dir_open(path.c_str(), 0, nullptr)}) {
        while (const gchar* name = g_dir_read_name(dir.get())) {
          const GCharPtr child(g_build_filename(path.c_str(), name, nullptr));
          pending.emplace_back(child.get());
        }
      }
      folders.push_back(path);
    } else {
      g_remove(path.c_str());
    }
  }
  // Emptied by now: the innermost first.
  while (!folders.empty()) {
    g_rmdir(folders.back().c_str());
    folders.pop_back();
  }
}

// The store needs a folder for the compiled list. Nothing may outlive the
// program, so it is a private temporary one, removed once the list is loaded.
// Compiling takes 2-4 ms on WebKit's own thread and is done long before the
// main loop first runs; loading a list kept in a cache folder would take
// 0.6-2 ms instead, so a cache would save nothing on the way to the first
// paint.
class ScratchFolder {
 public:
  ScratchFolder() : path_(g_dir_make_tmp("torkvane-filter-XXXXXX", ErrorOut(error_))) {}
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ScratchFolder(ScratchFolder&&) = delete;
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ~ScratchFolder() {
    if (path_) {
      remove_tree(path_.get());
    }
  }

  [[nodiscard]] const gchar* path() const { return path_.get(); }
  [[nodiscard]] const GError* error() const { return error_.get(); }

 private:
  GErrorPtr error_;
  GCharPtr path_;
};

struct FilterDeleter {
  void operator()(WebKitUserContentFilter* filter) const noexcept { webkit_user_content_filter_unref(filter); }
};
using FilterPtr = std::unique_ptr<WebKitUserContentFilter, FilterDeleter>;

}  // namespace

struct ContentFilter::State {
  std::unique_ptr<ScratchFolder> folder;
  bool done = false;
  FilterPtr filter;
  std::optional<Error> failure;
  std::vector<std::pair<GObjectPtr<WebKitWebView>, Ready>> waiting;

  void finish(WebKitWebView* view, const Ready& ready) const {
    if (filter) {
      webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view), filter.get());
    }
    ready(view, failure ? &*failure : nullptr);
  }
};

ContentFilter::ContentFilter() : state_(std::make_shared<State>()) {
  state_->folder = std::make_unique<ScratchFolder>();
  if (state_->folder->path() == nullptr) {
    state_->failure =
        Error{std::string("failed to create a folder for the content filter: ") + state_->folder->error()->message};
    state_->done = true;
    return;
  }
  const GObjectPtr<WebKitUserContentFilterStore> store(webkit_user_content_filter_store_new(state_->folder->path()));
  const std::string source = rules();
  const GBytesPtr bytes(g_bytes_new(source.data(), source.size()));
  // WebKit compiles on a thread of its own and answers through the main loop.
  mark_startup("content filter compile started");
  webkit_user_content_filter_store_save(
      store.get(), "private-origin-only", bytes.get(), nullptr,
      +[](GObject* source_store, GAsyncResult* result, gpointer data) {
        const auto owner = from_user_data<std::shared_ptr<State>>(data);
        State& state = **owner;
        mark_startup("content filter compiled (answer on the main loop)");
        GErrorPtr error;
        state.filter.reset(webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source_store),
                                                                        result, ErrorOut(error)));
        if (!state.filter) {
          state.failure =
              Error{std::string("failed to compile the content filter: ") + (error ? error->message : "no filter")};
        }
        state.folder.reset();  // the compiled list is loaded: nothing stays on disk
        state.done = true;
        for (auto& [view, ready] : std::exchange(state.waiting, {})) {
          state.finish(view.get(), ready);
        }
      },
      to_user_data(std::make_unique<std::shared_ptr<State>>(state_)));
}

void ContentFilter::apply(WebKitWebView* view, Ready ready) {
  if (!state_->done) {
    state_->waiting.emplace_back(GObjectPtr<WebKitWebView>::ref(view), std::move(ready));
    return;
  }
  // Already compiled: still answer from the main loop, as promised.
  using Call = std::tuple<std::shared_ptr<State>, GObjectPtr<WebKitWebView>, Ready>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        const auto call = from_user_data<Call>(data);
        auto& [state, pending_view, pending_ready] = *call;
        state->finish(pending_view.get(), pending_ready);
        return G_SOURCE_REMOVE;
      },
      to_user_data(std::make_unique<Call>(state_, GObjectPtr<WebKitWebView>::ref(view), std::move(ready))), nullptr);
}

}  // namespace torkvane::platform::gtk
