#pragma once

#include "PageHealth.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>
#include <functional>
#include <memory>

class QWebEngineProfile;
class QWebEngineView;

namespace browser {

class PageDialogs;

// Where a page's windows go that the client does not show itself: the user's default browser.
using WindowOpener = std::function<void(const QUrl& url)>;

// The page for a window that `opener` asks for, as browsers do it: a window of its own with a
// size or other features (a login or payment dialog) opens in a PopupWindow beside `owner`; a
// tab or a plain window goes to `openWindow` with the first address it is sent to. Pages open
// windows only from a user's gesture, one a gesture, which the engine sees to. `ownOpener`: the
// opener is one of the client's own sites, whose popups' requests are the player's to answer.
QWebEnginePage* OpenWindowFor(QWebEnginePage* opener, QWebEnginePage::WebWindowType type,
                              QWidget* owner, const WindowOpener& openWindow, bool ownOpener);

// A small window of the client's own for a page that a page opened as a window of its own. It
// shares its opener's profile, so the opener, postMessage and the cookies work as in a browser.
// Its title names the page's site, then the page's title, as it navigates; it stays above the
// window that opened it, closes when its page calls window.close(), and goes with the widget
// that owns it. Its page's dialogs are drawn over its own view, as the game's are over theirs.
// A page that opens it again by its name, from the player's click, brings it to the front.
// Where it was opened by one of the client's own sites (`ownOpener`), the player is asked for
// what its page requests (the microphone, the location...); elsewhere it gets none.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    PopupWindow(QWebEngineProfile* profile, QWidget* owner, WindowOpener openWindow,
                bool ownOpener);
    ~PopupWindow() override;

    QWebEnginePage* Page() const { return m_page; }
    // Declines the dialog of its page that is up and answers its further ones at once, until
    // its page loads another document; its questions end.
    void EndDialogs();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWebEngineView* m_view;
    PageHealth m_health;
    std::unique_ptr<PageDialogs> m_dialogs;
    QWebEnginePage* m_page;
    QPoint m_placed; // where the program put it last
};

} // namespace browser
