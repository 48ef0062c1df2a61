#include "platform/win/context_menu.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "platform/navigation.hpp"
#include "platform/win/handler.hpp"

namespace torkvane::platform::win {
namespace {

// WebView2 names its entries in English lower camel case, whatever the
// display language.
MenuEntry entry_of(ICoreWebView2ContextMenuItem* item) {
  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
  item->get_Kind(&kind);
  if (kind == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR) {
    return MenuEntry::separator;
  }
  CoTaskString name;
  item->get_Name(name.put());
  constexpr std::array<std::wstring_view, 9> kEditing = {
      L"undo", L"redo", L"cut", L"copy", L"paste", L"pasteAndMatchStyle", L"selectAll", L"spellCheck", L"emoji"};
  for (const std::wstring_view editing : kEditing) {
    if (editing == name.get()) {
      return MenuEntry::editing;
    }
  }
  return MenuEntry::other;
}

}  // namespace

HRESULT keep_context_menu_to_editing(ICoreWebView2* view, const HandlerFailure& failed) {
  const ComPtr<ICoreWebView2_11> menus = ComPtr<ICoreWebView2>::ref(view).query<ICoreWebView2_11>();
  if (!menus) {
    return S_OK;
  }
  EventRegistrationToken token{};
  return menus->add_ContextMenuRequested(
      make_handler<ICoreWebView2ContextMenuRequestedEventHandler>(
          [](ICoreWebView2* /*sender*/, ICoreWebView2ContextMenuRequestedEventArgs* args) -> HRESULT {
            ComPtr<ICoreWebView2ContextMenuItemCollection> items;
            UINT32 count = 0;
            if (FAILED(args->get_MenuItems(items.put())) || FAILED(items->get_Count(&count))) {
              return S_OK;
            }
            std::vector<MenuEntry> entries;
            for (UINT32 i = 0; i < count; ++i) {
              ComPtr<ICoreWebView2ContextMenuItem> item;
              entries.push_back(SUCCEEDED(items->GetValueAtIndex(i, item.put())) ? entry_of(item.get())
                                                                                 : MenuEntry::other);
            }
            const std::vector<bool> kept = kept_menu_entries(entries);
            // From the end, so the indices still to come stay valid.
            for (UINT32 i = count; i-- > 0;) {
              if (!kept[i]) {
                items->RemoveValueAtIndex(i);
              }
            }
            bool any = false;
            for (const bool k : kept) {
              any = any || k;
            }
            if (!any) {
              args->put_Handled(TRUE);  // no menu at all
            }
            return S_OK;
          },
          failed)
          .get(),
      &token);
}

}  // namespace torkvane::platform::win
