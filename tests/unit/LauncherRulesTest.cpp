/*
 * Checks the launcher's rules as input and expected output: the addresses it builds, what it makes
 * of a navigation, which schemes and origins it accepts, and which part of its window a point
 * hits. The address tests share one constant set of endpoints, so expected strings can be written
 * out in full. Random draws are compared between generators given known seeds. The larger tests
 * walk a table and go on after a mismatch, printing the row's name, address or point to tell which
 * one failed.
 */
#include "LauncherRules.h"

#include "AnsiCodePage.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <vector>

namespace {

using launcher::NavigationDecision;
using Kind = NavigationDecision::Kind;

// Filled by position, so the order must follow the struct's fields. The last prefix lies on the
// first entry's host, as in the default endpoints, which lets the tests tell a game page from the
// start page on the same host.
const launcher::Endpoints Hosts{u"http://start.test", u"http://links.test",
                                u"http://play.test/playgame_", u"http://start.test/index"};

TEST(StartPageUrl, CarriesChannelAndCacheBuster) {
    EXPECT_EQ(launcher::StartPageUrl(Hosts, 1402, 31337),
              u"http://start.test/hot_update/url_redirect/jump1402.html?type=0&ver=31337");
    // Zero is a valid draw and is written as a plain "0", neither left out nor padded.
    EXPECT_EQ(launcher::StartPageUrl(Hosts, 1402, 0),
              u"http://start.test/hot_update/url_redirect/jump1402.html?type=0&ver=0");
}

TEST(LinkUrl, CarriesTypeOneToFour) {
    for (int type = 1; type <= 4; ++type) {
        // Adding the type to u'0' gives its digit, for instance 3 gives u'3'. This holds for
        // single-digit types only, which the loop's range ensures.
        const std::u16string expected =
            u"http://links.test/publish/hot_update/url_redirect/jump1402.html?type=" +
            std::u16string(1, static_cast<char16_t>(u'0' + type)) + u"&ver=77";
        EXPECT_EQ(launcher::LinkUrl(Hosts, 1402, type, 77), expected);
    }
}

TEST(DefaultEndpoints, SecondGamePrefixIsTheStartHostsIndex) {
    // The defaults are checked by their shape, not their hosts. rfind with position 0 matches only
    // at the start, so it serves as a prefix test. The base must not end in a slash because the
    // address builder puts one before "hot_update". "/playgame_" is 10 characters long, hence the
    // cut at size minus 10.
    const launcher::Endpoints e = launcher::DefaultEndpoints();
    EXPECT_EQ(e.gamePagePrefixB, e.startPageRedirectBase + u"/index");
    EXPECT_EQ(e.startPageRedirectBase.rfind(u"http://", 0), 0u);
    EXPECT_NE(e.startPageRedirectBase.back(), u'/');
    EXPECT_EQ(e.gamePagePrefixA.substr(e.gamePagePrefixA.size() - 10), u"/playgame_");
}

TEST(CacheBuster, DrawsFromZeroTo32767AndRepeatsForTheSameSeed) {
    // Two generators with the same seed are drawn in step. A draw added to one of them alone
    // inside the loop would shift it against the other and fail every later comparison that
    // happens to differ.
    launcher::CacheBuster a;
    launcher::CacheBuster b;
    a.Seed(1765000000);
    b.Seed(1765000000);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int r = a.Draw();
        EXPECT_EQ(r, b.Draw());
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 32767);
        seen.insert(r);
    }
    // Some repeats are expected: 2000 even draws from 32768 values give roughly 1940 different
    // ones, so 1500 leaves ample room.
    EXPECT_GT(seen.size(), 1500u); // spread over the range, not stuck
    launcher::CacheBuster c;
    c.Seed(1765000001);
    // Seeding again puts the generator back at the start of its sequence, so both sides compare
    // their first three draws. Braced lists evaluate from left to right, which keeps those draws
    // in order.
    a.Seed(1765000000);
    EXPECT_NE(std::vector<int>({a.Draw(), a.Draw(), a.Draw()}),
              std::vector<int>({c.Draw(), c.Draw(), c.Draw()}));
}

TEST(CacheBuster, StartPageUrlHasOneToFiveDigits) {
    launcher::CacheBuster r;
    r.Seed(42);
    // The alternation allows a lone 0 but no leading zeros. regex_match must cover the whole
    // address, so nothing may follow the number.
    const std::regex shape("http://start\\.test/hot_update/url_redirect/jump1402\\.html\\?type=0&"
                           "ver=(0|[1-9][0-9]{0,4})");
    for (int i = 0; i < 200; ++i) {
        // Converted to UTF-8 because std::regex works on char strings.
        const std::string url = text::ToUtf8(launcher::StartPageUrl(Hosts, 1402, r.Draw()));
        EXPECT_TRUE(std::regex_match(url, shape)) << url;
    }
}

