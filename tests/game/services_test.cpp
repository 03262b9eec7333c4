// The services gateway: interstitial pacing, rewarded videos through the local ad network's panel,
// remote configuration and the cross-promotion image fetched from a server on the loopback address,
// the banner switch, social activation and the services configuration file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/platform.h"
#include "engine/render/screenshot.h"
#include "engine/store.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "support/png_bytes.h"
#include "support/http_test_server.h"
#include "services/ads_manager.h"
#include "services/analytics_manager.h"
#include "services/instant_ad_provider.h"
#include "services/local_ad_panel.h"
#include "services/local_ad_provider.h"
#include "services/promotion_manager.h"
#include "services/quillet_bridge.h"
#include "services/services_config.h"
#include "services/social_manager.h"

namespace sluice {
namespace {

using testing_http::Answer;
using testing_http::Hang;
using testing_http::TestHttpServer;

// One frame at 60 per second. RunUntil takes coarser steps where only the passing of game time
// matters.
constexpr float kFrame = 1.0f / 60.0f;
// Seconds of watching before a rewarded ad pays out. Build hands it to the provider, and the text
// "Reward in 2 s" expected in RewardedVideos depends on it.
constexpr float kCountdown = 2;

std::string PngBytes(int w, int h) { return testing_support::PngBytes(w, h); }

// A gateway with the local ad network (no load delay) and a remote configuration link of the test's
// choosing (none by default).
class ServicesTest : public ::testing::Test {
 protected:
  // The store is current before the gateway is created, and both providers are swapped in before
  // the first frame, because Start runs in that frame and initialises whatever it finds. The
  // timeout parameter lets a test with a server that never answers finish quickly.
  void Build(AdFill fill, std::string remoteUrl = "", long remoteTimeoutMs = HttpRemoteConfig::kTotalTimeoutMs) {
    store_->MakeCurrent();
    GameObject* go = world_->CreateObject("Services");
    bridge_ = go->AddComponent<QuilletBridge>();
    ads_ = bridge_->ads.Get();
    provider_ = std::make_shared<LocalAdProvider>(LocalAdProvider::Settings{fill, 0, kCountdown});
    ads_->SetProvider(provider_);
    remote_ = std::make_shared<HttpRemoteConfig>(std::move(remoteUrl));
    remote_->totalTimeoutMs = remoteTimeoutMs;
    bridge_->analytics->SetRemoteConfig(remote_);
    Settle();  // Start: the SDK initialises
    Settle();  // the first ads are requested
    provider_->WaitIdle();  // and have loaded
  }
  // One frame, after everything the worker threads had to say has been said.
  void Settle() {
    // Both waits come before the step, so results finished on worker threads are there for this
    // frame to handle. Work that the frame itself starts is left for the next Settle, which is why
    // the tests often call it several times in a row.
    provider_->WaitIdle();
    net::HttpSystem::Of(*world_).WaitAll();
    world_->Step(kFrame);
  }
  // Stops at the first quarter-second step at or past gameTime. After Build the clock stands at
  // two frames, about 0.03 s, so RunUntil(30) ends near 30.03. It doesn't wait for worker threads.
  void RunUntil(double gameTime) {
    while (world_->GetTime().time < gameTime) world_->Step(0.25f);
  }
  // Shows a rewarded video and records which action ran.
  bool ShowRewarded() {
    // The result says whether the request was accepted, not whether the reward was earned: a
    // failing ad returns true here and raises failed_ some frames later.
    return bridge_->ShowRewarded([this] { ++completed_; }, [this] { ++failed_; });
  }

  // A fresh world and store: the gateway registers once per world.
  void Reset() {
    // The test's own shares and the store go before the world. Afterwards bridge_ and ads_ point
    // into the destroyed world until Build or the test assigns them again. The counters and the
    // captured log are left as they were, so a test looping over cases clears them itself.
    provider_.reset();
    remote_.reset();
    store_.reset();
    world_.reset();
    world_ = std::make_unique<World>();
    store_ = PrefStore::InMemory();
  }

