/*
 * Decodes an image held in memory into RGBA pixels with stb_image, checking the byte count, then
 * the header, then the dimensions before the full decode. The first check that fails ends the call
 * through Refuse, which writes the reason only when the caller passed a string for it.
 */
#include "engine/net/web_image.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>

namespace sluice::net {

namespace {
std::optional<WebImage> Refuse(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}
}  // namespace

std::optional<WebImage> DecodeWebImage(std::string_view bytes, std::string* error) {
  if (bytes.empty()) return Refuse(error, "the image is empty");
  if (bytes.size() > kMaxWebImageBytes)
    return Refuse(error, "the image is larger than " + std::to_string(kMaxWebImageBytes) + " bytes");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  // The size check above keeps this well within the range of int.
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels))
    return Refuse(error, std::string("not an image: ") + stbi_failure_reason());
  if (w <= 0 || h <= 0 || w > kMaxWebImageEdge || h > kMaxWebImageEdge)
    return Refuse(error, "the image is " + std::to_string(w) + "x" + std::to_string(h) +
                             " pixels; at most " + std::to_string(kMaxWebImageEdge) + " a side");
  // The final 4 asks for four channels whatever the file holds.
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) return Refuse(error, std::string("the image cannot be decoded: ") + stbi_failure_reason());
  WebImage image;
  image.width = w;
  image.height = h;
  // A 2x3 image copies 2 * 3 * 4 = 24 bytes, before the decoder's buffer is freed.
  image.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace sluice::net
