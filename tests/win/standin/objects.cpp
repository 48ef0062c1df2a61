// The WebView2 objects a host meets, played far enough to check the host:
// environment, controller, web view, settings, the event arguments, web
// resource requests and responses, and context menus. Every other method of
// their interfaces answers E_NOTIMPL (see make_stubs.py). Events are raised
// from the UI thread's message loop, never from inside the host's call.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <shobjidl.h>

#include "runtime.hpp"
#include "webview2_stubs.hpp"

namespace standin {
namespace {

// A COM object for interface I and those it extends.
template <class I>
class Object : public Stub<I> {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    for (const IID* known : Stub<I>::kIids) {
      if (IsEqualIID(iid, *known)) {
        *out = static_cast<I*>(this);
        AddRef();
        return S_OK;
      }
    }
    *out = nullptr;
    log_query_miss(Stub<I>::kName, iid);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 protected:
  virtual ~Object() = default;

 private:
  std::atomic<ULONG> references_{1};
};

template <class T, class... Args>
Com<T> make(Args&&... args) {
  return Com<T>::adopt(new T(std::forward<Args>(args)...));
}

HRESULT out_bool(BOOL* out, bool value) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = value ? TRUE : FALSE;
  return S_OK;
}

HRESULT out_string(LPWSTR* out, const std::wstring& value) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = co_string(value);
  return S_OK;
}

template <class T>
HRESULT out_value(T* out, T value) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = value;
  return S_OK;
}

// The host's handlers for one event, in the order they were added.
template <class Handler>
class Event {
 public:
  explicit Event(const char* name) : name_(name) {}

  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) {
      return E_POINTER;
    }
    if (call_fails(std::string("add_") + name_)) {
      return E_FAIL;
    }
    token->value = Runtime::get().next_token();
    handlers_.emplace_back(token->value, Com<Handler>::ref(handler));
    Line("add_handler").add("event", name_).write();
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token.value; });
    Line("remove_handler").add("event", name_).write();
    return S_OK;
  }
  template <class Sender, class Args>
  void raise(Sender* sender, Args* args) {
    const auto handlers = handlers_;  // a handler may remove itself
    for (const auto& entry : handlers) {
      const InCallback inside;
      const HRESULT result = entry.second->Invoke(sender, args);
      if (FAILED(result)) {
        Line("handler_failed").add("of", name_).hr(result).write();
      }
    }
  }
  [[nodiscard]] std::size_t size() const { return handlers_.size(); }

 private:
  const char* name_;
  std::vector<std::pair<std::int64_t, Com<Handler>>> handlers_;
};

bool wildcard_match(const wchar_t* pattern, const wchar_t* text) {
  if (*pattern == L'\0') {
    return *text == L'\0';
  }
  if (*pattern == L'*') {
    return wildcard_match(pattern + 1, text) || (*text != L'\0' && wildcard_match(pattern, text + 1));
  }
  return *text != L'\0' && (*pattern == *text || *pattern == L'?') && wildcard_match(pattern + 1, text + 1);
}

std::wstring without_fragment(const std::wstring& uri) {
  return uri.substr(0, uri.find(L'#'));
}

const char* kind_name(COREWEBVIEW2_NAVIGATION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_NAVIGATION_KIND_RELOAD:
      return "reload";
    case COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD:
      return "back_or_forward";
    default:
      return "new_document";
  }
}

// --- Settings -----------------------------------------------------------------

class Settings final : public Object<ICoreWebView2Settings8> {
  // Every setting of these interfaces is on by default, saving passwords aside.
  bool get(const std::string& name) const {
    return values_.contains(name) ? values_.at(name) : name != "IsPasswordAutosaveEnabled";
  }

 public:
  // A runtime older than ICoreWebView2Settings3 (runtime 90) has none of the later ones.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (Runtime::get().scenario().no_newer_settings) {
      for (const IID* newer : {&IID_ICoreWebView2Settings3, &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5,
                               &IID_ICoreWebView2Settings6, &IID_ICoreWebView2Settings7, &IID_ICoreWebView2Settings8}) {
        if (IsEqualIID(iid, *newer)) {
          *out = nullptr;
          log_query_miss("ICoreWebView2Settings (older runtime)", iid);
          return E_NOINTERFACE;
        }
      }
    }
    return Object<ICoreWebView2Settings8>::QueryInterface(iid, out);
  }

  // clang-format 14 and 19 lay out these macro bodies differently.
  // clang-format off
