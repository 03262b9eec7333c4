#pragma once
// Platform services that are not input, drawing or sound: opening links in the system browser.
// Main thread only.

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

}  // namespace sluice::Platform
