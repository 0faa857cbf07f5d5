/*
 * Puts a page's dialogs over its view in two ways. Script dialogs and download questions hold
 * their caller in a nested event loop until answered, with m_dialog pointing at the one that is
 * up; permission and external-program questions wait in a queue and are shown through m_question
 * while the page goes on. PageHealth is told of the player's presses and decides whether a script
 * dialog or a download is asked about at all. A document number ties each queued question to the
 * document that raised it, and after End nothing new is shown. DialogPage and AnswerSiteRequests
 * bring the engine's requests in.
 */
#include "PageDialogs.h"

#include "ChannelSites.h"
#include "EngineApi.h"
#include "SitePermissions.h"
#include "SiteTitle.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWebEngineProfile>

namespace browser {
namespace {

// The player's presses on a page's view: keys (not a modifier alone, not a key held down) and
// mouse or touch presses, which a browser counts as the user's activation of the page. A press on
// the program's own questions and dialogs over the page is the player's answer to the program,
// none of the page's.
class GestureWatch : public QObject {
public:
    GestureWatch(QWidget* view, PageHealth& health)
        : QObject(view), m_view(view), m_health(health) {
        // The filter sits on the application because presses go to whichever child widget is under
        // the mouse or has the focus, and a filter on the view alone would miss those.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An application filter also sees objects that are not widgets, so isWidgetType has to
        // come before the cast.
        if (IsPress(event) && watched->isWidgetType() && OnThePage(static_cast<QWidget*>(watched)))
            m_health.Gesture(PageHealth::Clock::now());
        return false;
    }

private:
    // Walks up from the pressed widget, and the nearest match decides: a button in a PageDialog
    // reaches that dialog before the view and gives false, though the view is an ancestor of both.
    // A widget of another window runs out of parents and gives false too.
    bool OnThePage(const QWidget* widget) const {
        for (; widget; widget = widget->parentWidget()) {
            if (widget == m_view)
                return true;
            if (qobject_cast<const QDialog*>(widget))
                return false;
        }
        return false;
    }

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
    if (m_question) {
        // Cuts the finished handler, which captures this, before the dialog is deleted; the
        // question on show therefore gets no answer.
        m_question->disconnect();
        delete m_question.data();
    }
}

void PageDialogs::AskPermission(PageFeature feature, const QUrl& origin,
                                PermissionAnswered answered) {
    if (m_ended)
        return; // its document is going
    m_questions.push_back({feature, origin, std::move(answered), {}});
    if (!m_question)
        AskNextQuestion();
}

void PageDialogs::AskNextQuestion() {
    if (m_questions.empty())
        return;
    // Taken out of the queue before it is shown, because DocumentChanged may clear the queue while
    // the dialog is up.
    Question question = std::move(m_questions.front());
    m_questions.pop_front();
    const QString site = SiteTitle(question.origin, {});
    auto* dialog = question.program.isEmpty()
                       ? new PageDialog(m_view, PageDialog::Kind::Permission, site,
                                        PermissionQuestion(question.feature, site), {}, false)
                       : new PageDialog(m_view, PageDialog::Kind::ExternalProgram, site,
                                        site + QStringLiteral(" 想打开外部程序 ") +
                                            question.program + QLatin1Char(':'),
                                        {}, false);
    m_question = dialog;
    if (m_onShow)
        m_onShow();
    // Offer returns at once and the handler runs later, so it keeps the document number of this
    // moment. Shown at number 3, a question declined by DocumentChanged finds m_document at 4: its
    // asker is not called and no further question is put up.
    dialog->Offer(
        [this, dialog, document = m_document, question = std::move(question)](bool granted) {
            m_question = nullptr;
            if (document == m_document) { // its document is still there
                const bool chosen = dialog->Chosen();
                question.answered(granted, chosen);
                // A choice made on purpose also settles the same request waiting in the queue. Esc
                // answers this one alone, and the answer about an external program settles no
                // other.
                if (chosen && question.program.isEmpty())
                    AnswerWaiting(question, granted);
                AskNextQuestion();
            }
            FrontChanged(dialog->HadFocus());
        });
    FrontChanged(false);
}

void PageDialogs::AskExternalProgram(const QUrl& origin, const QUrl& address,
                                     std::function<void(bool allowed)> answered) {
    if (m_ended)
        return; // its document is going
    // The scheme in the fourth field makes AskNextQuestion show the external-program wording;
    // permission questions leave it empty. It is cut to 40 characters to keep the heading short.
    // The chosen flag is dropped, so the asker learns only yes or no.
    m_questions.push_back(
        {PageFeature::Other, origin,
         [answered = std::move(answered)](bool allowed, bool) { answered(allowed); },
         address.scheme().toLower().left(40)});
    if (!m_question)
        AskNextQuestion();
}

// Both feature and origin must match: with X from a, Y from a and X from b waiting, an answer to X
// from a settles the first alone. The callback is moved out before erase destroys its entry.
void PageDialogs::AnswerWaiting(const Question& answered, bool granted) {
    for (auto it = m_questions.begin(); it != m_questions.end();) {
        if (it->feature == answered.feature && it->origin == answered.origin) {
            const PermissionAnswered waiting = std::move(it->answered);
            it = m_questions.erase(it);
            waiting(granted, true);
        } else {
            ++it;
        }
    }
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
    // Refused without DownloadsAnswered, since the player has not been asked.
    if (m_dialog)
        return false; // one dialog at a time: refused while another of the page's is up
    const QString what =
        m_health.SavedADownload() ? QStringLiteral("多个文件") : QStringLiteral("文件");
    const bool allowed = Show(PageDialog::Kind::Downloads, origin, what, {}, false, nullptr);
    m_health.DownloadsAnswered(allowed);
    return allowed;
}

bool PageDialogs::Ask(PageDialog::Kind kind, const QUrl& origin, const QString& message,
                      const QString& defaultText, QString* result) {
    // Has to precede the next check: an ended page may be left (true), while its other dialogs are
    // declined (false).
    if (kind == PageDialog::Kind::Leave && (m_leaving || m_ended))
        return true; // leaving the game, or the launcher's page, never asks
    if (m_ended)
        return false;
    // The question before leaving bypasses DialogAsked, so it appears even where the page's
    // dialogs were stopped, and without the tick box.
    const PageHealth::Dialog decision =
        kind == PageDialog::Kind::Leave ? PageHealth::Dialog::Show : m_health.DialogAsked();
    if (decision == PageHealth::Dialog::AnswerAtOnce || m_dialog)
        return false;
    return Show(kind, origin, message, defaultText,
                decision == PageHealth::Dialog::ShowAndOfferStop, result);
}

bool PageDialogs::Show(PageDialog::Kind kind, const QUrl& origin, const QString& message,
                       const QString& defaultText, bool offerToStop, QString* result) {
    // The dialog lives on the stack while Ask runs its event loop. m_dialog is set for just that
    // time, so that End can decline it and a second dialog is turned away.
    PageDialog dialog(m_view, kind, SiteTitle(origin, {}), message, defaultText, offerToStop);
    m_dialog = &dialog;
    if (m_onShow)
        m_onShow();
    FrontChanged(false);
    const bool accepted = dialog.Ask();
    m_dialog = nullptr;
    FrontChanged(dialog.HadFocus());
    if (dialog.StopFurther())
        m_health.StopDialogs();
    // A declined prompt leaves the caller's string untouched.
    if (accepted && result)
        *result = dialog.Text();
    return accepted;
}

// The number and the queue change before reject, which runs the finished handler at once: in the
// other order it would answer for the old document and show its next question. Queued questions
// are dropped unanswered.
void PageDialogs::DocumentChanged() {
    ++m_document;
    m_questions.clear();
    if (m_question)
        m_question->reject();
}

void PageDialogs::End() {
    // Set first, so that nothing new is put up while the open dialogs are being declined.
    m_ended = true;
    DocumentChanged();
    if (m_dialog)
        m_dialog->reject();
}

QWidget* PageDialogs::Front() const {
    if (m_dialog)
        return m_dialog;
    return m_question.data();
}

// An empty path means that answers are neither looked up nor stored.
QString PermissionsFileOf(const QWebEngineProfile* profile) {
    if (profile->isOffTheRecord())
        return {};
    return profile->persistentStoragePath() + QStringLiteral("/permissions.ini");
}

void AnswerSiteRequests(QWebEnginePage* page, PageDialogs* dialogs,
                        std::function<bool(const QUrl& origin)> ownSite,
                        std::function<bool()> pointerLock) {
    const QString file = PermissionsFileOf(page->profile());
    AnswerPermissions(
        page, [dialogs, file, ownSite = std::move(ownSite), pointerLock = std::move(pointerLock)](
                  PageFeature feature, const QUrl& origin, PermissionAnswerer answer) {
            const QString site = ChannelSites::OriginOf(origin);
            const QStringList keys = RememberedKeys(feature);
            const bool own = !site.isEmpty() && ownSite(origin);
            // Remembered answers count for the program's own sites alone; elsewhere
            // DecidePermission gets no earlier answer.
            const std::optional<bool> remembered =
                own && !file.isEmpty() ? SitePermissions(file).Answer(site, keys) : std::nullopt;
            // pointerLock is called at each request, so its current value counts.
            switch (DecidePermission(feature, own, remembered, pointerLock())) {
            case PermissionAnswer::Grant:
                answer(true);
                return;
            case PermissionAnswer::Deny:
                answer(false);
                return;
            case PermissionAnswer::Ask:
                break;
            }
            dialogs->AskPermission(feature, origin,
                                   [file, site, keys, answer](bool granted, bool chosen) {
                                       // Esc refuses this time but is not stored, so a later
                                       // request can be asked about again.
                                       if (chosen && !file.isEmpty())
                                           SitePermissions(file).Remember(site, keys, granted);
                                       answer(granted);
                                   });
        });
}

void DialogPage::javaScriptAlert(const QUrl& origin, const QString& message) {
    m_dialogs->Ask(PageDialog::Kind::Alert, origin, message, {}, nullptr);
}

bool DialogPage::javaScriptConfirm(const QUrl& origin, const QString& message) {
    // The engine asks before a page with a "beforeunload" handler is left, in these words.
    static const QString leave = QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
    // The text must match the engine's word for word, hence the lookup under Qt's own translation
    // context; any other message is an ordinary confirmation.
    return m_dialogs->Ask(message == leave ? PageDialog::Kind::Leave : PageDialog::Kind::Confirm,
                          origin, message, {}, nullptr);
}

bool DialogPage::javaScriptPrompt(const QUrl& origin, const QString& message,
                                  const QString& defaultText, QString* result) {
    return m_dialogs->Ask(PageDialog::Kind::Prompt, origin, message, defaultText, result);
}

} // namespace browser
