#include "TApplication.h"

#include "Messages.h"
#include "NativeMessages.h"
#include "VarnelConfig.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTranslator>
#include <exception>

namespace {

// Turns the events that the filters look at into message records.
std::optional<MessageRecord> RecordOf(QObject* receiver, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool down = event->type() == QEvent::KeyPress;
        return MessageRecord{receiver, down ? msg::WM_KEYDOWN : msg::WM_KEYUP,
                             VirtualKeyOf(key->key()), down ? 0u : msg::KeyUpBit};
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return std::nullopt;
        return MessageRecord{receiver,
                             event->type() == QEvent::MouseButtonPress ? msg::WM_RBUTTONDOWN
                                                                       : msg::WM_RBUTTONDBLCLK,
                             0, 0};
    case QEvent::ContextMenu:
        return MessageRecord{receiver, msg::WM_CONTEXTMENU, 0, 0};
    default:
        return std::nullopt;
    }
}

} // namespace

unsigned VirtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<unsigned>(key); // the codes coincide with 'A' to 'Z'
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<unsigned>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return msg::VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return msg::VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return msg::VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return msg::VK_RETURN;
    case Qt::Key_Shift:
        return msg::VK_SHIFT;
    case Qt::Key_Control:
        return msg::VK_CONTROL;
    case Qt::Key_Alt:
        return msg::VK_MENU;
    case Qt::Key_Escape:
        return msg::VK_ESCAPE;
    case Qt::Key_Space:
        return msg::VK_SPACE;
    case Qt::Key_PageUp:
        return msg::VK_PRIOR;
    case Qt::Key_PageDown:
        return msg::VK_NEXT;
    case Qt::Key_End:
        return msg::VK_END;
    case Qt::Key_Home:
        return msg::VK_HOME;
    case Qt::Key_Left:
        return msg::VK_LEFT;
    case Qt::Key_Up:
        return msg::VK_UP;
    case Qt::Key_Right:
        return msg::VK_RIGHT;
    case Qt::Key_Down:
        return msg::VK_DOWN;
    case Qt::Key_Insert:
        return msg::VK_INSERT;
    case Qt::Key_Delete:
        return msg::VK_DELETE;
    default:
        return 0;
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    InstallNativeMessageFeed(*this);
    setApplicationName(QStringLiteral("Varnel"));
    // The desktop matches the windows to the menu entry by this name and shows its icon.
    setDesktopFileName(QString::fromLatin1(config::AppId));
    setWindowIcon(QIcon(QStringLiteral(":/varnel.png")));
    setQuitOnLastWindowClosed(false);
    // The layouts ask for Tahoma; where it is missing, a face of the same narrow measure. The
    // game window's title asks for a light Chinese face; where it is missing, the same.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans Condensed"),
                                                          QStringLiteral("Liberation Sans Narrow"),
                                                          QStringLiteral("Noto Sans")});
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei UI Light"),
                               {QStringLiteral("Noto Sans CJK SC Light"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("WenQuanYi Micro Hei Light")});
    // Every text of the windows is Chinese: so are the standard buttons of the message boxes,
    // whatever the system's language, in Qt's own translation.
    // Qt's own folder of translations, or the one beside the program where a Windows deployment
    // puts them; the base module's file, or the one that the deployment merges all modules into.
    auto* translator = new QTranslator(this);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  applicationDirPath() + QStringLiteral("/translations")})
        for (const QString& name : {QStringLiteral("qtbase"), QStringLiteral("qt")})
            if (translator->load(chinese, name, QStringLiteral("_"), folder)) {
                installTranslator(translator);
                return;
            }
}

// Out of the loop at once, with no further event handled; start-up then returns 0 and the
// process ends the normal way.
void TApplication::EndProcess() {
    exit(0);
}

void TApplication::UseThemeIcon() {
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(config::AppId));
    if (!themed.availableSizes().isEmpty())
        setWindowIcon(themed);
}

void TApplication::SetMainForm(QWidget* form) {
    m_mainForm = form;
}

void TApplication::ShowException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, applicationName(), message, QMessageBox::Ok);
    box.exec();
}

bool TApplication::FilterMessage(QObject* receiver, QEvent* event) {
    // Only what reaches a widget: the window-level copy of the same input is not a message of
    // its own.
    if (!m_onMessage || !receiver->isWidgetType())
        return false;
    const std::optional<MessageRecord> record = RecordOf(receiver, event);
    return record && FilterRecord(*record);
}

bool TApplication::FilterRecord(const MessageRecord& record) {
    if (!m_onMessage)
        return false;
    bool handled = false;
    m_onMessage(record, handled);
    return handled;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (FilterMessage(receiver, event))
            return true;
        const bool result = QApplication::notify(receiver, event);
        if (event->type() == QEvent::Close && receiver == m_mainForm && event->isAccepted()) {
            // The program ends with its main window: the other windows, which quitting asks to
            // close, are not to refuse.
            Destroying();
            quit();
        }
        return result;
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QString());
    }
    return false;
}
