// The HTTP client against a server on the loopback address: limits, timeouts, schemes, redirects,
// delivery on the main thread; and the bounded readers of what is fetched (flat configuration
// documents, web images).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/net/config_values.h"
#include "engine/net/http_client.h"
#include "engine/net/web_image.h"
#include "engine/render/screenshot.h"
#include "engine/world.h"
#include "support/png_bytes.h"
#include "support/http_test_server.h"

namespace sluice::net {
namespace {

using testing_http::Answer;
using testing_http::Hang;
using testing_http::TestHttpServer;

TEST(HttpClient, ServesBodiesAndRefusesWhatBreaksTheLimits) {
  TestHttpServer server;
  server.Set("/ok", Answer(200, "hello"));
  server.Set("/big", Answer(200, std::string(2000, 'x')));
  // The same 2000 bytes as /big with Answer's last flag off; both cases must end as TooLarge with
  // an empty body, so no part of an oversized body is handed back.
  server.Set("/big-unannounced", Answer(200, std::string(2000, 'x'), "", false));
  server.Set("/missing", Answer(404, "gone"));
  // The first hop is an ordinary http request that reaches the server, so this case ends as
  // Network, while the same file link given directly is Refused before any request.
  server.Set("/to-file", Answer(302, "", "Location: file:///etc/passwd\r\n"));
  server.Set("/to-ok", Answer(302, "", "Location: /ok\r\n"));
  struct Case {
    std::string url;
    HttpStatus status;
    const char* body;
  } cases[] = {
      {server.Url("/ok"), HttpStatus::Ok, "hello"},
      {server.Url("/to-ok"), HttpStatus::Ok, "hello"},
      {server.Url("/big"), HttpStatus::TooLarge, ""},
      {server.Url("/big-unannounced"), HttpStatus::TooLarge, ""},
      {server.Url("/missing"), HttpStatus::HttpError, ""},
      {server.Url("/to-file"), HttpStatus::Network, ""},
      {"file:///etc/passwd", HttpStatus::Refused, ""},
      {"ftp://127.0.0.1/x", HttpStatus::Refused, ""},
      {"", HttpStatus::Refused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    HttpRequest request;
    request.url = c.url;
    // The limit lies between the 5 bytes of "hello" and the 2000 of the big bodies.
    request.maxBodyBytes = 1000;
    HttpResponse r = HttpGet(request);
    EXPECT_EQ(r.status, c.status) << r.error;
    EXPECT_EQ(r.body, c.body);
    // Ok() and the error text must agree: a success carries no message and each failure carries
    // one.
    EXPECT_EQ(r.Ok(), r.error.empty());
  }
  // /to-ok counts twice, for the redirect and its target; the other five server links count once
  // each, and the three refused ones add nothing: 2 + 5 = 7.
  EXPECT_EQ(server.Requests(), 7);  // the refused links never reached the network
}

TEST(HttpClient, AServerThatNeverAnswersTimesOut) {
  TestHttpServer server;
  server.Set("/hang", Hang());
  HttpRequest request;
  request.url = server.Url("/hang");
  request.totalTimeoutMs = 200;
  HttpResponse r = HttpGet(request);
  EXPECT_EQ(r.status, HttpStatus::Timeout) << r.error;
  // The message has to name the link that failed.
  EXPECT_NE(r.error.find(request.url), std::string::npos);
}

TEST(HttpClient, ANoConnectionIsANetworkFailure) {
  // A port the system just gave out and took back again: nothing listens there.
  std::string url;
  { TestHttpServer closed; url = closed.Url("/"); }
  HttpRequest request;
  request.url = url;
  EXPECT_EQ(HttpGet(request).status, HttpStatus::Network);
}

TEST(HttpSystem, DeliversCompletionsOnTheMainThreadInAFrame) {
  TestHttpServer server;
  server.Set("/a", Answer(200, "A"));
  World world;
  HttpSystem& http = HttpSystem::Of(world);
  std::vector<std::string> got;
  http.Fetch({server.Url("/a")}, [&](const HttpResponse& r) { got.push_back(r.body); });
  // A refused link takes the same route as a real transfer: its callback does not run inside
  // Fetch, and it counts as pending until the frame.
  http.Fetch({"gopher://x"}, [&](const HttpResponse& r) { got.push_back(r.Ok() ? "?" : "refused"); });
  // Waits for the transfers to end without delivering them, so that the single Step below is
  // enough to hand over both.
  http.WaitAll();
  EXPECT_TRUE(got.empty());  // nothing runs outside a frame
  EXPECT_EQ(http.Pending(), 2u);
  world.Step(1.0f / 60.0f);
  // Completions arrive in the order of the Fetch calls, even though the second needed no transfer.
  EXPECT_EQ(got, (std::vector<std::string>{"A", "refused"}));
  EXPECT_EQ(http.Pending(), 0u);
}

TEST(HttpSystem, AWorldDestroyedMidRequestCancelsItWithoutCallingBack) {
  TestHttpServer server;
  server.Set("/hang", Hang());
  // Declared outside the inner scope so that it outlives the world and can be read after the
  // destructor has run.
  bool called = false;
  {
    World world;
    HttpSystem::Of(world).Fetch({server.Url("/hang")}, [&](const HttpResponse&) { called = true; });
  }  // joins the worker: the cancel flag ends the transfer long before its timeout
  EXPECT_FALSE(called);
}

TEST(ConfigValues, ReadsAFlatObjectAndRefusesTheRest) {
  std::vector<std::string> faults;
  // One unusable member does not sink the document: "d" is dropped with a fault, and the others
  // are kept as text.
  auto v = ParseConfigValues(R"({"a": 30, "b": "x", "c": true, "d": [1], "e": 2.5})", "remote", faults);
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (ConfigValues{{"a", "30"}, {"b", "x"}, {"c", "true"}, {"e", "2.5"}}));
  EXPECT_EQ(faults, (std::vector<std::string>{"remote: /d: not a string, number or boolean"}));

  // A fault reads source, path, reason. These concern the whole document, so the path is empty and
  // two colons meet. The last two texts are valid JSON, so only the limits can refuse them: 21
  // nested levels against 8, and a string that alone fills the size limit before its 9 bytes of
  // wrapping.
  const struct {
    std::string text;
    const char* fault;
  } refused[] = {
      {"{\"a\": 1", "remote: : not valid JSON"},
      {"[1, 2]", "remote: : not a JSON object"},
      {"<html>", "remote: : not valid JSON"},
      {"{\"a\":" + std::string(20, '[') + std::string(20, ']') + "}", "remote: : nested deeper than 8 levels"},
      {"{\"a\": \"" + std::string(kMaxConfigBytes, 'x') + "\"}", "remote: : larger than 65536 bytes"},
  };
  for (const auto& c : refused) {
    // Emptied for each case, so that the comparison sees this document's fault alone.
    faults.clear();
    EXPECT_FALSE(ParseConfigValues(c.text, "remote", faults));
    EXPECT_EQ(faults, std::vector<std::string>{c.fault});
  }
}

TEST(ConfigValues, WholeNumbers) {
  // "45.0" counts as whole because its fraction is zero, while "2.5" does not. 99999999999 is past
  // the 32-bit maximum of 2147483647 and gives nullopt rather than a wrapped number. An absent key
  // gives the same nullopt as a bad value.
  ConfigValues v{{"i", "30"}, {"neg", "-2"}, {"f", "45.0"}, {"half", "2.5"}, {"text", "abc"},
                 {"huge", "99999999999"}, {"empty", ""}};
  EXPECT_EQ(ConfigInt(v, "i"), 30);
  EXPECT_EQ(ConfigInt(v, "neg"), -2);
  EXPECT_EQ(ConfigInt(v, "f"), 45);
  for (const char* k : {"half", "text", "huge", "empty", "absent"}) EXPECT_EQ(ConfigInt(v, k), std::nullopt) << k;
}

TEST(ConfigValues, AFileThatIsNotRegularIsRefusedAndAMissingOneIsQuiet) {
  std::vector<std::string> faults;
  EXPECT_FALSE(LoadConfigValues("/nonexistent/services.json", faults));
  EXPECT_TRUE(faults.empty());
  // The temporary directory exists but is a directory, so unlike the missing path it must leave a
  // fault.
  EXPECT_FALSE(LoadConfigValues(std::filesystem::temp_directory_path(), faults));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("not a regular file"), std::string::npos);
}

std::string PngBytes(int w, int h) { return testing_support::PngBytes(w, h, 200, 0, 0, 255); }

TEST(WebImage, DecodesWithinLimitsAndRefusesBeforeDecodingAHugeOne) {
  std::string error;
  auto image = DecodeWebImage(PngBytes(3, 2), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  // 3 x 2 pixels at 4 bytes each make 24; the first byte is the red channel.
  ASSERT_EQ(image->rgba.size(), 24u);
  EXPECT_EQ(image->rgba[0], 200);

  // A PNG whose header claims 100000 x 1 pixels: refused from the header alone.
  std::string huge = PngBytes(1, 1);
  // A PNG has an 8-byte signature, then the header chunk's 4-byte length and 4-byte type, so the
  // width starts at byte 16, high byte first: 0x000186A0 is 100000. The height stays 1.
  huge[16] = 0, huge[17] = 1, huge[18] = static_cast<char>(0x86), huge[19] = static_cast<char>(0xA0);
  EXPECT_FALSE(DecodeWebImage(huge, &error));
  EXPECT_NE(error.find("100000x1"), std::string::npos) << error;
  EXPECT_FALSE(DecodeWebImage("<html>not an image</html>", &error));
  EXPECT_FALSE(DecodeWebImage("", &error));
  // One byte over the size limit.
  EXPECT_FALSE(DecodeWebImage(std::string(kMaxWebImageBytes + 1, 'x'), &error));
}

}  // namespace
}  // namespace sluice::net