  // Declared first so that it is destroyed last, after the store and the test's shares of the
  // providers, as in Reset.
  std::unique_ptr<World> world_ = std::make_unique<World>();
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  LogCapture log_;
  // Not owned: the gateway and its ads manager live in world_ and end with it.
  QuilletBridge* bridge_ = nullptr;
  AdsManager* ads_ = nullptr;
  // Shared with the gateway, so that a test can wait for loads and reach the open ad panel
  // directly.
  std::shared_ptr<LocalAdProvider> provider_;
  std::shared_ptr<HttpRemoteConfig> remote_;
  int completed_ = 0, failed_ = 0;
};

TEST_F(ServicesTest, InterstitialsArePacedByGameTimeAndReloadedWhenClosed) {
  Build(AdFill::Fill);
  EXPECT_EQ(bridge_->TimeShowAds(), 45);
  int closes = 0;
  auto onClose = [&closes] { ++closes; };

  RunUntil(30);
  EXPECT_FALSE(bridge_->ShowInterstitial(onClose));  // nothing in the first 45 s
  RunUntil(50);
  ASSERT_TRUE(bridge_->ShowInterstitial(onClose));
  // The pacing counts from this moment. The ad is shown at about 50.03 s, so the next one is due
  // at about 95.03 s: the try at 80 is refused and the one at 96 goes through.
  EXPECT_FLOAT_EQ(bridge_->lastTimeShowAd, static_cast<float>(world_->GetTime().time));
  ASSERT_TRUE(provider_->Panel());
  provider_->Panel()->CloseButton()->onClick.Raise();
  EXPECT_EQ(closes, 0);  // the close runs in the next per-frame check
  Settle();
  EXPECT_EQ(closes, 1);
  // The frame before handled the close and asked for a new ad; this call waits for that load.
  Settle();
  EXPECT_TRUE(provider_->IsInterstitialLoaded());

  RunUntil(80);  // the next level end, 30 s later: loaded, but too soon
  EXPECT_FALSE(bridge_->ShowInterstitial(onClose));
  RunUntil(96);
  EXPECT_TRUE(bridge_->ShowInterstitial(onClose));
}

// The tools' ad network: the world's factory gives it to every AdsManager, it answers at once on the
// main thread, and the world's observer hears of every ad shown, never of one that was not.
TEST_F(ServicesTest, TheInstantNetworkAndTheObserverOfShownAds) {
  // Build isn't used here, since it would put a LocalAdProvider in place of the one the factory
  // makes. Both hooks are set before the gateway exists.
  store_->MakeCurrent();
  std::vector<std::string> shown;
  AdsManager::SetProviderFactory([] { return std::make_shared<InstantAdProvider>(); });
  AdsManager::SetShowObserver([&shown](AdKind kind) { shown.push_back(AdKindName(kind)); });
  bridge_ = world_->CreateObject("Services")->AddComponent<QuilletBridge>();
  // With no time between ads, the refusal on the next line can only come from the missing ad, and
  // the later interstitial may be shown just two frames into the game.
  bridge_->SetTimeShowAds(0);
  EXPECT_FALSE(bridge_->ShowInterstitial()) << "nothing is loaded before the first frame";
  world_->Step(kFrame);  // Start: the network is ready at once
  world_->Step(kFrame);  // the loads fill at once
  ASSERT_NE(dynamic_cast<InstantAdProvider*>(bridge_->ads->Provider()), nullptr);
  int closes = 0;
  ASSERT_TRUE(bridge_->ShowInterstitial([&closes] { ++closes; }));
  // Both ads are shown within the same frame, and the single step below handles both closes.
  ASSERT_TRUE(ShowRewarded());
  EXPECT_FALSE(bridge_->ads->IsRewardedReady()) << "a shown ad is reloaded once its close has been handled";
  world_->Step(kFrame);
  EXPECT_TRUE(bridge_->ads->IsRewardedReady());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(completed_, 1) << "watched to the end";
  EXPECT_EQ(failed_, 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"interstitial", "rewarded"}));
  // The observer hears of an ad when it is shown, so the count is checked without another frame.
  ASSERT_TRUE(ShowRewarded());
  EXPECT_EQ(shown.size(), 3u);

