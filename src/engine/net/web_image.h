#pragma once
// Decoding images that come from the web (PNG, JPEG, BMP, GIF's first frame) into RGBA pixels.
//
// The bytes are outside input: they are refused when larger than kMaxWebImageBytes, and the image's
// size is read from its header before anything is decoded, so an image that claims a huge size is
// refused without its pixels ever being allocated.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sluice::net {

// Most bytes of an encoded image.
inline constexpr size_t kMaxWebImageBytes = 4 * 1024 * 1024;
// Longest edge of a decoded image, pixels.
inline constexpr int kMaxWebImageEdge = 2048;

struct WebImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom, 4 bytes a pixel
};

// The decoded image, or nullopt with `error` (when given) set to a one-line reason.
std::optional<WebImage> DecodeWebImage(std::string_view bytes, std::string* error = nullptr);

}  // namespace sluice::net
