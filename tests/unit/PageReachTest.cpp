#include "PageReach.h"

#include <gtest/gtest.h>

namespace {

// Web pages, a blank page and the program's own empty pages at the top of a window; nothing of
// the player's machine and none of the engine's own pages.
TEST(MayShowAtTop, WebPagesBlankAndTheProgramsOwnOnly) {
    const struct {
        const char* url;
        bool shown;
    } cases[] = {
        {"http://game.example/play", true},
        {"https://game.example/", true},
        {"HTTPS://game.example/", true},
        {"blob:http://game.example/0b6c5f0e-7f0d-4d3c-9f57-8a1b2c3d4e5f", true},
        {"about:blank", true},
        {"about:srcdoc", true},
        {"client:empty", true},
        {"file:///etc/passwd", false},
        {"file:///", false},
        {"FILE:///home/player/.local/share/Varnel/QtWebEngine/Varnel/Cookies", false},
        {"qrc:/varnel.png", false},
        {"chrome://gpu", false},
        {"chrome://process-internals", false},
        {"view-source:http://game.example/", false},
        {"devtools://devtools/bundled/inspector.html", false},
        {"chrome-error://chromewebdata/", false},
        {"about:version", false},
        {"data:text/html,<p>x</p>", false},
        {"javascript:alert(1)", false},
        {"steam://run/570", false},
        {"ftp://files.example/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::MayShowAtTop(QUrl(QString::fromLatin1(c.url))), c.shown) << c.url;
}

// Another program's address is the player's to allow; the engine's own are none of that, and
// what is dangerous whatever the site asks is refused unasked.
TEST(ExternalUseOf, AnotherProgramsAddressIsAskedTheDangerousRefused) {
    using U = browser::ExternalUse;
    const struct {
        const char* url;
        U use;
    } cases[] = {
        {"http://game.example/", U::None},
        {"https://game.example/", U::None},
        {"blob:http://game.example/0b6c", U::None},
        {"data:text/html,<p>x</p>", U::None},
        {"about:blank", U::None},
        {"client://loadgame|http://game.example/", U::None},
        {"wss://game.example/socket", U::None},
        {"steam://run/570", U::Ask},
        {"STEAM://run/570", U::Ask},
        {"mailto:gm@game.example", U::Ask},
        {"tencent://message/?uin=1", U::Ask},
        {"tel:+8610000", U::Ask},
        {"file:///etc/passwd", U::Refuse},
        {"smb://host/share", U::Refuse},
        {"ms-settings:privacy", U::Refuse},
        {"MS-MSDT:/id PCWDiagnostic", U::Refuse},
        {"search-ms:query=x&crumb=location:\\\\host\\share", U::Refuse},
        {"ms-word:ofe|u|http://evil.example/x.docx", U::Refuse},
        {"shell:startup", U::Refuse},
        {"vbscript:msgbox(1)", U::Refuse},
        {"chrome://gpu", U::Refuse},
        {"view-source:http://game.example/", U::Refuse},
        {"ftp://files.example/", U::Refuse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::ExternalUseOf(QUrl(QString::fromLatin1(c.url))), c.use) << c.url;
}

} // namespace
