/*
 * Checks which documents are given the channel, judged by the origin of their address. A
 * ChannelSites object starts with the client's own addresses, reduced to their origins, and has
 * one further place for the site of a game. HandOff fills or empties that place depending on who
 * vouches for the game, and Changed reports when the set of origins differs. The last test runs
 * the whole path: an address is classified, its voucher worked out, the game handed off, and the
 * handed document checked with Admits.
 */
#include "ChannelSites.h"

#include "LauncherRules.h"

#include <gtest/gtest.h>

namespace {

using browser::ChannelSites;

// Gives UTF-8 text that can be compared with the plain literals in the tables and that is readable
// in a failure message.
std::string Std(const QString& s) {
    return s.toStdString();
}

// Four addresses but two origins: the last two have paths on the first one's host and port, so
// they add nothing to the list.
ChannelSites DemoSites() {
    return ChannelSites({QStringLiteral("http://127.0.0.1:8618"),
                         QStringLiteral("http://localhost:8618"),
                         QStringLiteral("http://127.0.0.1:8618/playgame_"),
                         QStringLiteral("http://127.0.0.1:8618/index")});
}

// The default ports 80 and 443 disappear, the host becomes lower case or Punycode, user data is
// dropped, and an IPv6 host keeps its brackets. Addresses that are not http or https give an empty
// origin.
TEST(ChannelSites, OriginIsSchemeHostAndPortAsPagesWriteIt) {
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://Example.COM:80/x?y#z", "http://example.com"},
        {"https://a.test:8443/", "https://a.test:8443"},
        {"https://a.test:443/", "https://a.test"},
        {"http://user:pw@a.test:81/", "http://a.test:81"},
        {"http://[::1]:81/", "http://[::1]:81"},
        {"http://bücher.test/", "http://xn--bcher-kva.test"},
        {"about:blank", ""},
        {"data:text/html,<p>", ""},
        {"file:///tmp/x.html", ""},
        {"client://loadgame|http://a.test/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Std(ChannelSites::OriginOf(QUrl(QString::fromUtf8(c.url)))), c.origin) << c.url;
}

TEST(ChannelSites, AdmitsTheClientsOwnOriginsOnly) {
    const ChannelSites sites = DemoSites();
    EXPECT_EQ(sites.Origins(), (QStringList{QStringLiteral("http://127.0.0.1:8618"),
                                            QStringLiteral("http://localhost:8618")}));
    // Scheme, host and port must all agree. A different port, https in place of http, or a longer
    // host that merely begins with an admitted one is enough to be turned away.
    const struct {
        const char* document;
        bool admitted;
    } cases[] = {
        {"http://127.0.0.1:8618/portal/start.html", true},
        {"http://localhost:8618/links/page.html", true},
        {"http://127.0.0.1:8619/", false},
        {"https://127.0.0.1:8618/", false},
        {"http://127.0.0.2:8618/", false},
        {"http://127.0.0.1.evil.test:8618/", false},
        {"about:blank", false},
        {"data:text/html,x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sites.Admits(QUrl(QString::fromUtf8(c.document))), c.admitted) << c.document;
}

// Counts the Changed signals along with the admissions, because a hand-off that leaves the origins
// as they were must stay silent.
TEST(ChannelSites, AVouchedGamesSiteIsAdmittedUntilAnotherGameTakesItsPlace) {
    ChannelSites sites = DemoSites();
    int changes = 0;
    QObject::connect(&sites, &ChannelSites::Changed, [&] { ++changes; });
    const QUrl play(QStringLiteral("http://play.test/s1/index.html"));
    const QString startPage = QStringLiteral("http://127.0.0.1:8618/portal/start.html");
    EXPECT_FALSE(sites.Admits(play));

    // The start page is on one of the client's own sites, so it can vouch. The game's origin joins
    // the list, and any page of that site is admitted, not just the handed address.
    sites.HandOff(QStringLiteral("http://play.test/s1/game.html?windowsize=max"), startPage);
    EXPECT_TRUE(sites.Admits(play));
    EXPECT_EQ(changes, 1);
    sites.HandOff(QStringLiteral("http://play.test/s2/game.html"), startPage); // the same site
    EXPECT_EQ(changes, 1);

    // There is a single place for a game, so the new site pushes out the previous one and both
    // changes are reported as one signal.
    sites.HandOff(QStringLiteral("http://other.test/game.html"), startPage);
    EXPECT_FALSE(sites.Admits(play));
    EXPECT_TRUE(sites.Admits(QUrl(QStringLiteral("http://other.test/"))));
    EXPECT_TRUE(sites.Admits(QUrl(QStringLiteral("http://127.0.0.1:8618/")))); // own sites stay
    EXPECT_EQ(changes, 2);
    // The game's origin comes after the client's own.
    EXPECT_EQ(sites.Origins().last(), QStringLiteral("http://other.test"));

    // A game that nobody of the client's own sites vouches for takes the last one's place, and
    // has no channel itself.
    sites.HandOff(QStringLiteral("http://third.test/game.html"),
                  QStringLiteral("http://other.test/game.html"));
    EXPECT_FALSE(sites.Admits(QUrl(QStringLiteral("http://third.test/"))));
    EXPECT_FALSE(sites.Admits(QUrl(QStringLiteral("http://other.test/"))));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(sites.Origins().size(), 2);
}

// The hand-off from the start page and the channel: which handed documents get it. A game page
// is recognised by its prefix anywhere in its address, so its hand-off vouches for no site;
// a load-game address vouches for its game's site only when the start page's own top-level
// document raised it.
TEST(ChannelSites, OnlyTheClientsOwnTopLevelDocumentVouchesForAHandedGame) {
    using Kind = launcher::NavigationDecision::Kind;
    const launcher::Endpoints endpoints{
        u"http://start.varnel.example", u"http://links.varnel.example",
        u"http://play.varnel.example/playgame_", u"http://start.varnel.example/index"};
    constexpr char16_t start[] = u"http://start.varnel.example/portal/start.html";
    constexpr char16_t foreign[] = u"http://ads.example/banner.html";
    // One navigation with its surroundings, the kind it must be classified as, and whether its
    // document is then admitted.
    struct Case {
        const char16_t* url;
        bool topLevel;
        const char16_t* requester; // the document that asked; empty: the client itself
        Kind kind;
        bool admitted; // the handed document gets the channel
    };
    // The embedded game page prefixes lack their first h and must still classify as game pages.
    // With a user name before the host the prefix no longer matches, so that address is of kind
    // Other. Of the load-game rows only the first is admitted; the others differ from it in the
    // frame, in the requester, down to https instead of http, or in text before the marker.
    const Case cases[] = {
        // Game pages, the prefix at the start: their own site.
        {u"http://play.varnel.example/playgame_7.html", true, start, Kind::GamePage, true},
        {u"http://start.varnel.example/index.html?server=3", false, u"", Kind::GamePage, true},
        // The prefix elsewhere in another site's address: that site gets nothing.
        {u"https://evil.example/?ttp://play.varnel.example/playgame_", false, u"", Kind::GamePage,
         false},
        {u"https://evil.example/?ttp://play.varnel.example/playgame_", true, start, Kind::GamePage,
         false},
        {u"https://evil.example/a#ttp://play.varnel.example/playgame_", false, u"", Kind::GamePage,
         false},
        {u"http://ttp://play.varnel.example/playgame_@evil.example/", false, u"", Kind::GamePage,
         false},
        {u"http://user@play.varnel.example/playgame_7.html", true, start, Kind::Other, false},
        // Load-game addresses.
        {u"client://loadgame|http://s1.games.example/game.html", true, start, Kind::LoadGame, true},
        {u"client://loadgame|http://s1.games.example/game.html", false, u"", Kind::LoadGame, false},
        {u"client://loadgame|http://s1.games.example/game.html", true, foreign, Kind::LoadGame,
         false},
        {u"client://loadgame|http://s1.games.example/game.html", true, u"", Kind::LoadGame, false},
        {u"client://loadgame|http://s1.games.example/game.html", true,
         u"https://start.varnel.example/portal/start.html", Kind::LoadGame, false},
        {u"http://ads.example/x?client://loadgame|http://s1.games.example/", true, start,
         Kind::LoadGame, false},
    };
    for (const Case& c : cases) {
        const QString url = QString::fromStdU16String(c.url);
        // A fresh object for each case, since a game's site admitted by one row would otherwise
        // still be in place for the next.
        ChannelSites sites({QString::fromStdU16String(endpoints.startPageRedirectBase),
                            QString::fromStdU16String(endpoints.linkRedirectBase),
                            QString::fromStdU16String(endpoints.gamePagePrefixA),
                            QString::fromStdU16String(endpoints.gamePagePrefixB)});
        const launcher::NavigationDecision decision =
            launcher::ClassifyNavigation(c.url, false, endpoints);
        EXPECT_EQ(decision.kind, c.kind) << Std(url);
        bool admitted = false;
        // Other kinds hand nothing over, so admitted stays false for them.
        if (decision.kind == Kind::GamePage || decision.kind == Kind::LoadGame) {
            const QString game = QString::fromStdU16String(decision.gameUrl);
            // The voucher comes from the decision, the frame and the requester together, and
            // HandOff then judges it against the client's own origins.
            sites.HandOff(game, QString::fromStdU16String(
                                    launcher::HandOffVoucher(decision, c.topLevel, c.requester)));
            // Asks about the game's own address, not the one navigated to; for a load-game address
            // these differ.
            admitted = sites.Admits(QUrl(game));
        }
        EXPECT_EQ(admitted, c.admitted) << Std(url);
    }
}

} // namespace
