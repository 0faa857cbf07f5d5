#include "PageDialogs.h"

#include "SiteTitle.h"

#include <QApplication>
#include <QKeyEvent>

namespace browser {
namespace {

// The player's presses on a page's view: keys (not a modifier alone, not a key held down) and
// mouse or touch presses, which a browser counts as the user's activation of the page.
class GestureWatch : public QObject {
public:
    GestureWatch(QWidget* view, PageHealth& health) : QObject(view), m_view(view), m_health(health) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (IsPress(event) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == m_view || m_view->isAncestorOf(widget))
                m_health.Gesture(PageHealth::Clock::now());
        }
        return false;
    }

private:
    static bool IsPress(QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            return true;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            return !key->isAutoRepeat() && key->key() != Qt::Key_Shift &&
                   key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt &&
                   key->key() != Qt::Key_Meta;
        }
        default:
            return false;
        }
    }

    QWidget* m_view;
    PageHealth& m_health;
};

} // namespace

PageDialogs::PageDialogs(QWidget* view, PageHealth& health)
    : m_gestures(new GestureWatch(view, health)), m_view(view), m_health(health) {}

PageDialogs::~PageDialogs() {
    delete m_gestures;
}

bool PageDialogs::AllowDownload(const QUrl& origin) {
    if (m_ended)
        return false; // the page is going
    switch (m_health.DownloadAsked(PageHealth::Clock::now())) {
    case PageHealth::Download::Save:
        return true;
    case PageHealth::Download::Refuse:
        return false;
    case PageHealth::Download::Ask:
        break;
    }
    if (m_dialog)
        return false; // one dialog at a time: refused while another of the page's is up
    const bool allowed = Show(PageDialog::Kind::Downloads, origin, {}, {}, false, nullptr);
    m_health.DownloadsAnswered(allowed);
    return allowed;
}

bool PageDialogs::Ask(PageDialog::Kind kind, const QUrl& origin, const QString& message,
                      const QString& defaultText, QString* result) {
    if (kind == PageDialog::Kind::Leave && (m_leaving || m_ended))
        return true; // leaving the game, or the launcher's page, never asks
    if (m_ended)
        return false;
    const PageHealth::Dialog decision =
        kind == PageDialog::Kind::Leave ? PageHealth::Dialog::Show : m_health.DialogAsked();
    if (decision == PageHealth::Dialog::AnswerAtOnce || m_dialog)
        return false;
    return Show(kind, origin, message, defaultText,
                decision == PageHealth::Dialog::ShowAndOfferStop, result);
}

bool PageDialogs::Show(PageDialog::Kind kind, const QUrl& origin, const QString& message,
                       const QString& defaultText, bool offerToStop, QString* result) {
    PageDialog dialog(m_view, kind, SiteTitle(origin, {}), message, defaultText, offerToStop);
    m_dialog = &dialog;
    if (m_onShow)
        m_onShow();
    const bool accepted = dialog.Ask();
    m_dialog = nullptr;
    if (dialog.StopFurther())
        m_health.StopDialogs();
    if (accepted && result)
        *result = dialog.Text();
    return accepted;
}

void PageDialogs::End() {
    m_ended = true;
    if (m_dialog)
        m_dialog->reject();
}

void DialogPage::javaScriptAlert(const QUrl& origin, const QString& message) {
    m_dialogs->Ask(PageDialog::Kind::Alert, origin, message, {}, nullptr);
}

bool DialogPage::javaScriptConfirm(const QUrl& origin, const QString& message) {
    // The engine asks before a page with a "beforeunload" handler is left, in these words.
    static const QString leave = QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
    return m_dialogs->Ask(message == leave ? PageDialog::Kind::Leave : PageDialog::Kind::Confirm,
                          origin, message, {}, nullptr);
}

bool DialogPage::javaScriptPrompt(const QUrl& origin, const QString& message,
                                  const QString& defaultText, QString* result) {
    return m_dialogs->Ask(PageDialog::Kind::Prompt, origin, message, defaultText, result);
}

} // namespace browser
