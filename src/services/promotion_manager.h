#pragma once
// PromotionManager: the cross-promotion image button of the services gateway. SetupCrossPromotion
// (on the gateway) gives it a link and an image; LoadImage downloads the image (a web image, refused
// past engine/net/web_image.h's limits) and keeps it in TextureLoaded. The button is drawn by the
// immediate-mode GUI only while `canShow` is set, which nothing in the game does.
//
// The button is the GUI's image button (Gui::ImageButton: the image as its normal, hover and pressed
// backgrounds, no caption) at a 10-pixel margin from the chosen corner; pressing it opens the link in
// the system browser (http(s) only, Platform::OpenURL) and logs "click_cross_promotion".

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/gui/gui.h"
#include "engine/math.h"
#include "engine/net/web_image.h"
#include "engine/reflect.h"

namespace sluice {

enum class CrossPromotionPosition { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3 };

class PromotionManager : public Component {
  SLUICE_COMPONENT(PromotionManager)
 public:
  // Pixels between the button and the corners of the screen.
  static constexpr float kMargin = 10;
  static constexpr const char* kClickEvent = "click_cross_promotion";

  std::string CrossPromotionUrl;
  std::string ImageUrl;
  // The downloaded image, or none.
  std::shared_ptr<const net::WebImage> TextureLoaded;
  bool canShow = false;
  Vec2 size;  // pixels
  CrossPromotionPosition position = CrossPromotionPosition::TopLeft;

  // Downloads ImageUrl when both texts are set; the image replaces TextureLoaded when it arrives.
  void LoadImage();
  // The button's rectangle on a W x H screen (pixels from the top-left).
  GuiRect ButtonRect(float screenWidth, float screenHeight) const;
  // The button's action: opens CrossPromotionUrl and logs the click event through the gateway.
  void Click();

  void OnGUI() override;

 private:
  // TextureLoaded's pixels as the GUI draws them, made again when TextureLoaded changes.
  std::shared_ptr<const GuiImage> buttonImage_;
  std::weak_ptr<const net::WebImage> buttonImageOf_;
};

}  // namespace sluice