#define STANDIN_SETTING(Name)                                  \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { \
    return out_bool(value, get(#Name));                        \
  }                                                            \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {  \
    return put(#Name, value);                                  \
  }
  // clang-format on
  STANDIN_SETTING(IsScriptEnabled)
  STANDIN_SETTING(IsWebMessageEnabled)
  STANDIN_SETTING(AreDefaultScriptDialogsEnabled)
  STANDIN_SETTING(IsStatusBarEnabled)
  STANDIN_SETTING(AreDevToolsEnabled)
  STANDIN_SETTING(AreDefaultContextMenusEnabled)
  STANDIN_SETTING(AreHostObjectsAllowed)
  STANDIN_SETTING(IsZoomControlEnabled)
  STANDIN_SETTING(IsBuiltInErrorPageEnabled)
  STANDIN_SETTING(AreBrowserAcceleratorKeysEnabled)
  STANDIN_SETTING(IsPasswordAutosaveEnabled)
  STANDIN_SETTING(IsGeneralAutofillEnabled)
  STANDIN_SETTING(IsPinchZoomEnabled)
  STANDIN_SETTING(IsSwipeNavigationEnabled)
  STANDIN_SETTING(IsReputationCheckingRequired)
#undef STANDIN_SETTING

 private:
  HRESULT put(const std::string& name, BOOL value) {
    if (call_fails("put_" + name)) {
      return E_FAIL;
    }
    values_[name] = value != FALSE;
    Line("setting").add("name", name).add("value", value ? 1 : 0).write();
    return S_OK;
  }
  std::map<std::string, bool> values_;
};

// --- Web resource requests and responses ---------------------------------------

class ResponseHeaders final : public Object<ICoreWebView2HttpResponseHeaders> {
 public:
  HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) override {
    if (name == nullptr || value == nullptr) {
      return E_INVALIDARG;
    }
    headers.emplace_back(name, value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) override {
    return out_bool(contains, find(name) != nullptr);
  }
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
    const std::wstring* found = find(name);
    if (found == nullptr) {
      return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    return out_string(value, *found);
  }

  // "Name: value" lines separated by "\n", as CreateWebResourceResponse documents them: a
  // "\r" before it stays in the value (and shows in the log as a blank).
  void parse(const wchar_t* text) {
    std::wstringstream lines(text != nullptr ? text : L"");
    std::wstring line;
    while (std::getline(lines, line)) {
      const std::size_t colon = line.find(L':');
      if (colon == std::wstring::npos) {
        if (!line.empty()) {
          headers.emplace_back(line, L"(malformed)");
        }
        continue;
      }
      std::wstring value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(L' '));
      headers.emplace_back(line.substr(0, colon), value);
    }
  }

  std::vector<std::pair<std::wstring, std::wstring>> headers;

 private:
  const std::wstring* find(LPCWSTR name) const {
    for (const auto& [key, value] : headers) {
      if (name != nullptr && _wcsicmp(key.c_str(), name) == 0) {
        return &value;
      }
    }
    return nullptr;
  }
};

class Response final : public Object<ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, LPCWSTR reason, LPCWSTR headers)
      : content(Com<IStream>::ref(content)),
        status(status),
        reason(reason != nullptr ? reason : L""),
        headers(make<ResponseHeaders>()) {
    this->headers->parse(headers);
  }

  HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override { return content.copy_to(out); }
  HRESULT STDMETHODCALLTYPE put_Content(IStream* value) override {
    content = Com<IStream>::ref(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** out) override {
    return headers.copy_to(out);
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* out) override { return out_value(out, status); }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int value) override {
    status = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* out) override { return out_string(out, reason); }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR value) override {
    reason = value != nullptr ? value : L"";
    return S_OK;
  }

  Com<IStream> content;
  int status;
  std::wstring reason;
  Com<ResponseHeaders> headers;
};

class Request final : public Object<ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return out_string(out, uri_); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override { return out_string(out, L"GET"); }

 private:
  std::wstring uri_;
};

class ResourceRequestedArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  ResourceRequestedArgs(Com<Request> request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
      : request_(std::move(request)), context_(context) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    return request_.copy_to(out);
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** out) override {
    return response.copy_to(out);
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
    if (call_fails("put_Response")) {
      return E_FAIL;
    }
    // Only responses made by CreateWebResourceResponse are accepted, as in WebView2.
    response = Com<Response>::ref(dynamic_cast<Response*>(value));
    return value == nullptr || response ? S_OK : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* out) override {
    return out_value(out, context_);
  }

  Com<Response> response;

 private:
  Com<Request> request_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
};

// --- Navigation and process events ---------------------------------------------

