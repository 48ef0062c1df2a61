#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace torkvane::platform {

// Whether the web view may go to `uri`. The whole workspace lives in one
// document and is kept nowhere else, so leaving it (for a file or a link
// dropped on the window, say) would throw the user's work away. Addresses on
// the private `origin` stay reachable, and so do blob: addresses, which carry
// the files the document hands over as downloads.
bool navigation_allowed(std::string_view uri, std::string_view origin);

enum class NavigationKind : std::uint8_t { link, form, back_forward, reload, other };

struct Navigation {
  std::string_view target;   // the address asked for
  std::string_view current;  // the address the view shows now
  NavigationKind kind = NavigationKind::other;
  // The shell itself is loading the start document: its first load, or a
  // recovery after the web process was lost.
  bool shell_load = false;
};

// The same, and once the start document has loaded, no load of it or of any
// other page replaces it: that would empty the workspace just as well. Moving
// within the document (a fragment) and downloads stay allowed.
bool navigation_allowed(const Navigation& navigation, std::string_view origin);

// One entry of the web view's context menu, as far as keeping it goes.
enum class MenuEntry : std::uint8_t {
  separator,
  editing,  // cut, copy, paste, select all, spelling and input methods: they act on the page's text
  other,    // navigates, reloads, opens, downloads, inspects or plays
};

// Which entries of a context menu stay: the editing ones, with separators only
// between two groups that stay. No menu at all when nothing is left.
std::vector<bool> kept_menu_entries(std::span<const MenuEntry> entries);

}  // namespace torkvane::platform
