/*
 * Builds the launcher's addresses and judges those its browser reports. The functions keep no
 * state beyond a generator's seed: page addresses are joined from endpoint bases, a channel number
 * and a drawn number, and a completed navigation is sorted into a decision whose game address a
 * caller can then check for scheme, origin and voucher. Addresses are classified as ANSI bytes,
 * but checked for scheme and origin as UTF-16.
 */
#include "LauncherRules.h"

#include "AnsiCodePage.h"
#include "ChannelSites.h"
#include "VarnelConfig.h"

#include <QString>
#include <QUrl>

namespace launcher {
namespace {

std::u16string Decimal(long long value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

// True when `haystack` holds `needle` from its second character on.
bool ContainsTail(std::string_view haystack, std::string_view needle) {
    // The size test comes first: substr(1) throws on an empty needle, and a one-character needle
    // would leave an empty tail, which is found in every address.
    return needle.size() > 1 && haystack.find(needle.substr(1)) != std::string_view::npos;
}

} // namespace

Endpoints DefaultEndpoints() {
    Endpoints e{
        config::StartPageRedirectBase, config::LinkRedirectBase, config::GamePagePrefixA, {}};
    // Derived from the member already filled in, so the start page's host and this prefix cannot
    // drift apart.
    e.gamePagePrefixB = e.startPageRedirectBase + u"/index";
    return e;
}

int CacheBuster::Draw() {
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on.
    m_state = m_state * 134775813u + 1u;
    // Scales the state to its top 15 bits; the product needs 64 bits. From seed 0 the states 1 and
    // 134775814 give 0 and 1028.
    return static_cast<int>((static_cast<std::uint64_t>(m_state) * 32768u) >> 32);
}

std::u16string StartPageUrl(const Endpoints& endpoints, std::int32_t channelId, int cacheBuster) {
    return endpoints.startPageRedirectBase + u"/hot_update/url_redirect/jump" + Decimal(channelId) +
           u".html?type=0&ver=" + Decimal(cacheBuster);
}

std::u16string LinkUrl(const Endpoints& endpoints, std::int32_t channelId, int type,
                       int cacheBuster) {
    return endpoints.linkRedirectBase + u"/publish/hot_update/url_redirect/jump" +
           Decimal(channelId) + u".html?type=" + Decimal(type) + u"&ver=" + Decimal(cacheBuster);
}

NavigationDecision ClassifyNavigation(std::u16string_view url, bool firstBlankPending,
                                      const Endpoints& endpoints) {
    using Kind = NavigationDecision::Kind;
    const std::string u = text::ToAnsi(url);
    if (firstBlankPending && u == "about:blank")
        return {Kind::FirstBlank, {}};
    // Tested before the game pages: a load-game address may carry a game page's address after the
    // marker, and would otherwise be handed over whole, marker included.
    if (ContainsTail(u, text::ToAnsi(LoadGameMarker))) {
        constexpr std::size_t markerLength = 18;
        return {Kind::LoadGame,
                text::FromAnsi(u.size() > markerLength ? std::string_view(u).substr(markerLength)
                                                       : std::string_view())};
    }
    if (ContainsTail(u, text::ToAnsi(endpoints.gamePagePrefixA)) ||
        ContainsTail(u, text::ToAnsi(endpoints.gamePagePrefixB)))
        return {Kind::GamePage, text::FromAnsi(u)};
    return {Kind::Other, {}};
}

bool IsWebAddress(std::u16string_view address) {
    const auto startsWith = [address](std::u16string_view scheme) {
        if (address.size() < scheme.size())
            return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            const char16_t c = address[i];
            // Folds only ASCII capitals of the address, so `scheme` must be given in lower case.
            if ((c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c) != scheme[i])
                return false;
        }
        return true;
    };
    return startsWith(u"http://") || startsWith(u"https://");
}

bool IsOwnSite(std::u16string_view address, const Endpoints& endpoints) {
    const auto originOf = [](std::u16string_view text) {
        return browser::ChannelSites::OriginOf(
            QUrl(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))));
    };
    const QString origin = originOf(address);
    // Refused before the comparison, where an endpoint without an origin would match it.
    if (origin.isEmpty())
        return false;
    for (const std::u16string* own : {&endpoints.startPageRedirectBase, &endpoints.linkRedirectBase,
                                      &endpoints.gamePagePrefixA, &endpoints.gamePagePrefixB})
        if (originOf(*own) == origin)
            return true;
    return false;
}

std::u16string HandOffVoucher(const NavigationDecision& decision, bool topLevel,
                              std::u16string_view requester) {
    if (decision.kind != NavigationDecision::Kind::LoadGame || !topLevel)
        return {};
    return std::u16string(requester);
}

// The order matters: writing to a finished document replaces it, and styles set on the earlier
// body would be lost.
const std::u16string_view StartupScripts[3] = {
    u"document.write('<p align=\"center\"><font color=\"#cccccc\">loading\u2026\u2026</font></p>')",
    u"document.body.style.backgroundColor='#0e0905';",
    u"document.body.scroll='no';",
};

std::optional<int> HitTest(frame::Point p, const frame::WindowRect& w) {
    // The corner goes first, since a point in both bands would otherwise answer as the right edge.
    if (w.RightBand(p.x) && w.BottomBand(p.y))
        return frame::HTBOTTOMRIGHT;
    if (w.RightBand(p.x))
        return frame::HTRIGHT;
    if (w.BottomBand(p.y))
        return frame::HTBOTTOM;
    if (w.Inside(p.x, p.y, w.height))
        return frame::HTCAPTION;
    return std::nullopt;
}

} // namespace launcher