class NavigationStartingArgs final : public Object<ICoreWebView2NavigationStartingEventArgs3> {
 public:
  NavigationStartingArgs(std::wstring uri, COREWEBVIEW2_NAVIGATION_KIND kind, bool user, UINT64 id)
      : uri_(std::move(uri)), kind_(kind), user_(user), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
    return out_string(out, Runtime::get().scenario().garble_uris ? uri_ + L'\xD800' : uri_);
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return out_bool(out, user_); }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* out) override { return out_bool(out, false); }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return out_bool(out, cancel); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override { return out_value(out, id_); }
  HRESULT STDMETHODCALLTYPE get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* out) override {
    return out_value(out, kind_);
  }

  bool cancel = false;

 private:
  std::wstring uri_;
  COREWEBVIEW2_NAVIGATION_KIND kind_;
  bool user_;
  UINT64 id_;
};

class NavigationCompletedArgs final : public Object<ICoreWebView2NavigationCompletedEventArgs2> {
 public:
  NavigationCompletedArgs(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS error, int http_status)
      : id_(id), success_(success), error_(error), http_status_(http_status) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* out) override { return out_bool(out, success_); }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* out) override {
    return out_value(out, error_);
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override { return out_value(out, id_); }
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* out) override { return out_value(out, http_status_); }

 private:
  UINT64 id_;
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS error_;
  int http_status_;
};

class ProcessFailedArgs final : public Object<ICoreWebView2ProcessFailedEventArgs2> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
    return out_value(out, kind_);
  }
  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* out) override {
    return out_value(out, kind_ == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE
                              ? COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE
                              : COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED);
  }
  HRESULT STDMETHODCALLTYPE get_ExitCode(int* out) override { return out_value(out, 1); }
  HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR* out) override { return out_string(out, L""); }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

class NewWindowArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return out_string(out, uri_); }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return out_bool(out, handled); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return out_bool(out, true); }

  bool handled = false;

 private:
  std::wstring uri_;
};

class BrowserExitedArgs final : public Object<ICoreWebView2BrowserProcessExitedEventArgs> {
 public:
  explicit BrowserExitedArgs(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* out) override {
    return out_value(out, kind_);
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* out) override { return out_value(out, UINT32{4242}); }

 private:
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind_;
};

// --- Context menus ---------------------------------------------------------------

class MenuItem final : public Object<ICoreWebView2ContextMenuItem> {
 public:
  MenuItem(std::wstring name, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind, INT32 id)
      : name(std::move(name)), kind_(kind), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* out) override { return out_string(out, name); }
  HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* out) override { return out_string(out, name); }
  HRESULT STDMETHODCALLTYPE get_CommandId(INT32* out) override { return out_value(out, id_); }
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* out) override {
    return out_value(out, kind_);
  }
  HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* out) override { return out_bool(out, true); }
  HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL* out) override { return out_bool(out, false); }

  std::wstring name;

 private:
  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind_;
  INT32 id_;
};

class MenuItems final : public Object<ICoreWebView2ContextMenuItemCollection> {
 public:
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* out) override {
    return out_value(out, static_cast<UINT32>(items.size()));
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** out) override {
    if (index >= items.size()) {
      return E_INVALIDARG;
    }
    return items[index].copy_to(out);
  }
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override {
    if (index >= items.size()) {
      return E_INVALIDARG;
    }
    items.erase(items.begin() + index);
    return S_OK;
  }

  std::vector<Com<MenuItem>> items;
};

class MenuTarget final : public Object<ICoreWebView2ContextMenuTarget> {
 public:
  MenuTarget(bool editable, std::wstring page) : editable_(editable), page_(std::move(page)) {}
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND* out) override {
    return out_value(out, COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND_PAGE);
  }
  HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* out) override { return out_bool(out, editable_); }
  HRESULT STDMETHODCALLTYPE get_IsRequestedForMainFrame(BOOL* out) override { return out_bool(out, true); }
  HRESULT STDMETHODCALLTYPE get_PageUri(LPWSTR* out) override { return out_string(out, page_); }
  HRESULT STDMETHODCALLTYPE get_FrameUri(LPWSTR* out) override { return out_string(out, page_); }
  HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL* out) override { return out_bool(out, false); }
  HRESULT STDMETHODCALLTYPE get_HasLinkText(BOOL* out) override { return out_bool(out, false); }
  HRESULT STDMETHODCALLTYPE get_HasSourceUri(BOOL* out) override { return out_bool(out, false); }
  HRESULT STDMETHODCALLTYPE get_HasSelection(BOOL* out) override { return out_bool(out, false); }

 private:
  bool editable_;
  std::wstring page_;
};

class ContextMenuArgs final : public Object<ICoreWebView2ContextMenuRequestedEventArgs> {
 public:
  ContextMenuArgs(Com<MenuItems> items, Com<MenuTarget> target) : items(std::move(items)), target_(std::move(target)) {}
  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** out) override {
    return items.copy_to(out);
  }
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** out) override {
    return target_.copy_to(out);
  }
  HRESULT STDMETHODCALLTYPE get_Location(POINT* out) override { return out_value(out, POINT{100, 100}); }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return out_bool(out, handled); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }

  Com<MenuItems> items;
  bool handled = false;

 private:
  Com<MenuTarget> target_;
};

