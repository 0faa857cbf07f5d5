#include "PopupWindow.h"

#include "EngineApi.h"
#include "LogFile.h"
#include "PageDialogs.h"
#include "PageReach.h"
#include "PopupPlace.h"
#include "SiteTitle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace browser {
namespace {

// A page that a page has opened has this long to go somewhere; one that never does (an empty
// window.open(), an address the engine will not hand out) is let go.
constexpr int UnusedPopupMs = 3000;
// The size of a popup window until its page asks for one.
constexpr QSize DefaultPopupSize(480, 640);

// Opens nothing and shows nothing: the first address the page is sent to goes to `openWindow`,
// and the page goes.
class PopupCatcher : public QWebEnginePage {
public:
    PopupCatcher(QWebEnginePage* opener, WindowOpener openWindow)
        : QWebEnginePage(opener->profile(), opener), m_openWindow(std::move(openWindow)) {
        setObjectName(QStringLiteral("PopupCatcher"));
        QTimer::singleShot(UnusedPopupMs, this, [this] {
            if (!m_done)
                deleteLater();
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame && !m_done) {
            m_done = true;
            // Only a web page goes to the desktop's browser: its opener would start the program
            // of any other address (a game's launcher, a shared folder) with no question.
            const QString scheme = url.scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
                if (m_openWindow)
                    m_openWindow(url);
            } else if (url.isValid() && ExternalUseOf(url) != ExternalUse::None) {
                text::Log(u"page: refused a window of a " + scheme.left(20).toStdU16String() +
                          u": address");
            }
            deleteLater();
        }
        return false;
    }

private:
    WindowOpener m_openWindow;
    bool m_done = false;
};

// The page in a popup window: the same rules for the windows it opens in its turn, for its
// dialogs and for its requests, the player asked only in the windows that the client's own
// sites opened; never a locked mouse.
class PopupPage : public DialogPage {
public:
    PopupPage(QWebEngineProfile* profile, PopupWindow* window, WindowOpener openWindow,
              PageDialogs* dialogs, bool ownOpener)
        : DialogPage(profile, window, dialogs), m_window(window),
          m_openWindow(std::move(openWindow)), m_ownOpener(ownOpener) {
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // A page that opens this window again by its name (window.open(url, name)) from a
        // player's gesture has the engine activate it, as browsers bring such a window forward;
        // the engine lets a page do so only from a gesture.
        settings()->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, true);
        AnswerSiteRequests(
            this, dialogs, [ownOpener](const QUrl&) { return ownOpener; }, [] { return false; });
    }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override {
        return OpenWindowFor(this, type, m_window, m_openWindow, m_ownOpener);
    }

private:
    PopupWindow* m_window;
    WindowOpener m_openWindow;
    bool m_ownOpener;
};

} // namespace

QWebEnginePage* OpenWindowFor(QWebEnginePage* opener, QWebEnginePage::WebWindowType type,
                              QWidget* owner, const WindowOpener& openWindow, bool ownOpener) {
    if (type != QWebEnginePage::WebDialog)
        return new PopupCatcher(opener, openWindow);
    auto* window = new PopupWindow(opener->profile(), owner, openWindow, ownOpener);
    window->show();
    return window->Page();
}

// A dialog of its owner's window: the window system keeps it above that window (on X11 only a
// dialog is made transient for its parent), whatever the player clicks there.
PopupWindow::PopupWindow(QWebEngineProfile* profile, QWidget* owner, WindowOpener openWindow,
                         bool ownOpener)
    : QWidget(owner, Qt::Dialog), m_view(new QWebEngineView(this)),
      m_dialogs(std::make_unique<PageDialogs>(m_view, m_health)),
      m_page(new PopupPage(profile, this, std::move(openWindow), m_dialogs.get(), ownOpener)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PopupWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setPage(m_page);
    resize(DefaultPopupSize);
    // Centred over the window that opened it, cascaded from the other popups there.
    const auto centre = [this, owner] {
        const QRect work = screen()->availableGeometry();
        const QRect over = owner ? owner->window()->geometry() : work;
        // The places the others were given: what a window reports of itself once the window
        // manager has framed it is off by its frame, which the manager may count another way.
        QList<QPoint> taken;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* other = qobject_cast<PopupWindow*>(w);
                other && other != this && w->isVisible())
                taken.append(other->m_placed);
        m_placed = PopupPlace::For(QRect(over.center() - rect().center(), size()), taken, work);
        move(m_placed);
    };
    centre();
    const auto showSite = [this] { setWindowTitle(SiteTitle(m_page->url(), m_page->title())); };
    connect(m_page, &QWebEnginePage::titleChanged, this, showSite);
    connect(m_page, &QWebEnginePage::urlChanged, this, showSite);
    // Another document: its dialogs count afresh, the questions of the one before end.
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        m_health.PageLoaded();
        m_dialogs->DocumentChanged();
        m_dialogs->SetLeaving(false);
    });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    // The size the page asked for, within the screen, over its opener.
    connect(m_page, &QWebEnginePage::geometryChangeRequested, this,
            [this, centre](const QRect& asked) {
                resize(asked.size().boundedTo(screen()->availableGeometry().size()));
                centre();
            });
}

PopupWindow::~PopupWindow() = default;

bool PopupWindow::event(QEvent* event) {
    // Activated by its page's opener, or by the player: in front of the other windows, also
    // where no window manager raises what is activated.
    if (event->type() == QEvent::WindowActivate)
        raise();
    return QWidget::event(event);
}

void PopupWindow::EndDialogs() {
    m_dialogs->End();
}

void PopupWindow::closeEvent(QCloseEvent* event) {
    // A dialog of the page waits for its answer inside the engine's call: it is declined, and
    // the window goes once that call has returned.
    if (m_dialogs->Shown()) {
        m_dialogs->End();
        event->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace browser
