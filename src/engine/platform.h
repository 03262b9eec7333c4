#pragma once
// Platform services that are not input, drawing or sound: opening links in the system browser, the
// user's data folder, the request to close the app, and the process's own age and peak memory. Main
// thread only.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sluice::Platform {

// Opens an http:// or https:// link in the system browser. Anything else (other schemes such as
// file: or custom ones, no host, spaces or control characters) is refused with a warning: links can
// come from remote configuration, and only web pages may be opened. True when the link was handed
// to the browser (which may still fail to show it; SDL does not wait to find out).
bool OpenURL(std::string_view url);

// Whether OpenURL would accept the link.
bool IsWebLink(std::string_view url);

// Sends the current world's accepted links to `handler` instead of the browser (tests, `sluice sim`);
// its result is OpenURL's. An empty function restores the browser; so does a fresh world, because the
// handler is kept in the world's EngineContext.
void SetUrlHandler(std::function<bool(const std::string&)> handler);

// The folder where the app keeps the user's data, made if it does not exist: SDL's preference path
// for `organisation` and `app` ($XDG_DATA_HOME/<organisation>/<app>/ on Linux, falling back to
// ~/.local/share). Empty when the system gives none (no home folder, a folder that cannot be made);
// the reason is logged as a warning.
std::filesystem::path UserDataFolder(const std::string& organisation, const std::string& app);

// Asks the app to close, as closing its window does: the app loop ends after the frame that asked.
// Kept in the current world's context, so a fresh world has no request.
void RequestQuit();
bool QuitRequested();

// Seconds since this process was started, as the system counts it (its start time in /proc, at the
// kernel's clock-tick resolution, 10 ms on most systems); negative where the system does not say.
double SecondsSinceProcessStart();

// The most resident memory this process has had so far (VmHWM), in bytes; 0 where unknown.
size_t PeakResidentBytes();

}  // namespace sluice::Platform
