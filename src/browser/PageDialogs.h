#pragma once

#include "PageDialog.h"
#include "PageHealth.h"
#include "PagePermissions.h"

#include <QPointer>
#include <QWebEnginePage>
#include <deque>
#include <functional>

class QWebEngineProfile;

namespace browser {

// The dialogs of one page, over its view, as PageHealth decides: shown one at a time, from the
// second on with the offer to stop the page's further dialogs, answered at once once stopped.
class PageDialogs {
public:
    // The player's presses on `view` (a key, a button) count as gestures of its page.
    PageDialogs(QWidget* view, PageHealth& health);
    ~PageDialogs();

    // Shows what the page asks for and answers it; `result` takes a prompt's text.
    bool Ask(PageDialog::Kind kind, const QUrl& origin, const QString& message,
             const QString& defaultText, QString* result);
    // The client is taking the page elsewhere (or no longer): a page being left is not asked
    // whether it may be. No longer: another document is there, or the page was reloaded.
    void SetLeaving(bool leaving) {
        m_leaving = leaving;
        m_ended = m_ended && leaving;
    }
    // Whether a download that the page starts now may be saved, as PageHealth decides: the
    // player is asked where it says so.
    bool AllowDownload(const QUrl& origin);
    // Asks the player whether the site of `origin` may use `feature`, one question at a time,
    // while the page goes on; `answered` gets the answer and whether the player chose it (a
    // button, not Esc). Questions waiting for the same site and feature take the answer the
    // player chose. A question belongs to the document that asked it: once that has gone,
    // `answered` is never called (the engine's request goes with its document, and no answer
    // of the player's reaches another).
    using PermissionAnswered = std::function<void(bool granted, bool chosen)>;
    void AskPermission(PageFeature feature, const QUrl& origin, PermissionAnswered answered);
    // Asks the player, the same way, whether the site of `origin` may open `address` with
    // another program of the player's machine (a game's launcher, the mail program); asked each
    // time, the answer kept nowhere.
    void AskExternalProgram(const QUrl& origin, const QUrl& address,
                            std::function<void(bool allowed)> answered);
    // Another top-level document is there: the questions of the one before end unanswered.
    void DocumentChanged();
    // Declines the dialog that is up and ends the site's questions, as the page goes; the
    // dialogs it raises until another document is there are answered at once (no dialog would
    // be seen, and none would be answered: the program may be ending).
    void End();
    bool Shown() const { return m_dialog != nullptr; }
    // The dialog or question that takes the keyboard now: the dialog that waits, else the
    // site's question; none without either.
    QWidget* Front() const;
    // Called as a dialog comes up.
    void SetOnShow(std::function<void()> onShow) { m_onShow = std::move(onShow); }
    // Called when Front() changes; `hadFocus`: the keyboard's focus was in the one that went.
    void SetOnFrontChanged(std::function<void(bool hadFocus)> onChanged) {
        m_onFrontChanged = std::move(onChanged);
    }

private:
    struct Question {
        PageFeature feature;
        QUrl origin;
        PermissionAnswered answered;
        QString program; // for a question of another program's address: its scheme
    };
    void AskNextQuestion();
    // The questions waiting for the same site and feature take the answer the player chose.
    void AnswerWaiting(const Question& answered, bool granted);

    bool Show(PageDialog::Kind kind, const QUrl& origin, const QString& message,
              const QString& defaultText, bool offerToStop, QString* result);

    QPointer<QObject> m_gestures; // goes with the view, or with this
    QWidget* m_view;
    PageHealth& m_health;
    PageDialog* m_dialog = nullptr;   // the one up now
    QPointer<PageDialog> m_question;  // the site's request being asked
    std::deque<Question> m_questions; // and those waiting for it
    void FrontChanged(bool hadFocus) {
        if (m_onFrontChanged)
            m_onFrontChanged(hadFocus);
    }

    bool m_leaving = false;
    bool m_ended = false;
    quint64 m_document = 0; // counts the documents whose questions have ended
    std::function<void()> m_onShow;
    std::function<void(bool)> m_onFrontChanged;
};

// A page whose alerts, confirmations, prompts and questions before it is left are shown by
// `dialogs`, never by the engine's own modal boxes.
class DialogPage : public QWebEnginePage {
public:
    DialogPage(QWebEngineProfile* profile, QObject* parent, PageDialogs* dialogs)
        : QWebEnginePage(profile, parent), m_dialogs(dialogs) {}

    // Whether a download that the page starts now may be saved; the player may be asked.
    bool AllowDownload() { return m_dialogs->AllowDownload(url()); }

protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& defaultText,
                          QString* result) override;

private:
    PageDialogs* m_dialogs;
};

// The file in which `profile` keeps the player's answers to its sites' requests; nothing for a
// profile that keeps nothing on disk.
QString PermissionsFileOf(const QWebEngineProfile* profile);

// Answers the permission requests of `page` as DecidePermission says, asking the player through
// `dialogs` (which outlives the page) and keeping the answers chosen in the page's profile.
// `ownSite` says whether a document of the asking origin is one of the client's own sites;
// `pointerLock` whether the window lets the mouse be locked now.
void AnswerSiteRequests(QWebEnginePage* page, PageDialogs* dialogs,
                        std::function<bool(const QUrl& origin)> ownSite,
                        std::function<bool()> pointerLock);

} // namespace browser
