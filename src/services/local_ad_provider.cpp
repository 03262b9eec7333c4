/*
 * Imitates an ad network with one worker thread and a queue of timed jobs. Loads and notifications
 * go through Post and run in Work, while Show opens a panel on the caller's thread and the panel
 * reports back through PanelEarned and PanelClosed. The mutex guards the queue and the busy and
 * stop flags; the loaded flags are atomic because the worker sets them and the game reads them.
 */
#include "services/local_ad_provider.h"

#include <algorithm>

#include "engine/world.h"
#include "services/local_ad_panel.h"

namespace sluice {

LocalAdProvider::LocalAdProvider(Settings settings) : settings_(settings) {
  worker_ = std::thread([this] { Work(); });
}

LocalAdProvider::Settings LocalAdProvider::SettingsFrom(const ServicesConfig& config) {
  return {config.adFill, config.adLoadDelaySeconds, config.adCountdownSeconds};
}

LocalAdProvider::~LocalAdProvider() {
  {
    // Set under the mutex so that the worker cannot miss it between testing stop_ and starting to
    // wait.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Jobs capture `this`, so a running one must finish before the members are destroyed.
  worker_.join();
  if (LocalAdPanel* p = panel_.Get()) p->Detach();
}

void LocalAdProvider::Post(Notify run, float delaySeconds) {
  const auto at = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(delaySeconds));
  {
    std::lock_guard lock(mutex_);
    // Kept in time order; among jobs of one time, in posting order.
    auto it = std::upper_bound(jobs_.begin(), jobs_.end(), at, [](Clock::time_point t, const Job& j) { return t < j.at; });
    // With a load due in 1.5 s already queued, a notification posted with no delay goes in front
    // of it.
    jobs_.insert(it, Job{at, std::move(run)});
  }
  // The worker may be sleeping until a later job's time and has to look at the new front.
  wake_.notify_all();
}

// After every wait the loop starts again from the top, so an early wake-up or a newly inserted job
// is handled by the same tests.
void LocalAdProvider::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    if (stop_) {
      idle_.notify_all();
      return;
    }
    if (jobs_.empty()) {
      idle_.notify_all();
      wake_.wait(lock);
      continue;
    }
    if (Clock::now() < jobs_.front().at) {
      wake_.wait_until(lock, jobs_.front().at);
      continue;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The job has left the queue but is not finished; busy_ keeps WaitIdle from returning in
    // between.
    busy_ = true;
    // Runs unlocked, so a job may itself call Post without deadlocking.
    lock.unlock();
    if (job.run) job.run();
    lock.lock();
    busy_ = false;
  }
}

// Delayed jobs count as queued, so this can last the whole load delay.
void LocalAdProvider::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stop_ || (jobs_.empty() && !busy_); });
}

LocalAdPanel* LocalAdProvider::Panel() const { return panel_.Get(); }

void LocalAdProvider::Initialize(Notify initialised) { Post(std::move(initialised)); }

void LocalAdProvider::InitializeMediation(bool userConsent) { consent_ = userConsent; }

void LocalAdProvider::LoadBanner(const std::string& unitId) {
  bannerLoaded_ = !unitId.empty() && settings_.fill != AdFill::NoFill;
}
void LocalAdProvider::ShowBanner() { bannerVisible_ = bannerLoaded_; }
void LocalAdProvider::HideBanner() { bannerVisible_ = false; }

void LocalAdProvider::LoadInterstitial(const std::string&, Notify closed) {
  // Cleared at once, so the ad counts as not loaded until the worker's job has run.
  interLoaded_ = false;
  interClosed_ = std::move(closed);
  const bool fills = settings_.fill != AdFill::NoFill;
  Post([this, fills] { interLoaded_ = fills; }, settings_.loadDelaySeconds);
}

void LocalAdProvider::LoadRewarded(const std::string&, Notify closed, Notify earned) {
  rewardLoaded_ = false;
  rewardClosed_ = std::move(closed);
  rewardEarned_ = std::move(earned);
  const bool fills = settings_.fill != AdFill::NoFill;
  Post([this, fills] { rewardLoaded_ = fills; }, settings_.loadDelaySeconds);
}

void LocalAdProvider::ShowInterstitial() { Show(Kind::Interstitial); }
void LocalAdProvider::ShowRewarded() { Show(Kind::Rewarded); }

void LocalAdProvider::Show(Kind kind) {
  std::atomic<bool>& loaded = kind == Kind::Rewarded ? rewardLoaded_ : interLoaded_;
  if (!loaded) return;
  // Cleared before the checks below, so a show that fails uses up the ad too.
  loaded = false;  // an ad is shown once
  World* world = World::Current();
  // A show that cannot happen (told to fail, another ad on screen) ends as a close without reward,
  // so that the caller's failure action runs instead of nothing at all.
  if (settings_.fill == AdFill::Fail || !world || panel_) {
    PanelClosed(kind);
    return;
  }
  panel_ = LocalAdPanel::Open(*world, weak_from_this(), kind, settings_.countdownSeconds);
}

// Posted without delay, as the close is; equal times keep posting order, so the reward is reported
// first.
void LocalAdProvider::PanelEarned() { Post(rewardEarned_); }

// Queues a copy of the notification, so a later load that replaces the member does not alter a
// close already posted.
void LocalAdProvider::PanelClosed(Kind kind) { Post(kind == Kind::Rewarded ? rewardClosed_ : interClosed_); }

}  // namespace sluice
