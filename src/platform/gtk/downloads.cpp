#include "platform/gtk/downloads.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/gtk/download_name.hpp"
#include "platform/gtk/download_notice.hpp"
#include "platform/gtk/file_descriptor.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace torkvane::platform::gtk {
namespace {

constexpr const char* kStateKey = "torkvane-download";
// Enough for any folder a person keeps; a folder that fills them all ends the
// download instead of searching on.
constexpr unsigned kMaxTries = 10000;

// One download, from its destination to its end.
struct Download {
  std::string folder;
  std::string suggested;  // the safe form of the page's name, before numbering
  std::string name;
  // The empty file that holds the name until the finished download replaces it.
  dev_t device = 0;
  ino_t inode = 0;
  bool claimed = false;
  // Where WebKit writes meanwhile: a hidden file of our own in the same folder.
  std::string partial;
  bool failed = false;
};

std::string download_folder() {
  const gchar* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (special != nullptr) {
    return special;
  }
  const GCharPtr fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  return fallback.get();
}

std::string reason_for(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "Der Ordner erlaubt kein Speichern.";
    case EROFS:
      return "Der Ordner ist schreibgeschützt.";
    case ENOSPC:
    case EDQUOT:
      return "Auf dem Datenträger ist kein Platz mehr frei.";
    case ENOENT:
    case ENOTDIR:
      return "Der Ordner fehlt oder ist kein Ordner.";
    case ENAMETOOLONG:
      return "Der Dateiname ist zu lang.";
    default:
      return std::string("Die Datei konnte nicht angelegt werden: ") + g_strerror(error);
  }
}

Download& state_of(WebKitDownload* download) {
  return *static_cast<Download*>(g_object_get_data(G_OBJECT(download), kStateKey));
}

void notify(WebKitDownload* download, const Download& state, bool saved, const std::string& reason) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view != nullptr) {
    show_download_notice(view, {saved, state.name, state.folder, reason});
  }
}

void fail(WebKitDownload* download, Download& state, const std::string& reason) {
  state.failed = true;
  notify(download, state, false, reason);
  webkit_download_cancel(download);
}

