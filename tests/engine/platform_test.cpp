// Links in the system browser and vibration. No browser is started and nothing vibrates here: links
// go to a handler, and desktop machines have no haptic device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/haptics.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/world.h"

namespace sluice {
namespace {

TEST(PlatformTest, OnlyWebLinksAreOpened) {
  World world;  // holds the handler, which goes with it
  std::vector<std::string> opened;
  Platform::SetUrlHandler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  LogCapture log;
  struct Case {
    const char* url;
    bool opens;
  };
  for (const Case& c : {Case{"https://play.example.com/store/apps/details?id=game", true},
                        Case{"HTTP://example.com", true},
                        Case{"http://example.com/a#b", true},
                        Case{"file:///etc/passwd", false},
                        Case{"javascript:alert(1)", false},
                        Case{"market://details?id=x", false},
                        Case{"https://", false},
                        Case{"https:///path", false},
                        Case{"https://exa mple.com", false},
                        Case{"https://example.com/\n--option", false},
                        Case{"", false}}) {
    EXPECT_EQ(Platform::IsWebLink(c.url), c.opens) << c.url;
    EXPECT_EQ(Platform::OpenURL(c.url), c.opens) << c.url;
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://play.example.com/store/apps/details?id=game",
                                              "HTTP://example.com", "http://example.com/a#b"}));
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 8u) << "each refusal is logged";
  EXPECT_TRUE(log.Contains("OpenURL: refused a link that is not an http(s) web address: \"file:///etc/passwd\""));

  Platform::SetUrlHandler([](const std::string&) { return false; });
  EXPECT_FALSE(Platform::OpenURL("https://example.com")) << "the handler's answer is OpenURL's";
}

TEST(PlatformTest, VibrationDoesNothingWithoutADevice) {
  EXPECT_FALSE(Haptics::Vibrate(0));
  EXPECT_FALSE(Haptics::Vibrate(-5));
  // Where a device exists the request goes to it; where none does it is dropped quietly.
  EXPECT_EQ(Haptics::Vibrate(25), Haptics::IsAvailable());
}

}  // namespace
}  // namespace sluice
