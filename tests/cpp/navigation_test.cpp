#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/navigation.hpp"
#include "platform/shell.hpp"

namespace torkvane::platform {
namespace {

std::string at(std::string_view rest) {
  return std::string(kPrivateOrigin) + std::string(rest);
}

TEST(Navigation, StaysOnThePrivateOriginAndItsDownloads) {
  const std::vector<std::pair<std::string, bool>> cases{
      {at(""), true},
      {at("/"), true},
      {at("/index.html"), true},
      {at("?x=1"), true},
      {at("#top"), true},
      {"blob:" + at("/5c6e1d0a-2f7b-4c1e-9d8a-0b1c2d3e4f50"), true},
      // A file dropped on the window, links, and look-alike hosts.
      {"file:///home/user/run.csv", false},
      {"https://example.com/", false},
      {at(".example.com/"), false},
      {at("x/index.html"), false},
      {"torkvane://other/index.html", false},
      {"about:blank", false},
      {"data:text/html,<p>x</p>", false},
      {"", false},
  };
  for (const auto& [uri, allowed] : cases) {
    EXPECT_EQ(navigation_allowed(uri, kPrivateOrigin), allowed) << uri;
  }
}

TEST(Navigation, KeepsTheStartDocumentOnceItHasLoaded) {
  using enum NavigationKind;
  const std::string start = at("/index.html");
  struct Case {
    std::string target;
    std::string current;
    NavigationKind kind;
    bool shell_load;
    bool allowed;
  };
  const std::vector<Case> cases{
      // The shell's own loads: the first one, and a recovery from the page that was lost.
      {start, "", other, true, true},
      {start, start, other, true, true},
      {start, start, reload, true, true},
      // Never elsewhere, not even for the shell.
      {"https://example.com/", start, other, true, false},
      // The page reloading itself, or loading any page of the origin, would empty the workspace.
      {start, start, reload, false, false},
      {start + "#chart", start + "#chart", reload, false, false},
      {start, start, other, false, false},
      {start, start, link, false, false},
      {at("/"), start, other, false, false},
      {at("/favicon.svg"), start, link, false, false},
      {at("/index.html?x=1"), start, form, false, false},
      {start, start + "#chart", back_forward, false, false},
      // Moving within the document, and downloads, stay.
      {start + "#chart", start, link, false, true},
      {start + "#top", start + "#chart", other, false, true},
      {start + "#chart", start, back_forward, false, true},
      {at("/other.html#chart"), start, link, false, false},
      {"blob:" + at("/5c6e1d0a-2f7b-4c1e-9d8a-0b1c2d3e4f50"), start, link, false, true},
  };
  for (const Case& c : cases) {
    const Navigation navigation{c.target, c.current, c.kind, c.shell_load};
    EXPECT_EQ(navigation_allowed(navigation, kPrivateOrigin), c.allowed)
        << c.target << " from " << c.current << " kind " << static_cast<int>(c.kind) << " shell " << c.shell_load;
  }
}

TEST(ContextMenu, KeepsTheEditingEntriesWithTidySeparators) {
  constexpr auto kSep = MenuEntry::separator;
  constexpr auto kEdit = MenuEntry::editing;
  constexpr auto kOther = MenuEntry::other;
  const std::vector<std::pair<std::vector<MenuEntry>, std::vector<bool>>> cases{
      // The page's plain menu: back, forward, stop, reload. Nothing stays.
      {{kOther, kOther, kOther, kOther}, {false, false, false, false}},
      // A text field: cut, copy, paste, delete | select all | input methods, unicode.
      {{kEdit, kEdit, kEdit, kEdit, kSep, kEdit, kSep, kEdit, kEdit},
       {true, true, true, true, true, true, true, true, true}},
      // A selection on the page: copy | back, forward, stop, reload | inspect.
      {{kEdit, kSep, kOther, kOther, kOther, kOther, kSep, kOther},
       {true, false, false, false, false, false, false, false}},
      // A link: open, open in new window, download | copy link address | back ...
      {{kOther, kOther, kOther, kSep, kEdit, kSep, kOther}, {false, false, false, false, true, false, false}},
      // Separators around dropped groups collapse to one between kept groups.
      {{kEdit, kSep, kOther, kSep, kEdit}, {true, true, false, false, true}},
      {{kSep, kEdit, kSep, kSep, kEdit, kSep}, {false, true, true, false, true, false}},
      {{}, {}},
  };
  for (const auto& [entries, kept] : cases) {
    EXPECT_EQ(kept_menu_entries(entries), kept) << ::testing::PrintToString(entries);
  }
}

}  // namespace
}  // namespace torkvane::platform
