#pragma once
// SocialProvider: the social SDK as the game sees it: it is told of app activations, and its own
// screens can hide the game. LocalSocialProvider is the desktop one: it initialises at once and
// counts the activations it is told of.
//
// Threads: main thread only; the callbacks are called on the main thread.

#include <functional>

namespace sluice {

class SocialProvider {
 public:
  virtual ~SocialProvider() = default;
  virtual bool IsInitialized() const = 0;
  // Starts the SDK. `onInit` runs when the attempt has ended (IsInitialized tells how);
  // `onVisibility` runs with false when the SDK's screens hide the game and true when it shows again.
  virtual void Init(std::function<void()> onInit, std::function<void(bool shown)> onVisibility) = 0;
  // Reports that the app was launched or brought back.
  virtual void ActivateApp() = 0;
};

class LocalSocialProvider : public SocialProvider {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInit, std::function<void(bool shown)> onVisibility) override;
  void ActivateApp() override { ++activations_; }

  int Activations() const { return activations_; }
  // Plays the SDK hiding (false) or showing (true) the game.
  void SetGameShown(bool shown);
  // Makes the next Init fail.
  bool failInit = false;

 private:
  bool initialized_ = false;
  int activations_ = 0;
  std::function<void(bool)> onVisibility_;
};

}  // namespace sluice
