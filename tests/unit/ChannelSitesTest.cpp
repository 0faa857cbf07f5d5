#include "ChannelSites.h"

#include <gtest/gtest.h>

namespace {

using browser::ChannelSites;

std::string Std(const QString& s) {
    return s.toStdString();
}

ChannelSites DemoSites() {
    return ChannelSites({QStringLiteral("http://127.0.0.1:8618"),
                         QStringLiteral("http://localhost:8618"),
                         QStringLiteral("http://127.0.0.1:8618/playgame_"),
                         QStringLiteral("http://127.0.0.1:8618/index")});
}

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

TEST(ChannelSites, TheGamesSiteIsAdmittedUntilAnotherGameTakesItsPlace) {
    ChannelSites sites = DemoSites();
    int changes = 0;
    QObject::connect(&sites, &ChannelSites::Changed, [&] { ++changes; });
    const QUrl play(QStringLiteral("http://play.test/s1/index.html"));
    EXPECT_FALSE(sites.Admits(play));

    sites.SetGameAddress(QStringLiteral("http://play.test/s1/game.html?windowsize=max"));
    EXPECT_TRUE(sites.Admits(play));
    EXPECT_EQ(changes, 1);
    sites.SetGameAddress(QStringLiteral("http://play.test/s2/game.html")); // the same site
    EXPECT_EQ(changes, 1);

    sites.SetGameAddress(QStringLiteral("http://other.test/game.html"));
    EXPECT_FALSE(sites.Admits(play));
    EXPECT_TRUE(sites.Admits(QUrl(QStringLiteral("http://other.test/"))));
    EXPECT_TRUE(sites.Admits(QUrl(QStringLiteral("http://127.0.0.1:8618/")))); // own sites stay
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(sites.Origins().last(), QStringLiteral("http://other.test"));
}

} // namespace
