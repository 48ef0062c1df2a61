#include "platform/navigation.hpp"

namespace torkvane::platform {
namespace {

std::string_view without_fragment(std::string_view uri) {
  return uri.substr(0, uri.find('#'));
}

}  // namespace

bool navigation_allowed(std::string_view uri, std::string_view origin) {
  if (uri.starts_with("blob:")) {
    return true;
  }
  if (!uri.starts_with(origin)) {
    return false;
  }
  // "torkvane://localhost.example/" shares the prefix but is another host.
  const std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool navigation_allowed(const Navigation& navigation, std::string_view origin) {
  if (!navigation_allowed(navigation.target, origin)) {
    return false;
  }
  if (navigation.shell_load || navigation.target.starts_with("blob:")) {
    return true;
  }
  // A fragment of the document that shows: the page moves within itself.
  return navigation.kind != NavigationKind::reload && navigation.target.find('#') != std::string_view::npos &&
         without_fragment(navigation.target) == without_fragment(navigation.current);
}

std::vector<bool> kept_menu_entries(std::span<const MenuEntry> entries) {
  std::vector<bool> kept(entries.size(), false);
  bool any = false;
  std::size_t pending_separator = entries.size();  // none
  for (std::size_t i = 0; i < entries.size(); ++i) {
    switch (entries[i]) {
      case MenuEntry::separator:
        if (any && pending_separator == entries.size()) {
          pending_separator = i;
        }
        break;
      case MenuEntry::editing:
        if (pending_separator != entries.size()) {
          kept[pending_separator] = true;
          pending_separator = entries.size();
        }
        kept[i] = true;
        any = true;
        break;
      case MenuEntry::other:
        break;
    }
  }
  return kept;
}

}  // namespace torkvane::platform