struct NavCase {
    const char* name;
    std::u16string url;
    // Matters for exactly "about:blank"; a load-game address is recognised even while this is
    // true.
    bool firstBlankPending;
    Kind kind;
    // For a load-game address, what is left after the cut; for a game page, the whole address;
    // otherwise empty.
    std::u16string gameUrl;
};

TEST(ClassifyNavigation, FollowsTheRulesInOrder) {
    const std::vector<NavCase> cases = {
        {"first blank page", u"about:blank", true, Kind::FirstBlank, u""},
        {"later blank page", u"about:blank", false, Kind::Other, u""},
        {"blank with more text is not the blank page", u"about:blank#x", true, Kind::Other, u""},
        {"load-game address", u"client://loadgame|http://g.test/a?b=1", true, Kind::LoadGame,
         u"http://g.test/a?b=1"},
        {"first character not compared", u"Client://loadgame|http://g.test/", false, Kind::LoadGame,
         u"http://g.test/"},
        {"any first character", u"Xlient://loadgame|http://g.test/", false, Kind::LoadGame,
         u"http://g.test/"},
        {"marker inside a longer address keeps the 19th-character cut",
         u"http://x/?client://loadgame|http://g.test/", false, Kind::LoadGame,
         u"/loadgame|http://g.test/"},
        {"nothing after the marker", u"client://loadgame|", false, Kind::LoadGame, u""},
        {"marker without first character only", u"lient://loadgame|abc", false, Kind::LoadGame,
         u"bc"},
        {"marker is case-sensitive", u"client://LOADGAME|http://g.test/", false, Kind::Other, u""},
        {"game page under prefix A", u"http://play.test/playgame_7.html?s=1", false, Kind::GamePage,
         u"http://play.test/playgame_7.html?s=1"},
        {"game page under prefix B", u"http://start.test/index.php?sid=3", false, Kind::GamePage,
         u"http://start.test/index.php?sid=3"},
        {"prefix inside a frame's longer address",
         u"http://cdn.test/?u=http://play.test/playgame_1", false, Kind::GamePage,
         u"http://cdn.test/?u=http://play.test/playgame_1"},
        {"TLS-secured game page is not recognised", u"https://play.test/playgame_7.html", false,
         Kind::Other, u""},
        {"start page itself", u"http://start.test/hot_update/url_redirect/jump1402.html", false,
         Kind::Other, u""},
        {"characters outside the code page become question marks",
         u"client://loadgame|http://g.test/\u0E01", false, Kind::LoadGame, u"http://g.test/?"},
        {"Chinese survives the code page", u"client://loadgame|http://g.test/服务器", false,
         Kind::LoadGame, u"http://g.test/服务器"},
    };
    for (const NavCase& c : cases) {
        const NavigationDecision d =
            launcher::ClassifyNavigation(c.url, c.firstBlankPending, Hosts);
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.gameUrl, c.gameUrl) << c.name;
    }
}

TEST(ClassifyNavigation, CutsTheGameUrlByBytesOfTheCodePage) {
    // Two-byte characters before the marker shift the cut: it counts bytes, not characters.
    const NavigationDecision d =
        launcher::ClassifyNavigation(u"服务client://loadgame|http://g.test/", false, Hosts);
    EXPECT_EQ(d.kind, Kind::LoadGame);
    EXPECT_EQ(d.gameUrl, u"ame|http://g.test/");
}

// Only a web address may be handed to the game window; nothing of the player's machine, none of
// the engine's own pages, nothing an external program would take.
TEST(IsWebAddress, OnlyHttpAndHttps) {
    // The scheme matches in either case but must be followed by "://" and stand at the very start:
    // "http:game.example" and an address with a leading blank are both refused.
    const struct {
        const char16_t* address;
        bool web;
    } cases[] = {
        {u"http://game.example/play?x=1", true},
        {u"https://game.example/", true},
        {u"HTTPS://game.example/", true},
        {u"Http://game.example/", true},
        {u"file:///etc/passwd", false},
        {u"FILE:///etc/passwd", false},
        {u"file:///", false},
        {u"chrome://gpu", false},
        {u"chrome://process-internals", false},
        {u"view-source:http://game.example/", false},
        {u"qrc:/varnel.png", false},
        {u"devtools://devtools/bundled/inspector.html", false},
        {u"data:text/html,<p>x</p>", false},
        {u"javascript:alert(1)", false},
        {u"steam://run/570", false},
        {u"client://loadgame|http://game.example/", false},
        {u"http:game.example", false},
        {u" http://game.example/", false},
        {u"httpx://game.example/", false},
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher::IsWebAddress(c.address), c.web) << text::ToUtf8(c.address);
}