FileDescriptor open_folder(const std::string& path) {
  return FileDescriptor(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Whether the entry under the download's name in `folder` is still the empty
// placeholder we created: the same file, never written to. Anything else
// (replaced, written, a link) belongs to someone else and must stay.
bool placeholder_is_ours(const FileDescriptor& folder, const Download& state) {
  struct stat entry = {};
  return state.claimed && folder && fstatat(folder.get(), state.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(entry.st_mode) && entry.st_size == 0 && entry.st_dev == state.device && entry.st_ino == state.inode;
}

// Removes what a download that did not arrive left: its partial file, and its
// placeholder if that is still ours; anything else stays.
void release_name(const Download& state) {
  if (!state.partial.empty()) {
    g_unlink(state.partial.c_str());
  }
  if (!state.claimed) {
    return;
  }
  const FileDescriptor folder = open_folder(state.folder);
  if (placeholder_is_ours(folder, state)) {
    unlinkat(folder.get(), state.name.c_str(), 0);
  }
}

gboolean decide_destination(WebKitDownload* download, const gchar* suggested_filename, gpointer /*user_data*/) {
  Download& state = state_of(download);
  state.folder = download_folder();
  state.suggested = safe_file_name(suggested_filename != nullptr ? suggested_filename : "");
  state.name = state.suggested;
  if (g_mkdir_with_parents(state.folder.c_str(), 0755) != 0) {
    fail(download, state, reason_for(errno));
    return TRUE;
  }
  const FileDescriptor folder = open_folder(state.folder);
  if (!folder) {
    fail(download, state, reason_for(errno));
    return TRUE;
  }

  // Creating the file is the test for a free name: it fails for every entry of
  // that name (a file, a folder, a link, even a dangling one), so two downloads
  // (of this program or another) never get the same name and nothing is
  // written through a link.
  int error = 0;
  const std::string name = claim_free_name(state.suggested, kMaxTries, [&](const std::string& candidate) {
    const FileDescriptor file(
        openat(folder.get(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file) {
      error = errno;
      return error == EEXIST ? Claim::kTaken : Claim::kFailed;
    }
    struct stat created = {};
    fstat(file.get(), &created);
    state.device = created.st_dev;
    state.inode = created.st_ino;
    return Claim::kClaimed;
  });
  if (name.empty()) {
    fail(download, state, error == EEXIST ? "Im Ordner ist kein freier Name für die Datei mehr." : reason_for(error));
    return TRUE;
  }
  state.name = name;
  state.claimed = true;

  // Workaround: WebKitGTK (2.50) unlinks an existing destination and opens it
  // anew with O_TRUNC and without O_EXCL, even with allow-overwrite FALSE.
  // Aimed at the placeholder, another program could claim the name in between
  // and have its file truncated. So WebKit writes a hidden file of our own,
  // which replaces the placeholder in one rename once it is complete. Remove
  // the partial file (and write straight to the placeholder) once WebKit opens
  // a destination with O_EXCL when overwriting is not allowed.
  const GCharPtr partial(g_build_filename(state.folder.c_str(), ".torkvane-XXXXXX.part", nullptr));
  if (const FileDescriptor partial_file(g_mkstemp_full(partial.get(), O_WRONLY | O_CLOEXEC, 0644)); !partial_file) {
    const int partial_error = errno;
    release_name(state);
    fail(download, state, reason_for(partial_error));
    return TRUE;
  }
  state.partial = partial.get();
  const GCharPtr uri(g_filename_to_uri(partial.get(), nullptr, nullptr));
  if (!uri) {
    release_name(state);
    fail(download, state, "Der Ordnername ist ungültig.");
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void download_failed(WebKitDownload* download, GError* error, gpointer /*user_data*/) {
  Download& state = state_of(download);
  if (state.failed) {
    return;  // already told, and cancelled by us
  }
  release_name(state);
  std::string reason = "Die Datei konnte nicht geschrieben werden.";
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK) != FALSE) {
    reason = "Die Daten kamen nicht vollständig an.";
  } else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER) != FALSE) {
    reason = "Der Download wurde abgebrochen.";
  }
  state.failed = true;
  notify(download, state, false, reason);
}

void download_finished(WebKitDownload* download, gpointer /*user_data*/) {
  Download& state = state_of(download);
  if (state.failed) {
    return;
  }
  // The placeholder holds the name; only a placeholder that is still ours may
  // be replaced.
  const FileDescriptor folder = open_folder(state.folder);
  const bool ours = placeholder_is_ours(folder, state);
  const std::string partial_name = state.partial.substr(state.partial.rfind('/') + 1);
  int error = 0;
  if (ours && renameat(folder.get(), partial_name.c_str(), folder.get(), state.name.c_str()) == 0) {
    state.partial.clear();
    notify(download, state, true, {});
    return;
  }
  error = ours ? errno : EEXIST;
  state.claimed = false;
  // Someone else took the placeholder's place: move on to a free name, again
  // without replacing anything.
  if (error == EEXIST) {
    const std::string name = claim_free_name(state.suggested, kMaxTries, [&](const std::string& candidate) {
      if (renameat2(folder.get(), partial_name.c_str(), folder.get(), candidate.c_str(), RENAME_NOREPLACE) == 0) {
        return Claim::kClaimed;
      }
      error = errno;
      return error == EEXIST ? Claim::kTaken : Claim::kFailed;
    });
    if (!name.empty()) {
      state.name = name;
      state.partial.clear();
      notify(download, state, true, {});
      return;
    }
  }
  release_name(state);
  state.failed = true;
  notify(download, state, false, reason_for(error));
}

void on_download_started(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer /*user_data*/) {
  g_object_set_data_full(G_OBJECT(download), kStateKey, to_user_data(std::make_unique<Download>()),
                         free_user_data<Download>);
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(download_finished), nullptr);
}

}  // namespace

void save_downloads_to_download_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace torkvane::platform::gtk
