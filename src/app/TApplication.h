#pragma once

#include "Forms.h"

#include <QApplication>

// The application object: the Qt application, the single OnMessage filter slot that sees input
// of every window before it is delivered, and the report of exceptions that escape a handler.
class TApplication : public QApplication, public ApplicationObject {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    void SetOnMessage(MessageFilter filter) override { m_onMessage = std::move(filter); }
    void Destroying() override { m_destroying = true; }
    bool IsDestroying() const override { return m_destroying; }
    void EndProcess() override;

    // The icon theme's picture of the program as the windows' icon, where the theme has one
    // (the installed icons at every size, or the desktop's own version). Until then, and
    // where it has none, the windows show the picture built into the program: looking through
    // the theme's folders costs the first window some milliseconds.
    void UseThemeIcon();

    // The toolkit's exception message box.
    void ShowException(const QString& message);

    // Closing this window ends the message loop.
    void SetMainForm(QWidget* form);

    bool notify(QObject* receiver, QEvent* event) override;
    // Runs the installed filter on a record; true when it swallows the message.
    bool FilterRecord(const MessageRecord& record);

private:
    bool FilterMessage(QObject* receiver, QEvent* event);

    MessageFilter m_onMessage;
    QWidget* m_mainForm = nullptr;
    bool m_destroying = false;
};

// The virtual-key code of a Qt key, 0 for keys that have none.
unsigned VirtualKeyOf(int qtKey);
