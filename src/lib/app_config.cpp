#include "lib/app_config.hpp"

#include "lib/default_icon.hpp"
#include "store/document_request.hpp"
#include "store/document_table.hpp"

namespace torkvane {

Result<AppConfig> build_app_config() {
  AppConfig config;
  config.shell.product_name = "Torkvane";
  config.shell.version = TORKVANE_VERSION;  // CMake's project version
  config.shell.identifier = "com.torkvane.app";
  config.shell.default_icon = {.width = kDefaultIconSize, .height = kDefaultIconSize, .rgba = default_icon_rgba()};
  config.shell.documents = &store::ui_documents();

  config.main_window.label = "main";
  config.main_window.title = "Torkvane";
  config.main_window.inner_width = 1200;
  config.main_window.inner_height = 800;
  config.main_window.resizable = true;
  config.main_window.centered = false;
  config.main_window.start_document = std::string(store::kStartDocument);

  if (store::find_entry(*config.shell.documents, store::kStartDocument) == nullptr) {
    return Error{"the document store holds no start document"};
  }
  return config;
}

}  // namespace torkvane
