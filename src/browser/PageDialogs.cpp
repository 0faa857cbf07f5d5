#include "PageDialogs.h"

#include "SiteTitle.h"

#include <QCoreApplication>

namespace browser {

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
    PageDialog dialog(m_view, kind, SiteTitle(origin, {}), message, defaultText,
                      decision == PageHealth::Dialog::ShowAndOfferStop);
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
