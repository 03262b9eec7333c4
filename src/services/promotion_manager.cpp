/*
 * Fetches and decodes the promotion image, then draws it as a button that opens the link.
 * LoadImage leaves the pixels in TextureLoaded, from which OnGUI builds its own GUI copy. A failed
 * download or decode logs a warning and keeps the previous image.
 */
#include "services/promotion_manager.h"

#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/platform.h"
#include "engine/world.h"
#include "services/quillet_bridge.h"

namespace sluice {

void PromotionManager::LoadImage() {
  if (CrossPromotionUrl.empty() || ImageUrl.empty()) return;
  net::HttpRequest request;
  request.url = ImageUrl;
  request.maxBodyBytes = net::kMaxWebImageBytes;
  // The response may arrive after this component is gone, so the callback holds a Ref and tests it
  // instead of capturing this.
  Ref<PromotionManager> self = this;
  net::HttpSystem::Of(GetWorld()).Fetch(request, [self](const net::HttpResponse& r) {
    PromotionManager* p = self.Get();
    if (!p) return;
    if (!r.Ok()) {
      Log::Warning("cross promotion: " + r.error);
      return;
    }
    std::string error;
    auto image = net::DecodeWebImage(r.body, &error);
    if (!image) {
      Log::Warning("cross promotion: " + p->ImageUrl + ": " + error);
      return;
    }
    p->TextureLoaded = std::make_shared<const net::WebImage>(std::move(*image));
  });
}

GuiRect PromotionManager::ButtonRect(float w, float h) const {
  const bool right = position == CrossPromotionPosition::TopRight || position == CrossPromotionPosition::BottomRight;
  const bool bottom = position == CrossPromotionPosition::BottomLeft || position == CrossPromotionPosition::BottomRight;
  // On an 800 x 600 screen, a 120 x 120 button at BottomLeft gets x = 10 and y = 600 - 120 - 10 =
  // 470.
  return {right ? w - size.x - kMargin : kMargin, bottom ? h - size.y - kMargin : kMargin, size.x, size.y};
}

void PromotionManager::Click() {
  Platform::OpenURL(CrossPromotionUrl);
  if (QuilletBridge* bridge = QuilletBridge::instance.Get()) bridge->LogEvent(kClickEvent);
}

void PromotionManager::OnGUI() {
  if (!canShow || !TextureLoaded) return;
  // The weak reference remembers which image was copied without keeping it alive, so pixels are
  // copied once per image, not every frame.
  if (buttonImageOf_.lock() != TextureLoaded || !buttonImage_) {
    auto image = std::make_shared<GuiImage>();
    image->width = TextureLoaded->width;
    image->height = TextureLoaded->height;
    image->rgba = TextureLoaded->rgba;
    buttonImage_ = std::move(image);
    buttonImageOf_ = TextureLoaded;
  }
  const GuiRect rect = ButtonRect(static_cast<float>(Gui::ScreenWidth()), static_cast<float>(Gui::ScreenHeight()));
  if (Gui::ImageButton(rect, buttonImage_, "cross_promotion")) Click();
}

SLUICE_REGISTER_COMPONENT(PromotionManager);

}  // namespace sluice
