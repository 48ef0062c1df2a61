#include "platform/gtk/content_filter.hpp"

#include <glib/gstdio.h>

#include <string>
#include <string_view>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/shell.hpp"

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

void remove_tree(const std::string& path) {
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) != FALSE &&
      g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK) == FALSE) {
    if (const GDirPtr dir{g_dir_open(path.c_str(), 0, nullptr)}) {
      while (const gchar* name = g_dir_read_name(dir.get())) {
        const GCharPtr child(g_build_filename(path.c_str(), name, nullptr));
        remove_tree(child.get());
      }
    }
    g_rmdir(path.c_str());
  } else {
    g_remove(path.c_str());
  }
}

// The store needs a folder for the compiled list. Nothing may outlive the
// program, so it is a private temporary one, removed once the list is loaded.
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

struct Compilation {
  bool done = false;
  WebKitUserContentFilter* filter = nullptr;  // transfer full
  GErrorPtr error;
};

void compiled(GObject* store, GAsyncResult* result, gpointer data) {
  auto* compilation = static_cast<Compilation*>(data);
  compilation->filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result,
                                                                     ErrorOut(compilation->error));
  compilation->done = true;
}

}  // namespace

Result<ContentFilter> ContentFilter::compile() {
  const ScratchFolder folder;
  if (folder.path() == nullptr) {
    return Error{std::string("failed to create a folder for the content filter: ") + folder.error()->message};
  }
  const GObjectPtr<WebKitUserContentFilterStore> store(webkit_user_content_filter_store_new(folder.path()));
  const std::string source = rules();
  const GBytesPtr bytes(g_bytes_new(source.data(), source.size()));
  Compilation compilation;
  webkit_user_content_filter_store_save(store.get(), "private-origin-only", bytes.get(), nullptr, compiled,
                                        &compilation);
  // WebKit compiles on a thread of its own and hands the result back through
  // the main loop.
  while (!compilation.done) {
    g_main_context_iteration(nullptr, TRUE);
  }
  FilterPtr filter(compilation.filter);
  if (!filter) {
    return Error{std::string("failed to compile the content filter: ") +
                 (compilation.error ? compilation.error->message : "no filter")};
  }
  return ContentFilter(std::move(filter));
}

void ContentFilter::apply(WebKitWebView* view) const {
  webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view), filter_.get());
}

}  // namespace torkvane::platform::gtk
