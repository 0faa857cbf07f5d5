#include "SiteTitle.h"

#include <gtest/gtest.h>

namespace {

// What a popup window's title says: the site the page is really on, before anything the page
// chose to call itself.
TEST(SiteTitle, TheSiteComesFirstAndThePageCannotHideIt) {
    const struct {
        const char* url;
        const char* title;
        const char* expected;
    } cases[] = {
        {"http://127.0.0.1:8618/portal/popup-login.html", "Varnel 登录",
         "http://127.0.0.1:8618 - Varnel 登录"},
        {"https://pay.example/checkout?id=7#top", "支付", "https://pay.example - 支付"},
        {"https://PAY.Example:443/", "Pay", "https://pay.example - Pay"},
        {"https://sso.example/login", "", "https://sso.example"},
        {"https://sso.example/login", "  \n ", "https://sso.example"},
        // A page whose title pretends to be another site still shows its own first.
        {"https://evil.example/", "https://bank.example",
         "https://evil.example - https://bank.example"},
        {"https://evil.example/", "a\nb\tc", "https://evil.example - a b c"},
        // The engine's title for a page without one is its address: the site says it all.
        {"https://sso.example/step2", "sso.example/step2", "https://sso.example"},
        {"about:blank", "about:blank", "about:"},
        {"data:text/html,<title>x</title>", "x", "data: - x"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::SiteTitle(QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.title))
                      .toStdString(),
                  c.expected)
            << c.url << " / " << c.title;
}

} // namespace