// WebView2's default menus, by the item names its documentation lists ("-" is a separator).
const std::vector<std::wstring> kPageMenu = {L"back",         L"forward", L"reload",        L"-", L"saveAs", L"print",
                                             L"createQrCode", L"-",       L"inspectElement"};
const std::vector<std::wstring> kTextFieldMenu = {
    L"emoji",     L"-", L"undo",          L"redo", L"-", L"cut", L"copy", L"paste", L"pasteAndMatchStyle",
    L"selectAll", L"-", L"inspectElement"};

// --- The web view ------------------------------------------------------------------

class WebView;
WebView* current_view = nullptr;  // the view commands go to; not owned
class Environment;
Environment* current_environment = nullptr;  // the newest environment; not owned
// Raises the current environment's BrowserProcessExited.
void browser_process_exited(
    COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind = COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED);

class WebView final : public Object<ICoreWebView2_22> {
 public:
  WebView() : settings_(make<Settings>()) { current_view = this; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (Runtime::get().scenario().no_source_kinds && IsEqualIID(iid, IID_ICoreWebView2_22)) {
      *out = nullptr;
      log_query_miss("ICoreWebView2_22", iid);
      return E_NOINTERFACE;
    }
    return Object<ICoreWebView2_22>::QueryInterface(iid, out);
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override { return settings_.copy_to(out); }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return out_string(out, source_); }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    Line("navigate").add("uri", uri).inside().write();
    if (uri == nullptr) {
      return E_INVALIDARG;
    }
    if (closed_ || browser_lost_) {
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    if (call_fails("Navigate")) {
      return E_FAIL;
    }
    const std::optional<std::string>& lose = Runtime::get().scenario().lose_before_load;
    if (lose && !loaded_once_) {
      later([kind = *lose](WebView& view) { view.lose(kind); });
    } else {
      start_navigation(uri, COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT, false);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    Line("reload").inside().write();
    if (closed_ || browser_lost_) {
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    start_navigation(source_, COREWEBVIEW2_NAVIGATION_KIND_RELOAD, false);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    // As documented: it sees the main frame and same-origin frames only.
    return add_filter("AddWebResourceRequestedFilter", uri, context, "document,same_origin");
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilterWithRequestSourceKinds(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    return add_filter("AddWebResourceRequestedFilterWithRequestSourceKinds", uri, context,
                      kinds == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL ? "all" : std::to_string(kinds));
  }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri,
                                                             COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    Line("remove_filter").add("uri", uri).add("context", static_cast<std::int64_t>(context)).write();
    std::erase_if(filters_, [&](const auto& f) { return uri != nullptr && f.first == uri && f.second == context; });
    return S_OK;
  }

  // clang-format 14 and 19 lay out these macro bodies differently.
  // clang-format off
#define STANDIN_EVENT(Name, Handler)                                                               \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
    return Name##_.add(handler, token);                                                            \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override {                 \
    return Name##_.remove(token);                                                                  \
  }
  // clang-format on
  STANDIN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  STANDIN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  STANDIN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
  STANDIN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
  STANDIN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  STANDIN_EVENT(ContextMenuRequested, ICoreWebView2ContextMenuRequestedEventHandler)
#undef STANDIN_EVENT

  // --- What the page and the runtime do, on the test's command ---

  // One line of commands.txt:
  //   request <url> [context]        the page requests a resource (context: a number, by default
  //                                  from the extension); the host's answer is logged
  //   reload                         the page reloads its document (F5, location.reload())
  //   navigate <url> [reload|back]   the page navigates (a link, a fragment, a download)
  //   context_menu page|text         the user opens the menu of a page area or of a text field
  //   lose render|browser|unresponsive   a web process is lost or hangs
  //   browser_exits normal           BrowserProcessExited of a normal exit, without ProcessFailed
  //   new_window <url>               the page opens a window
  void command(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    std::string argument;
    std::string extra;
    words >> verb >> argument >> extra;
    if (closed_) {
      Line("command_ignored").add("line", line).add("why", "closed").write();
    } else if (verb == "request") {
      request(wide(argument), extra.empty() ? context_for(argument)
                                            : static_cast<COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(std::atoi(extra.c_str())));
    } else if (verb == "reload") {
      start_navigation(source_, COREWEBVIEW2_NAVIGATION_KIND_RELOAD, true);
    } else if (verb == "navigate") {
      start_navigation(wide(argument),
                       extra == "reload" ? COREWEBVIEW2_NAVIGATION_KIND_RELOAD
                       : extra == "back" ? COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD
                                         : COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT,
                       true);
    } else if (verb == "context_menu") {
      context_menu(argument == "text");
    } else if (verb == "lose") {
      lose(argument, extra);
    } else if (verb == "browser_exits" && argument == "normal") {
      browser_process_exited(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL);
    } else if (verb == "new_window") {
      new_window(wide(argument));
    } else {
      Line("command_ignored").add("line", line).add("why", "unknown").write();
    }
  }

  HRESULT add_filter(const std::string& call, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                     const std::string& sources) {
    Line("add_filter")
        .add("call", call)
        .add("uri", uri)
        .add("context", static_cast<std::int64_t>(context))
        .add("sources", sources)
        .write();
    if (uri == nullptr) {
      return E_INVALIDARG;
    }
    if (call_fails(call)) {
      return E_FAIL;
    }
    filters_.emplace_back(uri, context);
    return S_OK;
  }

  void close() {
    closed_ = true;
    if (current_view == this) {
      current_view = nullptr;
    }
  }

 private:
  ~WebView() override {
    if (current_view == this) {
      current_view = nullptr;
    }
  }

  // Runs `task` from the message loop while this view lives on.
  template <class Task>
  void later(Task task) {
    Runtime::get().post([view = Com<WebView>::ref(this), task] {
      if (!view->closed_) {
        task(*view.get());
      }
    });
  }

  static COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_for(const std::string& uri) {
    const std::string path = uri.substr(0, uri.find_first_of("?#"));
    if (path.ends_with(".js")) {
      return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT;
    }
    if (path.ends_with(".css")) {
      return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET;
    }
    if (path.ends_with(".svg")) {
      return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE;
    }
    return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
  }

  void start_navigation(const std::wstring& uri, COREWEBVIEW2_NAVIGATION_KIND kind, bool user) {
    later([uri, kind, user](WebView& view) { view.play_navigation(uri, kind, user); });
  }

  // A main-frame navigation as WebView2 runs it: NavigationStarting, then the
  // document's request through the resource filter, then NavigationCompleted.
  void play_navigation(const std::wstring& uri, COREWEBVIEW2_NAVIGATION_KIND kind, bool user) {
    const UINT64 id = ++navigation_id_;
    const Com<NavigationStartingArgs> args = make<NavigationStartingArgs>(uri, kind, user, id);
    NavigationStarting_.raise(this, args.get());
    Line("navigation_starting")
        .add("id", static_cast<std::int64_t>(id))
        .add("uri", uri.c_str())
        .add("kind", kind_name(kind))
        .add("user", user ? 1 : 0)
        .add("cancelled", args->cancel ? 1 : 0)
        .write();
    if (args->cancel) {
      complete(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0);
      return;
    }
    if (const std::optional<int> fails = Runtime::get().scenario().start_document_fails; fails && !loaded_once_) {
      complete(id, false, static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(*fails), 0);
      return;
    }
    if (uri.find(L'#') != std::wstring::npos && without_fragment(uri) == without_fragment(source_) &&
        kind != COREWEBVIEW2_NAVIGATION_KIND_RELOAD) {
      source_ = uri;  // within the document: nothing is requested
      complete(id, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200);
      return;
    }
    const std::optional<int> status = request(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT);
    if (status == 200) {
      source_ = uri;
      loaded_once_ = true;
      complete(id, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200);
    } else {
      complete(id, false, status ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT,
               status.value_or(0));
    }
  }

  void complete(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS error, int http_status) {
    Line("navigation_completed")
        .add("id", static_cast<std::int64_t>(id))
        .add("success", success ? 1 : 0)
        .add("error", static_cast<std::int64_t>(error))
        .add("status", http_status)
        .write();
    const Com<NavigationCompletedArgs> args = make<NavigationCompletedArgs>(id, success, error, http_status);
    NavigationCompleted_.raise(this, args.get());
  }

  bool filtered(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const {
    return std::any_of(filters_.begin(), filters_.end(), [&](const auto& filter) {
      return (filter.second == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.second == context) &&
             wildcard_match(filter.first.c_str(), uri.c_str());
    });
  }

  // One request through the host's resource handler; the answer's status, or
  // nothing when the host left it to the network.
  std::optional<int> request(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    const std::int64_t sequence = Runtime::get().next_sequence();
    const bool own_scheme = uri.starts_with(L"blob:") || uri.starts_with(L"data:");
    if (!filtered(uri, context)) {
      Line("unfiltered").add("seq", sequence).add("uri", uri.c_str()).write();
      if (!own_scheme) {
        Line("network_fetch").add("seq", sequence).add("uri", uri.c_str()).write();
      }
      return std::nullopt;
    }
    const Com<ResourceRequestedArgs> args = make<ResourceRequestedArgs>(make<Request>(uri), context);
    WebResourceRequested_.raise(this, args.get());
    if (!args->response) {
      Line("no_response").add("seq", sequence).add("uri", uri.c_str()).write();
      // blob: and data: are WebView2's own; anything else goes out to the network.
      if (!own_scheme) {
        Line("network_fetch").add("seq", sequence).add("uri", uri.c_str()).write();
      }
      return std::nullopt;
    }
    const Response& response = *args->response.get();
    const std::string body_name = "body-" + std::to_string(sequence) + ".bin";
    const std::int64_t bytes = save_body(response.content.get(), body_name);
    Line line("response");
    line.add("seq", sequence)
        .add("uri", uri.c_str())
        .add("status", response.status)
        .add("reason", response.reason.c_str());
    for (const auto& [name, value] : response.headers->headers) {
      line.add("header:" + utf8(name.c_str()), value.c_str());
    }
    line.add("body", body_name).add("bytes", bytes).write();
    return response.status;
  }

  // Reads the body from the stream's current position, as WebView2 does, into a file of the folder.
  static std::int64_t save_body(IStream* content, const std::string& name) {
    std::string body;
    if (content != nullptr) {
      char buffer[65536];
      ULONG got = 0;
      while (SUCCEEDED(content->Read(buffer, sizeof buffer, &got)) && got > 0) {
        body.append(buffer, got);
      }
    }
    const std::wstring path = Runtime::get().file(name);
    if (!path.empty()) {
      HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &written, nullptr);
        CloseHandle(file);
      }
    }
    return content != nullptr ? static_cast<std::int64_t>(body.size()) : -1;
  }