  // A fresh world has neither hook: its gateway uses the local network again.
  Reset();
  // Reset also replaced the store, so the new one has to be made current before a gateway is
  // added.
  store_->MakeCurrent();
  bridge_ = world_->CreateObject("Services")->AddComponent<QuilletBridge>();
  world_->Step(kFrame);
  EXPECT_NE(dynamic_cast<LocalAdProvider*>(bridge_->ads->Provider()), nullptr);
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(ServicesTest, AnInterstitialThatIsNotLoadedLeavesThePacingAlone) {
  Build(AdFill::NoFill);
  // Past the 45 s limit, so the refusal comes from the missing ad and not from the pacing. Since
  // lastTimeShowAd stays 0, the failed try doesn't delay the next one.
  RunUntil(50);
  EXPECT_FALSE(bridge_->ShowInterstitial());
  EXPECT_EQ(bridge_->lastTimeShowAd, 0);
  EXPECT_FALSE(provider_->Panel());
}

TEST_F(ServicesTest, RewardedVideos) {
  enum class Play { CloseEarly, WatchToEnd };
  // shown is what ShowRewarded returns, and panel tells whether an ad panel opens. An ad that
  // fails still counts as ready and is accepted, then runs the failure action without a panel.
  // With no fill the request is refused and neither action runs. play matters only in the rows
  // with a panel.
  const struct {
    const char* name;
    AdFill fill;
    Play play;
    bool shown, panel;
    int completed, failed;
  } cases[] = {
      {"closed early", AdFill::Fill, Play::CloseEarly, true, true, 0, 1},
      {"watched to the end", AdFill::Fill, Play::WatchToEnd, true, true, 1, 0},
      {"no fill", AdFill::NoFill, Play::CloseEarly, false, false, 0, 0},
      {"failure", AdFill::Fail, Play::CloseEarly, true, false, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Reset leaves the counters alone, and each row expects exact totals.
    completed_ = failed_ = 0;
    Build(c.fill);
    EXPECT_EQ(ads_->IsRewardedReady(), c.fill != AdFill::NoFill);
    EXPECT_EQ(ShowRewarded(), c.shown);
    LocalAdPanel* panel = provider_->Panel();
    EXPECT_EQ(panel != nullptr, c.panel);
    if (panel) {
      if (c.play == Play::WatchToEnd) {
        // Runs about 126 frames, 2.1 s in all. The extra tenth of a second keeps rounding in the
        // summed frame times from ending the loop just short of the countdown.
        for (float t = 0; t < kCountdown + 0.1f; t += kFrame) world_->Step(kFrame);
        EXPECT_TRUE(panel->Earned());
        EXPECT_EQ(panel->Countdown()->text, "Reward earned");
      } else {
        // After one frame about 1.98 s remain, which the panel still shows as 2.
        world_->Step(kFrame);
        EXPECT_EQ(panel->Countdown()->text, "Reward in 2 s");
      }
      EXPECT_EQ(completed_ + failed_, 0);  // nothing before the close
      panel->CloseButton()->onClick.Raise();
    }
    // One frame handles the close or the failure; the others leave time for the replacement ad to
    // be requested and to load.
    for (int i = 0; i < 3; ++i) Settle();
    EXPECT_EQ(completed_, c.completed);
    EXPECT_EQ(failed_, c.failed);
    EXPECT_FALSE(provider_->Panel());
    // A fresh rewarded video is loaded after every close.
    EXPECT_EQ(ads_->IsRewardedReady(), c.fill != AdFill::NoFill);
  }
}

TEST_F(ServicesTest, TheAdPanelClosesFromItsButtonOnScreen) {
  Build(AdFill::Fill);
  // Fixes the screen size that the pointer positions below are written for.
  UiSystem::Of(*world_).SetScreenSize({1080, 1920});
  Input& input = Input::Ensure(*world_);
  ASSERT_TRUE(ShowRewarded());
  world_->Step(kFrame);
  input.Press({540, 1500});  // the curtain: nothing happens
  world_->Step(kFrame);
  input.Release();
  world_->Step(kFrame);
  EXPECT_TRUE(provider_->Panel());
  // Positions count from the top-left corner, so this is (970, 110). Press and release fall in
  // separate frames, the release being seen in the first Settle below. That is well before the
  // countdown ends, so the close counts as a failure.
  input.Press({1080 - 110, 110});  // the close button in the top-right corner
  world_->Step(kFrame);
  input.Release();
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_FALSE(provider_->Panel());
  EXPECT_EQ(failed_, 1);
}

TEST_F(ServicesTest, ARewardedVideoAskedForOverAnInterstitialFailsInsteadOfHanging) {
  Build(AdFill::Fill);
  // Otherwise the pacing would refuse an interstitial this soon after the start.
  bridge_->SetTimeShowAds(0);
  int closes = 0;
  ASSERT_TRUE(bridge_->ShowInterstitial([&closes] { ++closes; }));
  // The request is accepted although the interstitial holds the screen, and the failure action
  // reports the outcome afterwards. A caller waiting for one of its two actions therefore gets an
  // answer.
  EXPECT_TRUE(ShowRewarded());
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_EQ(failed_, 1);
  EXPECT_EQ(completed_, 0);
  ASSERT_TRUE(provider_->Panel());  // the interstitial stays until closed
  provider_->Panel()->CloseButton()->onClick.Raise();
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(ads_->IsRewardedReady());
}

TEST_F(ServicesTest, RemoteConfigurationFromTheNetwork) {
  TestHttpServer server;
  server.Set("/icon.png", Answer(200, PngBytes(4, 4)));
  // The literal is split to insert the icon's address, because the server's address is known only
  // at run time.
  const std::string good = R"({"game_time_show_ad": 30, "showbanner": 1,
      "crosspromotion_url_game": "https://example.com/game", "image_url_game": ")" + server.Url("/icon.png") + "\"}";
  server.Set("/good", Answer(200, good));
  server.Set("/empty", Answer(200, "{}"));
  // The body as a whole must be JSON: the key inside the markup is not picked out, and the pacing
  // stays at 45 instead of 5.
  server.Set("/garbage", Answer(200, "<html>{\"game_time_show_ad\": 5</html>"));
  // Well-formed JSON, so only its length can get it refused: the text around the filler takes it 9
  // bytes over the limit.
  server.Set("/huge", Answer(200, "{\"x\": \"" + std::string(HttpRemoteConfig::kMaxRemoteConfigBytes, 'x') + "\"}"));
  // The body alone would be accepted; the 500 status is what rejects it.
  server.Set("/broken", Answer(500, "{\"game_time_show_ad\": 5}"));
  server.Set("/hang", Hang());  // last: it holds the server until the end

  // A timeShowAds of 45 stands for the default left in place, which is the outcome of each failed
  // fetch.
  const struct {
    std::string url;
    float timeShowAds;
    int isBanner;
    bool image;
    const char* log;
  } cases[] = {
      {server.Url("/good"), 30, 1, true, "Fetch completed successfully!"},
      // An absent pacing key reads as 0: an interstitial is offered at every level end.
      {server.Url("/empty"), 0, 0, false, "Fetch completed successfully!"},
      {server.Url("/garbage"), 45, 0, false, "Fetch failed for unknown reason"},
      {server.Url("/huge"), 45, 0, false, "Fetch failed for unknown reason"},
      {server.Url("/broken"), 45, 0, false, "Fetch failed for unknown reason"},
      {"file:///etc/passwd", 45, 0, false, "Fetch failed for unknown reason"},
      {server.Url("/hang"), 45, 0, false, "Fetch failed for unknown reason"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Reset();
    log_.Clear();
    // The 300 ms limit ends the request that is never answered, so Settle's wait for the network
    // returns soon.
    Build(AdFill::Fill, c.url, 300);
    Settle();  // the image download, when there is one
    EXPECT_TRUE(log_.Contains("Fetching data..."));
    EXPECT_TRUE(log_.Contains(c.log));
    EXPECT_EQ(bridge_->TimeShowAds(), c.timeShowAds);
    // A failed fetch must not write to the store. The row's 45 doubles as the sign that nothing
    // was written, so a configuration that really sent 45 would not fit this check.
    EXPECT_EQ(store_->HasKey("TimeShowAds"), c.timeShowAds != 45);
    EXPECT_EQ(bridge_->isBanner, c.isBanner);
    PromotionManager* promo = bridge_->promo.Get();
    EXPECT_EQ(promo->TextureLoaded != nullptr, c.image);
    // Fetching the image doesn't put it on screen; canShow stays false until ShowPromotion is
    // called.
    EXPECT_FALSE(promo->canShow);
    if (c.image) {
      EXPECT_EQ(promo->TextureLoaded->width, 4);
      EXPECT_EQ(promo->CrossPromotionUrl, "https://example.com/game");
      // The button is a square with sides of 15% of the screen width, whatever the size of the
      // image.
      const float side = 0.15f * static_cast<float>(Screen::Width());
      EXPECT_EQ(promo->size, (Vec2{side, side}));
      EXPECT_EQ(promo->position, CrossPromotionPosition::BottomLeft);
      // The value was a number in the JSON and is handed back as text.
      EXPECT_EQ(bridge_->GetConfig("showbanner"), "1");
    }
  }
}

TEST_F(ServicesTest, WithoutARemoteLinkNothingIsFetchedAndTheDefaultsStay) {
  Build(AdFill::Fill);
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_FALSE(log_.Contains("Fetching data..."));
  EXPECT_EQ(net::HttpSystem::Of(*world_).Pending(), 0u);
  EXPECT_EQ(bridge_->TimeShowAds(), 45);
  EXPECT_EQ(bridge_->analytics->dependencyStatus, DependencyStatus::Available);
  // The cast relies on Build replacing only the remote configuration and leaving the default
  // analytics provider. Five frames have run by now, yet the opening of the app is counted once.
  EXPECT_EQ(static_cast<LocalAnalytics*>(bridge_->analytics->Provider())->AppOpens(), 1);
}

TEST_F(ServicesTest, TheCrossPromotionImageIsOutsideInput) {
  TestHttpServer server;
  server.Set("/ok.png", Answer(200, PngBytes(2, 3)));
  server.Set("/text.png", Answer(200, "<html>not an image</html>"));
  // One byte over the download limit.
  server.Set("/big.png", Answer(200, std::string(net::kMaxWebImageBytes + 1, 'x')));
  Build(AdFill::Fill);
  const struct {
    std::string click, image;
    bool loaded;
  } cases[] = {
      {"https://example.com", server.Url("/ok.png"), true},
      {"https://example.com", server.Url("/text.png"), false},
      {"https://example.com", server.Url("/big.png"), false},
      {"https://example.com", "ftp://127.0.0.1/ok.png", false},
      {"", server.Url("/ok.png"), false},  // no link to open: nothing is downloaded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    // One gateway serves all the rows, so an image left from an earlier row would pass for a fresh
    // download.
    bridge_->promo->TextureLoaded.reset();
    bridge_->SetupCrossPromotion(c.click, c.image, {100, 100}, 3);
    Settle();
    EXPECT_EQ(bridge_->promo->TextureLoaded != nullptr, c.loaded);
  }
  // Only the first three rows reach the server. The ftp link and the row without a click link are
  // turned down before any request is made.
  EXPECT_EQ(server.Requests(), 3);
}

TEST_F(ServicesTest, TheCrossPromotionButton) {
  Build(AdFill::Fill);
  PromotionManager& promo = *bridge_->promo;
  // Width and height differ, so mixing them up would show in the corner positions.
  promo.size = {100, 50};
  const struct {
    CrossPromotionPosition position;
    float x, y;
  } corners[] = {
      {CrossPromotionPosition::TopLeft, 10, 10},
      {CrossPromotionPosition::BottomLeft, 10, 1920 - 50 - 10},
      {CrossPromotionPosition::TopRight, 1080 - 100 - 10, 10},
      {CrossPromotionPosition::BottomRight, 1080 - 100 - 10, 1920 - 50 - 10},
  };
  // The button keeps 10 pixels from the edges, with y counted downwards from the top. At the
  // bottom right, x is 1080 - 100 - 10 = 970 and y is 1920 - 50 - 10 = 1860.
  for (const auto& c : corners) {
    promo.position = c.position;
    const GuiRect r = promo.ButtonRect(1080, 1920);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 50);
  }
  std::vector<std::string> opened;
  // Takes the links in place of the platform, so the test can record them without opening
  // anything.
  Platform::SetUrlHandler([&opened](const std::string& url) { opened.push_back(url); return true; });
  promo.CrossPromotionUrl = "https://example.com/game";
  promo.Click();
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/game"});
  EXPECT_EQ(bridge_->analytics->Events().back(), "click_cross_promotion");
  bridge_->ShowPromotion();
  EXPECT_TRUE(promo.canShow);
  bridge_->HidePromotion();
  EXPECT_FALSE(promo.canShow);
}

// Once a test sets canShow, the downloaded image is drawn as a button in its corner, and a press on it
// opens the link and logs the click; without canShow nothing is drawn and a press does nothing.
TEST_F(ServicesTest, TheCrossPromotionButtonIsDrawnAndPressedOnScreen) {
  constexpr int kW = 270, kH = 480;
  ASSERT_TRUE(AttachOffscreenRenderer(*world_, kW, kH));
  Build(AdFill::Fill);
  // Matches the render target, so the button's rectangle and the pixels sampled below use the same
  // coordinates.
  Screen::SetSize(kW, kH);
  GameObject* cam = world_->CreateObject("Main Camera");
  cam->SetLocalPosition({0, 0, -10});
  // A blue background holds no red, so a red pixel can only come from the button.
  cam->AddComponent<Camera>()->backgroundColor = {0, 0, 1, 1};
  std::vector<std::string> opened;
  Platform::SetUrlHandler([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  PromotionManager& promo = *bridge_->promo;
  promo.CrossPromotionUrl = "https://example.com/game";
  auto image = std::make_shared<net::WebImage>();
  image->width = image->height = 4;
  // Sixteen opaque red pixels, which are stretched over the 60 by 60 button.
  for (int i = 0; i < 16; ++i) image->rgba.insert(image->rgba.end(), {255, 0, 0, 255});
  promo.TextureLoaded = image;
  promo.size = {60, 60};
  promo.position = CrossPromotionPosition::BottomRight;
  // The button spans x 200..260 and y 410..470.
  const int cx = kW - 10 - 30, cy = kH - 10 - 30;
  auto red = [](Color c) { return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f; };
  Input& input = Input::Ensure(*world_);
  // The tap is scripted and needs frames to play out; capturing three of them gives it the time to
  // press and release.
  auto tap = [&] {
    input.Script().Tap({static_cast<float>(cx), static_cast<float>(cy)});
    CaptureFrames(*world_, 3);
  };

  Image hidden = CaptureFrames(*world_, 1);
  EXPECT_FALSE(red(hidden.At(cx, cy)));
  tap();
  EXPECT_TRUE(opened.empty());

  bridge_->ShowPromotion();
  Image shown = CaptureFrames(*world_, 1);
  EXPECT_TRUE(red(shown.At(cx, cy)));
  // These samples pin down the edges. This one, at (202, 412), lies two pixels inside the top-left
  // corner, and the next, at (198, 440), two pixels outside the left edge.
  EXPECT_TRUE(red(shown.At(kW - 10 - 58, kH - 10 - 58)));
  EXPECT_FALSE(red(shown.At(kW - 10 - 62, cy))) << "left of the button";
  EXPECT_FALSE(red(shown.At(cx, kH - 5))) << "in the bottom margin";
  EXPECT_FALSE(red(shown.At(kW - 5, cy))) << "in the right margin";
  tap();
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/game"});
  EXPECT_EQ(bridge_->analytics->Events().back(), "click_cross_promotion");
}

TEST_F(ServicesTest, TheBannerExistsOnlyWithAnIdentifierAndShowsOnce) {
  Build(AdFill::Fill);
  EXPECT_TRUE(ads_->bannerID.empty());
  // Set by hand here; in a running game the remote key showbanner supplies it.
  bridge_->isBanner = 1;
  bridge_->LoadBanner();
  EXPECT_TRUE(bridge_->isLoadBanner);
  EXPECT_FALSE(provider_->BannerVisible());  // no banner view exists
  EXPECT_EQ(log_.Count("LoadBanner"), 1);
  // isLoadBanner is already set, so the second call stops before it logs anything.
  bridge_->LoadBanner();
  EXPECT_EQ(log_.Count("LoadBanner"), 1);

  // The gateway's own LoadBanner has had its one run, so the banner is created on the provider
  // directly and the identifier is filled in to match.
  provider_->LoadBanner("banner-unit");
  ads_->bannerID = "banner-unit";
  bridge_->ShowBanner();
  EXPECT_TRUE(provider_->BannerVisible());
  bridge_->HideBanner();
  EXPECT_FALSE(provider_->BannerVisible());
  EXPECT_TRUE(provider_->MediationConsent());
  EXPECT_TRUE(bridge_->ShowRewardedInterstitial({}, {}));
}

TEST_F(ServicesTest, TheTimeBetweenInterstitialsIsKeptInTheStore) {
  Build(AdFill::Fill);
  bridge_->SetTimeShowAds(12);
  // The fallback of -1 tells a missing key apart from a stored value.
  EXPECT_EQ(store_->GetFloat("TimeShowAds", -1), 12);
  // A second gateway does not register; the first keeps serving.
  GameObject* second = world_->CreateObject("Services2");
  second->AddComponent<QuilletBridge>();
  // The duplicate's object is gone after this frame, so second must not be used from here on.
  world_->Step(kFrame);
  EXPECT_EQ(QuilletBridge::instance.Get(), bridge_);
  EXPECT_EQ(world_->FindObject("Services2"), nullptr);
}

TEST(SocialManager, ActivatesTheAppAndPausesWhileItsScreensShow) {
  for (bool failInit : {false, true}) {
    World world;
    LogCapture log;
    // Configured and handed over before the first step, in which the manager initialises it.
    auto provider = std::make_shared<LocalSocialProvider>();
    provider->failInit = failInit;
    world.CreateObject("Social")->AddComponent<SocialManager>()->SetProvider(provider);
    world.Step(kFrame);
    EXPECT_EQ(provider->Activations(), failInit ? 0 : 1);
    EXPECT_EQ(log.Contains("Failed to initialize the social SDK"), failInit);
    // Both rows run these lines, so the pause and the return to normal speed work even when
    // initialisation failed.
    provider->SetGameShown(false);
    EXPECT_EQ(Time::TimeScale(), 0);
    provider->SetGameShown(true);
    EXPECT_EQ(Time::TimeScale(), 1);
  }
}

TEST(ServicesConfig, ReadsTheFileAndKeepsDefaultsForBadValues) {
  // The process id keeps test runs going on at the same time from sharing one file.
  const auto file = std::filesystem::temp_directory_path() / ("sluice_services_" + std::to_string(::getpid()) + ".json");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before Load reads it.
  std::ofstream(file) << R"({"rewardedID": "unit-7", "adFill": "sometimes", "adLoadDelaySeconds": -1,
                             "adCountdownSeconds": 3, "remoteConfigUrl": "file:///etc/passwd"})";
  std::vector<std::string> faults;
  ServicesConfig c = ServicesConfig::Load(file, faults);
  EXPECT_EQ(c.rewardedID, "unit-7");
  // A key absent from the file takes its default without being reported as a fault.
  EXPECT_EQ(c.interstitialID, ServicesConfig{}.interstitialID);
  EXPECT_EQ(c.adFill, AdFill::Fill);
  EXPECT_EQ(c.adLoadDelaySeconds, ServicesConfig{}.adLoadDelaySeconds);
  EXPECT_EQ(c.adCountdownSeconds, 3);
  EXPECT_EQ(c.remoteConfigUrl, "");
  // The faults come in the order Load checks the values, not in the order of the file: the link is
  // last in the JSON but first here.
  EXPECT_EQ(faults, (std::vector<std::string>{
                        file.string() + ": /remoteConfigUrl: \"file:///etc/passwd\" is not an http(s) link",
                        file.string() + ": /adFill: \"sometimes\" is not one of fill, nofill, fail",
                        file.string() + ": /adLoadDelaySeconds: \"-1\" is not a number of seconds from 0 to 60",
                    }));
  std::filesystem::remove(file);

  // The shipped file reads without faults.
  faults.clear();
  ServicesConfig::Load(SLUICE_ASSET_DIR "/config/services.json", faults);
  EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace sluice
