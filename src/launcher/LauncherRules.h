#pragma once

#include "FrameHitTest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The launcher's decisions, apart from its window: the addresses it builds, what a completed
// navigation means, and its hit test.
namespace launcher {

// Where the launcher fetches its pages.
struct Endpoints {
    std::u16string startPageRedirectBase; // "http://" and a host, no trailing slash
    std::u16string linkRedirectBase;      // "http://" and another host
    std::u16string gamePagePrefixA;       // "http://", a host and "/playgame_"
    std::u16string gamePagePrefixB;       // the start-page host followed by "/index"
};

// The build's endpoints.
Endpoints DefaultEndpoints();

// The cache buster's generator: seeded with the time in whole seconds, each draw 0 to 32767.
class CacheBuster {
public:
    void Seed(std::uint32_t seed) { m_state = seed; }
    int Draw();

private:
    std::uint32_t m_state = 0;
};

std::u16string StartPageUrl(const Endpoints& endpoints, std::int32_t channelId, int cacheBuster);
// `type` is 1 to 4.
std::u16string LinkUrl(const Endpoints& endpoints, std::int32_t channelId, int type,
                       int cacheBuster);

inline constexpr char16_t LoadGameMarker[] = u"client://loadgame|";

// What a completed navigation of the launcher's browser asks for.
struct NavigationDecision {
    enum class Kind {
        FirstBlank, // the first blank page: run the start-up scripts, nothing else
        LoadGame,   // a load-game address: hand `gameUrl` to the game window
        GamePage,   // a recognised game page: hand its whole address to the game window
        Other,      // nothing but showing the address
    };
    Kind kind = Kind::Other;
    std::u16string gameUrl;
};

// The tests run on the address in the ANSI code page, byte for byte, each without the first
// character of the text it looks for.
NavigationDecision ClassifyNavigation(std::u16string_view url, bool firstBlankPending,
                                      const Endpoints& endpoints);

// Whether `address` is a web address (http or https, in any case of letters), the only kind that
// may be handed to the game window: a page cannot send the game window to a file, to one of the
// engine's own pages or to anything else of the player's machine.
bool IsWebAddress(std::u16string_view address);

// Whether the document at `address` is of one of the client's own sites: the origin (scheme, host
// and port) of one of `endpoints`' addresses. A frame's load-game address counts only from such a
// document: an advertisement's or a counter's frame of another site chooses no game.
bool IsOwnSite(std::u16string_view address, const Endpoints& endpoints);

// Who vouches for the site of a game handed over by `decision` getting the page's channel: the
// top-level document at `requester` that raised a load-game address; nobody for a frame's
// hand-off, one the client itself asked for (an empty requester), or a game page, whose
// prefixes' sites are the client's own already, wherever else its address leads.
std::u16string HandOffVoucher(const NavigationDecision& decision, bool topLevel,
                              std::u16string_view requester);

// The three scripts that turn the first blank page into the dark "loading" placeholder.
extern const std::u16string_view StartupScripts[3];

// The launcher's hit test: its own surface moves the window, the two rightmost columns and the
// two bottom rows answer as sizing edges; elsewhere nothing.
std::optional<int> HitTest(frame::Point screen, const frame::WindowRect& window);

} // namespace launcher