  void context_menu(bool text_field) {
    const Com<MenuItems> items = make<MenuItems>();
    INT32 id = 0;
    for (const std::wstring& name : text_field ? kTextFieldMenu : kPageMenu) {
      const bool separator = name == L"-";
      items->items.push_back(make<MenuItem>(
          separator ? L"separator" : name,
          separator ? COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR : COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND,
          ++id));
    }
    const Com<ContextMenuArgs> args = make<ContextMenuArgs>(items, make<MenuTarget>(text_field, source_));
    ContextMenuRequested_.raise(this, args.get());
    std::string kept;
    for (const Com<MenuItem>& item : args->items->items) {
      if (!kept.empty()) {
        kept += ',';
      }
      kept += item->name == L"separator" ? std::string("-") : utf8(item->name.c_str());
    }
    Line("context_menu")
        .add("target", text_field ? "text" : "page")
        .add("kept", kept)
        .add("handled", args->handled ? 1 : 0)
        .write();
  }

  void lose(const std::string& which, const std::string& order = "") {
    const COREWEBVIEW2_PROCESS_FAILED_KIND kind =
        which == "browser"        ? COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED
        : which == "unresponsive" ? COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE
                                  : COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
    Line("process_failed").add("kind", which).write();
    // Without its browser process the view is gone for good; a render process is started again on the next load.
    const bool browser = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    if (browser) {
      browser_lost_ = true;
      // The two come in no fixed order: "browser exited_first" raises BrowserProcessExited before.
      if (order == "exited_first") {
        browser_process_exited();
      }
    }
    const Com<ProcessFailedArgs> args = make<ProcessFailedArgs>(kind);
    ProcessFailed_.raise(this, args.get());
    if (browser && order != "exited_first") {
      browser_process_exited();
    }
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
      // As documented: a new render process is made and navigated to an error page.
      later([](WebView& view) { view.show_error_page(); });
    }
  }

  // WebView2's error page after a lost page: a navigation of its own that fails.
  void show_error_page() {
    const UINT64 id = ++navigation_id_;
    const Com<NavigationStartingArgs> args =
        make<NavigationStartingArgs>(source_, COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT, false, id);
    NavigationStarting_.raise(this, args.get());
    Line("error_page").add("id", static_cast<std::int64_t>(id)).add("uri", source_.c_str()).write();
    complete(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR, 0);
  }

  void new_window(const std::wstring& uri) {
    const Com<NewWindowArgs> args = make<NewWindowArgs>(uri);
    NewWindowRequested_.raise(this, args.get());
    Line("new_window").add("uri", uri.c_str()).add("handled", args->handled ? 1 : 0).write();
  }

  Com<Settings> settings_;
  std::wstring source_ = L"about:blank";
  std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> filters_;
  UINT64 navigation_id_ = 0;
  bool loaded_once_ = false;
  bool closed_ = false;
  bool browser_lost_ = false;
  Event<ICoreWebView2NavigationStartingEventHandler> NavigationStarting_{"NavigationStarting"};
  Event<ICoreWebView2NavigationCompletedEventHandler> NavigationCompleted_{"NavigationCompleted"};
  Event<ICoreWebView2WebResourceRequestedEventHandler> WebResourceRequested_{"WebResourceRequested"};
  Event<ICoreWebView2ProcessFailedEventHandler> ProcessFailed_{"ProcessFailed"};
  Event<ICoreWebView2NewWindowRequestedEventHandler> NewWindowRequested_{"NewWindowRequested"};
  Event<ICoreWebView2ContextMenuRequestedEventHandler> ContextMenuRequested_{"ContextMenuRequested"};
};

