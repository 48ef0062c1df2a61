#include "platform/win/window_icon.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace torkvane::platform::win {
namespace {

struct DeleteBitmap {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, DeleteBitmap>;

}  // namespace

Result<IconHandle> make_icon(const Icon& icon) {
  const auto pixels = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
  if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != pixels * 4) {
    return Error{"the default window icon is not " + std::to_string(icon.width) + "x" + std::to_string(icon.height) +
                 " RGBA"};
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = icon.width;
  header.bV5Height = -icon.height;  // top-down, as the pixels come
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  void* bits = nullptr;
  const BitmapHandle color(
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!color || bits == nullptr) {
    return Error{"failed to create the window icon's bitmap"};
  }
  // Icons take straight (not premultiplied) alpha in BGRA order.
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < pixels; ++i) {
    out[i * 4 + 0] = icon.rgba[i * 4 + 2];
    out[i * 4 + 1] = icon.rgba[i * 4 + 1];
    out[i * 4 + 2] = icon.rgba[i * 4 + 0];
    out[i * 4 + 3] = icon.rgba[i * 4 + 3];
  }
  // The mask is unused where the colour bitmap has alpha, but must exist. Zero: the colour bitmap shows everywhere.
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>((icon.width + 15) / 16 * 2 * icon.height), 0);
  const BitmapHandle mask(CreateBitmap(icon.width, icon.height, 1, 1, zeros.data()));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color.get();
  info.hbmMask = mask.get();
  HICON made = CreateIconIndirect(&info);
  if (made == nullptr) {
    return Error{"failed to create the window icon"};
  }
  return IconHandle(made);
}

}  // namespace torkvane::platform::win
