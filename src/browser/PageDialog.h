#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QScrollArea;

namespace browser {

// Whether a page dialog of the program is up, in any window, and when that changes: while one
// waits for the player, the engine delivers nothing to any page.
class PageDialogsUp : public QObject {
    Q_OBJECT
public:
    static PageDialogsUp& Instance();
    bool Any() const { return m_up > 0; }
    void Add(int change);

signals:
    void Changed(bool any);

private:
    int m_up = 0;
};

// A dialog that a page asks for (an alert, a confirmation, a prompt, or the question before the
// page is left), drawn over the page's own view and modal to nothing: the window around it, its
// title bar and buttons, stays the player's while it is up. Enter accepts, Esc declines; Tab and
// Shift+Tab go round its own controls, and the keyboard's focus given to it goes to the control
// that had it last. The page's text is shown as plain text, under the name of the site that
// asks, and scrolls where it is taller than the view leaves room for.
class PageDialog : public QDialog {
public:
    // Downloads: the program's own question whether the page may download what `message` names
    // ("文件", a file; "多个文件", more files).
    // Permission: whether the site may use what `message` names (the question's heading).
    // ExternalProgram: whether the site may open an address with another program of the
    // player's machine, which `message` names (the question's heading).
    enum class Kind { Alert, Confirm, Prompt, Leave, Downloads, Permission, ExternalProgram };
    // Over `view`, for the site `site`; `offerToStop` adds the choice to stop the page's
    // further dialogs.
    PageDialog(QWidget* view, Kind kind, const QString& site, const QString& message,
               const QString& defaultText, bool offerToStop);

    // Shows the dialog and waits in an event loop of its own until the player answers it, or
    // it is declined from outside (reject(): the page goes); true when accepted.
    bool Ask();
    // Shows the dialog and returns; `answered` is called once it is answered or declined, and
    // the dialog then goes. The page goes on meanwhile.
    void Offer(std::function<void(bool accepted)> answered);
    // Whether the player answered with a button, not with Esc or by the page going.
    bool Chosen() const { return m_chosen; }
    // What the player typed into a prompt.
    QString Text() const;
    // Whether the player chose to stop the page's further dialogs.
    bool StopFurther() const;
    // Whether the keyboard's focus was on it when it was answered or declined.
    bool HadFocus() const { return m_hadFocus; }
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Present();
    void Place();

    QWidget* m_view;
    QPointer<QWidget> m_lastFocus; // of its own controls
    bool m_hadFocus = false;
    QScrollArea* m_textArea = nullptr; // the page's text
    QLineEdit* m_text = nullptr;
    QCheckBox* m_stop = nullptr;
    bool m_chosen = false;
    bool m_asksToAllow = false; // the program's question of a download or a site's request
};

} // namespace browser