// --- Controller and environment ------------------------------------------------------

class Controller final : public Object<ICoreWebView2Controller4> {
 public:
  explicit Controller(HWND parent) : parent_(parent), view_(make<WebView>()) {}

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* out) override { return out_bool(out, visible_); }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
    visible_ = value != FALSE;
    Line("visible").add("value", visible_ ? 1 : 0).write();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* out) override { return out_value(out, bounds_); }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    bounds_ = value;
    Line("bounds")
        .add("left", value.left)
        .add("top", value.top)
        .add("right", value.right)
        .add("bottom", value.bottom)
        .write();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    Line("move_focus").add("reason", static_cast<std::int64_t>(reason)).write();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* out) override { return out_value(out, parent_); }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    Line("parent_moved").write();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override {
    Line("background").add("rgb", (color.R << 16) | (color.G << 8) | color.B).write();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* out) override { return out_bool(out, allow_drop_); }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override {
    if (call_fails("put_AllowExternalDrop")) {
      return E_FAIL;
    }
    allow_drop_ = value != FALSE;
    Line("setting").add("name", "AllowExternalDrop").add("value", allow_drop_ ? 1 : 0).write();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    Line("close").inside().write();
    view_->close();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override { return view_.copy_to(out); }

 private:
  HWND parent_;
  Com<WebView> view_;
  RECT bounds_{};
  bool visible_ = true;
  bool allow_drop_ = true;
};