// A frame's load-game address counts only from a document of the client's own sites: the very
// origin of one of its addresses, not a name that only begins or ends like one.
TEST(IsOwnSite, TheOriginOfOneOfTheClientsAddresses) {
    const struct {
        const char16_t* address;
        bool own;
    } cases[] = {
        {u"http://start.test/portal/start.html?x=1", true},
        {u"http://START.test/", true},
        {u"http://start.test:80/", true},
        {u"http://links.test/x", true},
        {u"http://play.test/playgame_1.html", true},
        {u"http://start.test:8080/", false},
        {u"https://start.test/", false},
        {u"http://start.test.evil.example/", false},
        {u"http://evil.example/?http://start.test/", false},
        {u"http://start.test@evil.example/", false},
        {u"http://evil.example/#http://start.test", false},
        {u"http://ad.start.test/", false},
        {u"file:///start.test/", false},
        {u"about:blank", false},
        {u"client://loadgame|http://start.test/", false},
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher::IsOwnSite(c.address, Hosts), c.own) << text::ToUtf8(c.address);
}

TEST(StartupScripts, WriteTheDarkLoadingPlaceholder) {
    // Positions are checked along with texts. The markup uses double quotes because the script's
    // own string is in single quotes.
    EXPECT_EQ(launcher::StartupScripts[0],
              u"document.write('<p align=\"center\"><font color=\"#cccccc\">loading\u2026\u2026"
              u"</font></p>')");
    EXPECT_EQ(launcher::StartupScripts[1], u"document.body.style.backgroundColor='#0e0905';");
    EXPECT_EQ(launcher::StartupScripts[2], u"document.body.scroll='no';");
}

struct HitCase {
    int x;
    int y;
    // Empty when the hit test gives no answer, which differs from answering that the point is on
    // the surface.
    std::optional<int> expected;
};

TEST(LauncherHitTest, AnswersEdgesAndSurface) {
    // The window at (100, 50), 1127 x 621: right edge columns 1225 and 1226, bottom rows 669, 670.
    const frame::WindowRect w{100, 50, 1127, 621};
    // An edge is decided by one coordinate with no outer limit: (1300, 700) is still the corner,
    // (1225, 0) above the window is the right edge, and (0, 669) left of it is the bottom. The
    // surface, in contrast, does need the point to be at or past the left and top, so (99, 300)
    // gets no answer.
    const std::vector<HitCase> cases = {
        {1225, 669, frame::HTBOTTOMRIGHT}, {1300, 700, frame::HTBOTTOMRIGHT},
        {1225, 60, frame::HTRIGHT},        {1224, 60, frame::HTCAPTION},
        {1225, 0, frame::HTRIGHT},         {500, 669, frame::HTBOTTOM},
        {500, 668, frame::HTCAPTION},      {0, 669, frame::HTBOTTOM},
        {100, 50, frame::HTCAPTION},       {99, 300, std::nullopt},
        {500, 49, std::nullopt},           {640, 330, frame::HTCAPTION},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(launcher::HitTest({c.x, c.y}, w), c.expected) << c.x << "," << c.y;
}

TEST(LauncherHitTest, WorksLeftOfAndAboveThePrimaryMonitor) {
    // The same arithmetic with negative coordinates: the right end is -1500 + 1127 = -373, so its
    // edge starts at -375; the bottom end is -700 + 621 = -79, so its edge starts at -81. Treating
    // coordinates as unsigned would break these cases.
    const frame::WindowRect w{-1500, -700, 1127, 621};
    const std::vector<HitCase> cases = {
        {-1000, -400, frame::HTCAPTION},   {-1500, -700, frame::HTCAPTION},
        {-375, -81, frame::HTBOTTOMRIGHT}, {-375, -400, frame::HTRIGHT},
        {-1000, -80, frame::HTBOTTOM},     {-1501, -400, std::nullopt},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(launcher::HitTest({c.x, c.y}, w), c.expected) << c.x << "," << c.y;
}

} // namespace
