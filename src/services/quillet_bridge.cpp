/*
 * Gives the game one object through which it reaches ads, analytics, remote values and the
 * promotion button, mostly by forwarding to sibling components. Awake decides which instance stays
 * and fills the sibling references, so it has to run before the forwarding methods are of use.
 * Those methods accept a missing sibling: they do nothing, or return false or an empty text.
 */
#include "services/quillet_bridge.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "services/analytics_manager.h"
#include "services/promotion_manager.h"
#include "services/social_manager.h"

namespace sluice {

Ref<QuilletBridge> QuilletBridge::instance;

namespace {
// Keeps a reference that is already set, otherwise takes the component found on the object, and
// adds a new one only when there is none.
template <class T>
void Sibling(GameObject& owner, Ref<T>& ref) {
  if (ref) return;
  ref = owner.GetComponent<T>();
  if (!ref) ref = owner.AddComponent<T>();
}
}  // namespace

void QuilletBridge::Awake() {
  if (QuilletBridge* first = instance.Get(); first && first != this) {
    // Returning here keeps the later instance from replacing the registered one and from adding
    // siblings to an object that is being destroyed.
    GetWorld().Destroy(&Owner());
    return;
  }
  instance = this;
  GetWorld().DontDestroyOnLoad(&Owner());
  Sibling(Owner(), ads);
  Sibling(Owner(), analytics);
  Sibling(Owner(), promo);
  // No reference is kept, because the gateway never calls this component; it works from its own
  // Start.
  if (!Owner().GetComponent<SocialManager>()) Owner().AddComponent<SocialManager>();
}

void QuilletBridge::Start() { Time::SetTargetFrameRate(60); }

float QuilletBridge::TimeShowAds() const {
  if (PrefStore* store = PrefStore::Current()) return store->GetFloat(kTimeShowAdsKey, kDefaultTimeShowAds);
  return timeShowAdsInMemory_;
}

void QuilletBridge::SetTimeShowAds(float seconds) {
  if (PrefStore* store = PrefStore::Current()) store->SetFloat(kTimeShowAdsKey, seconds);
  else timeShowAdsInMemory_ = seconds;
}

bool QuilletBridge::ShowInterstitial(Action onClose) {
  const float now = static_cast<float>(Time::GameTime());
  AdsManager* a = ads.Get();
  // The pacing test comes first, so a call made too early never reaches the ads component. With an
  // interval of 45 and the last ad at 100, a call at 144 is refused and one at 145 goes on.
  // lastTimeShowAd moves only after a successful show, so a failed attempt does not start a new
  // waiting time.
  if (TimeShowAds() <= now - lastTimeShowAd && a && a->ShowInterstial(std::move(onClose))) {
    lastTimeShowAd = now;
    return true;
  }
  return false;
}

bool QuilletBridge::ShowRewarded(Action onCompleted, Action onFailed) {
  AdsManager* a = ads.Get();
  return a && a->ShowRewarded(std::move(onCompleted), std::move(onFailed));
}

bool QuilletBridge::ShowRewardedInterstitial(Action, Action) { return true; }

void QuilletBridge::ShowBanner() {
  if (AdsManager* a = ads.Get()) a->ShowBanner();
}
void QuilletBridge::HideBanner() {
  if (AdsManager* a = ads.Get()) a->HideBanner();
}

void QuilletBridge::LoadBanner() {
  // HideBanner does not reset isLoadBanner, so after a hide only ShowBanner brings the banner
  // back.
  if (isBanner == 0 || isLoadBanner) return;
  ShowBanner();
  Log::Info("LoadBanner");
  isLoadBanner = true;
}

void QuilletBridge::LogEvent(const std::string& eventName) {
  if (AnalyticsManager* a = analytics.Get()) a->LogGameEvent(eventName);
}

std::string QuilletBridge::GetConfig(const std::string& cfgName) {
  AnalyticsManager* a = analytics.Get();
  return a ? a->GetConfigData(cfgName) : std::string();
}

void QuilletBridge::SetupCrossPromotion(const std::string& clickUrl, const std::string& imageUrl, Vec2 size,
                                        int positionID) {
  PromotionManager* p = promo.Get();
  if (!p) return;
  p->CrossPromotionUrl = clickUrl;
  p->ImageUrl = imageUrl;
  p->size = size;
  p->position = static_cast<CrossPromotionPosition>(positionID);
  // Comes last because LoadImage reads the two addresses set above.
  p->LoadImage();
}

void QuilletBridge::ShowPromotion() {
  if (PromotionManager* p = promo.Get()) p->canShow = true;
}
void QuilletBridge::HidePromotion() {
  if (PromotionManager* p = promo.Get()) p->canShow = false;
}

void QuilletBridge::Fields(FieldTable<QuilletBridge>& t) {
  t.Field("ads", &QuilletBridge::ads).Field("analytics", &QuilletBridge::analytics).Field("promo", &QuilletBridge::promo);
}

SLUICE_REGISTER_COMPONENT(QuilletBridge);

}  // namespace sluice