class Environment final : public Object<ICoreWebView2Environment5> {
 public:
  Environment() { current_environment = this; }

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    Line("create_controller").add("parent_is_window", IsWindow(parent) ? 1 : 0).inside().write();
    if (handler == nullptr) {
      return E_POINTER;
    }
    if (lost_) {
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    if (const std::optional<HRESULT> fails = Runtime::get().scenario().controller_fails_on_close) {
      Runtime::get().post_when_destroyed(
          parent, [fails, handler = Com<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::ref(handler)] {
            const InCallback inside;
            Line("controller_created").hr(*fails).write();
            handler->Invoke(*fails, nullptr);
          });
      return S_OK;
    }
    Runtime::get().post(
        [parent, handler = Com<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::ref(handler)] {
          const std::optional<HRESULT> fails = Runtime::get().scenario().controller_fails;
          const InCallback inside;
          if (fails) {
            Line("controller_created").hr(*fails).write();
            handler->Invoke(*fails, nullptr);
            return;
          }
          const Com<Controller> controller = make<Controller>(parent);
          Runtime::get().watch_commands([](const std::string& line) {
            Line("command").add("line", line).write();
            if (current_view != nullptr) {
              current_view->command(line);
            } else {
              Line("command_ignored").add("line", line).add("why", "no view").write();
            }
          });
          Line("controller_created").hr(S_OK).write();
          handler->Invoke(S_OK, controller.get());
        });
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (call_fails("CreateWebResourceResponse")) {
      *out = nullptr;
      return E_FAIL;
    }
    return make<Response>(content, status, reason, headers).copy_to(out);
  }

  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* out) override { return out_string(out, L"120.0.2210.91"); }

  HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return BrowserProcessExited_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) override {
    return BrowserProcessExited_.remove(token);
  }

  void browser_exited(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) {
    const bool normal = kind == COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL;
    lost_ = lost_ || !normal;
    Line("browser_exited").add("kind", normal ? "normal" : "failed").write();
    const Com<BrowserExitedArgs> args = make<BrowserExitedArgs>(kind);
    BrowserProcessExited_.raise(this, args.get());
  }

 private:
  ~Environment() override {
    if (current_environment == this) {
      current_environment = nullptr;
    }
  }

  bool lost_ = false;
  Event<ICoreWebView2BrowserProcessExitedEventHandler> BrowserProcessExited_{"BrowserProcessExited"};
};

void browser_process_exited(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) {
  if (current_environment != nullptr) {
    current_environment->browser_exited(kind);
  }
}

}  // namespace

