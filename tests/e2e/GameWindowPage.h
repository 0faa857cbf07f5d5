#pragma once

// The game window's page in the real engine: a script's answer as a player's wait allows it,
// a page made to hang, and a game started from the start page.
#include "InProcessProgram.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

inline QWebEnginePage* PageOf(browser::WebBrowser* b) {
    return static_cast<browser::WebEngineBrowser*>(b)->View()->page();
}

// The page's answer to `script` within half a second; nothing while it hangs.
inline QString Quick(browser::WebBrowser* b, const QString& script) {
    const std::optional<QVariant> v = PageValue(PageOf(b), script, 500);
    return v ? v->toString() : QStringLiteral("(no answer)");
}

// Until the page answers `script` with `expected`, for at most 10 s.
inline bool Answers(browser::WebBrowser* b, const QString& script, const QString& expected) {
    return RunUntil([&] { return Quick(b, script) == expected; }, 10000);
}

// The page's script never returns from now on, as a game caught in an endless loop.
inline void Hang(browser::WebBrowser* b) {
    Evaluate(b, QStringLiteral("window.before = 1; setTimeout(() => { while (true) {} }, 100); 0"));
    RunFor(400);
}

// The start page hands `path` to the game window, whose page is there once it has loaded.
inline bool StartGameAt(const QString& path) {
    if (!StartPageShown())
        return false;
    Evaluate(
        Launcher()->WebBrowser1(),
        QStringLiteral("location.href = 'client://loadgame|' + location.origin + '%1'").arg(path));
    return (Game()->isVisible() || Waited([] { return Game()->isVisible(); })) &&
           Answers(Game()->WebBrowser1(),
                   QStringLiteral("location.pathname + location.search + ' ' + "
                                  "document.readyState"),
                   path + QStringLiteral(" complete"));
}
