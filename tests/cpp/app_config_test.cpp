/*
 * Checks the built application config against fixed expectations: the shell's identity and
 * document table, the main window's options, and the default icon's pixels. Each test builds its
 * own config and stops at once if that fails, since the value is read right after.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/app_config.hpp"
#include "lib/default_icon.hpp"
#include "store/document_table.hpp"

namespace torkvane {
namespace {

TEST(AppConfig, HoldsTheFixedValues) {
  const Result<AppConfig> built = build_app_config();
  ASSERT_TRUE(built.ok()) << built.error().message;
  const AppConfig& config = built.value();
  EXPECT_EQ(config.shell.product_name, "Torkvane");
  EXPECT_EQ(config.shell.version, "0.1.0");
  EXPECT_EQ(config.shell.identifier, "com.torkvane.app");
  // Compares addresses: the config must point at the generated table itself, not at a copy.
  EXPECT_EQ(config.shell.documents, &store::ui_documents());

  const platform::WindowOptions& window = config.main_window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Torkvane");
  EXPECT_EQ(window.inner_width, 1200);
  EXPECT_EQ(window.inner_height, 800);
  EXPECT_TRUE(window.resizable);
  EXPECT_FALSE(window.centered);
  EXPECT_EQ(window.start_document, "/index.html");
}

TEST(AppConfig, DefaultIconIsThe32PixelProgramIconAsRgba) {
  const Result<AppConfig> built = build_app_config();
  ASSERT_TRUE(built.ok());
  const platform::Icon& icon = built.value().shell.default_icon;
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  // Stops the test on a wrong size, because the pixel reads below index up to byte 4095. Pixel
  // (16, 28) starts at (28 * 32 + 16) * 4 = 3648.
  ASSERT_EQ(icon.rgba.size(), 32U * 32U * 4U);
  // A rounded tile: transparent corners, an opaque dark centre, and the pulse line in #00E5FF.
  const auto pixel = [&](int x, int y) { return icon.rgba.subspan(static_cast<std::size_t>((y * 32) + x) * 4, 4); };
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(31, 31)[3], 0);
  EXPECT_EQ(pixel(16, 28)[3], 255);
  // Dark means that the three channels average below 48.
  EXPECT_LT(pixel(16, 28)[0] + pixel(16, 28)[1] + pixel(16, 28)[2], 3 * 48);
  bool has_line_colour = false;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const auto p = pixel(x, y);
      // The bounds leave room around the line colour's 0, 229 and 255: below 16, above 208 and
      // above 240, fully opaque.
      has_line_colour = has_line_colour || (p[0] < 16 && p[1] > 0xd0 && p[2] > 0xf0 && p[3] == 255);
    }
  }
  EXPECT_TRUE(has_line_colour);
}

}  // namespace
}  // namespace torkvane