// Reads the host's environment options as the loader does: every option of
// each interface the runtime knows, each logged as "option".
void read_options(ICoreWebView2EnvironmentOptions* options) {
  const auto text_option = [](const char* name, HRESULT result, LPWSTR value) {
    Line("option").add("name", name).add("value", SUCCEEDED(result) ? utf8(value) : "(failed)").write();
    CoTaskMemFree(value);
  };
  LPWSTR text = nullptr;
  HRESULT result = options->get_AdditionalBrowserArguments(&text);
  text_option("AdditionalBrowserArguments", result, text);
  text = nullptr;
  result = options->get_Language(&text);
  text_option("Language", result, text);
  text = nullptr;
  result = options->get_TargetCompatibleBrowserVersion(&text);
  text_option("TargetCompatibleBrowserVersion", result, text);
  BOOL flag = FALSE;
  result = options->get_AllowSingleSignOnUsingOSPrimaryAccount(&flag);
  Line("option").add("name", "AllowSingleSignOnUsingOSPrimaryAccount").add("value", flag ? 1 : 0).write();
  if (Runtime::get().scenario().no_newer_options) {
    return;  // a runtime older than ICoreWebView2EnvironmentOptions3 (runtime 109) asks for none of it
  }
  ICoreWebView2EnvironmentOptions3* crash = nullptr;
  if (SUCCEEDED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions3, reinterpret_cast<void**>(&crash)))) {
    flag = FALSE;
    result = crash->get_IsCustomCrashReportingEnabled(&flag);
    Line("option").add("name", "IsCustomCrashReportingEnabled").add("value", SUCCEEDED(result) && flag ? 1 : 0).write();
    crash->Release();
  }
}

namespace {

int compare_versions(const wchar_t* a, const wchar_t* b) {
  while (*a != L'\0' || *b != L'\0') {
    wchar_t* a_end = nullptr;
    wchar_t* b_end = nullptr;
    const unsigned long x = std::wcstoul(a, &a_end, 10);
    const unsigned long y = std::wcstoul(b, &b_end, 10);
    if (x != y) {
      return x < y ? -1 : 1;
    }
    a = *a_end == L'.' ? a_end + 1 : a_end;
    b = *b_end == L'.' ? b_end + 1 : b_end;
    if (a == a_end && b == b_end) {
      break;
    }
  }
  return 0;
}

}  // namespace
}  // namespace standin

// --- The loader's exports ----------------------------------------------------------------

using standin::Line;
using standin::Runtime;

STDAPI CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                ICoreWebView2EnvironmentOptions* options,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  PWSTR app_id = nullptr;
  const HRESULT app_id_result = GetCurrentProcessExplicitAppUserModelID(&app_id);
  const std::string app_id_text = SUCCEEDED(app_id_result) ? standin::utf8(app_id) : std::string();
  CoTaskMemFree(app_id);
  Line("create_environment")
      .add("browser_folder", browser_folder)
      .add("user_data", user_data_folder)
      .add("options", options != nullptr ? "set" : "null")
      .add("app_id", app_id_text)
      .add("app_id_hr", static_cast<std::int64_t>(static_cast<std::uint32_t>(app_id_result)))
      .inside()
      .write();
  if (options != nullptr) {
    standin::read_options(options);
  }
  if (handler == nullptr) {
    return E_POINTER;
  }
  if (Runtime::get().scenario().no_runtime) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);  // what the loader answers without a runtime
  }
  Runtime::get().post(
      [handler = standin::Com<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::ref(handler)] {
        const standin::InCallback inside;
        if (const std::optional<HRESULT> fails = Runtime::get().scenario().environment_fails) {
          Line("environment_created").hr(*fails).write();
          handler->Invoke(*fails, nullptr);
          return;
        }
        const standin::Com<standin::Environment> environment = standin::make<standin::Environment>();
        Line("environment_created").hr(S_OK).write();
        handler->Invoke(S_OK, environment.get());
      });
  return S_OK;
}

STDAPI CreateCoreWebView2Environment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return CreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, handler);
}

STDAPI GetAvailableCoreWebView2BrowserVersionStringWithOptions(PCWSTR browser_folder,
                                                               ICoreWebView2EnvironmentOptions* /*options*/,
                                                               LPWSTR* version) {
  Line("version_query").add("browser_folder", browser_folder).write();
  if (version == nullptr) {
    return E_POINTER;
  }
  if (Runtime::get().scenario().no_runtime) {
    *version = nullptr;
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  *version = standin::co_string(L"120.0.2210.91");
  return S_OK;
}

STDAPI GetAvailableCoreWebView2BrowserVersionString(PCWSTR browser_folder, LPWSTR* version) {
  return GetAvailableCoreWebView2BrowserVersionStringWithOptions(browser_folder, nullptr, version);
}

STDAPI CompareBrowserVersions(PCWSTR version1, PCWSTR version2, int* result) {
  if (version1 == nullptr || version2 == nullptr || result == nullptr) {
    return E_INVALIDARG;
  }
  *result = standin::compare_versions(version1, version2);
  return S_OK;
}
