// The program on Windows, driven from outside as a player drives it: the pointer glides to a
// place, rests, presses and releases at a hand's pace, and the keys go through the system's input
// queue. What the test reads back it reads from the system too: the windows of the program's
// process, their rectangles and visibility, and the screen's pixels. The program is the Windows
// build with the stand-in browser (varnel-fake), whose pages complete as soon as asked for: the
// one in the build folder, or, where VARNEL_PROGRAM_SHORTCUT names a shortcut (the Start-menu
// entry of an install), the installed one, started as that shortcut starts it.
#include "ColourKey.h"
#include "GameRules.h"
#include "LoopbackClient.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <shlobj.h>
#include <shobjidl.h>
#include <vector>
#include <windows.h>

namespace {

// The screen's colour under the windows: one that no picture of the program uses.
const QColor Backdrop(1, 254, 3);
constexpr std::uint16_t LauncherPort = 3581;
const QString GameAddress = QStringLiteral("http://127.0.0.1:8618/game/demo.html");

struct Window {
    HWND handle = nullptr;
    QRect rect;
    QString title;
};

std::vector<Window> VisibleWindowsOf(qint64 pid) {
    struct Search {
        DWORD pid;
        std::vector<Window> found;
    } search{static_cast<DWORD>(pid), {}};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner != s->pid || !IsWindowVisible(hwnd))
                return TRUE;
            RECT r;
            GetWindowRect(hwnd, &r);
            wchar_t text[256] = {};
            GetWindowTextW(hwnd, text, 256);
            s->found.push_back({hwnd,
                                QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
                                QString::fromWCharArray(text)});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

QString Describe(const std::vector<Window>& windows) {
    QStringList out;
    for (const Window& w : windows)
        out << QStringLiteral("'%1' %2,%3 %4x%5")
                   .arg(w.title)
                   .arg(w.rect.x())
                   .arg(w.rect.y())
                   .arg(w.rect.width())
                   .arg(w.rect.height());
    return out.join(QStringLiteral("; "));
}

QRect RectOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Input as the mouse and keyboard give it, through the system's queue.
void SendMouse(DWORD flags, QPoint at = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        const int w = GetSystemMetrics(SM_CXSCREEN);
        const int h = GetSystemMetrics(SM_CYSCREEN);
        input.mi.dx = static_cast<LONG>((at.x() * 65536 + w / 2) / w);
        input.mi.dy = static_cast<LONG>((at.y() * 65536 + h / 2) / h);
    }
    SendInput(1, &input, sizeof input);
}

QPoint Pointer() {
    POINT p;
    GetCursorPos(&p);
    return {p.x, p.y};
}

void GlideTo(QPoint target) {
    const QPoint from = Pointer();
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, from + (target - from) * i / steps);
        QTest::qWait(15);
    }
    QTest::qWait(250); // the hand rests before it presses
}

void Press() {
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    QTest::qWait(90);
}

void Release() {
    SendMouse(MOUSEEVENTF_LEFTUP);
    QTest::qWait(60);
}

void ClickAt(QPoint at) {
    GlideTo(at);
    Press();
    Release();
}

void DoubleClickAt(QPoint at) {
    GlideTo(at);
    Press();
    Release();
    QTest::qWait(90);
    Press();
    Release();
}

void Key(WORD vk) {
    INPUT keys[2]{};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = vk;
    keys[0].ki.wScan = keys[1].ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &keys[0], sizeof(INPUT));
    QTest::qWait(80);
    SendInput(1, &keys[1], sizeof(INPUT));
    QTest::qWait(60);
}

// A key held with Ctrl, as a hand chords them.
void CtrlKey(WORD vk) {
    INPUT ctrl{};
    ctrl.type = INPUT_KEYBOARD;
    ctrl.ki.wVk = VK_CONTROL;
    SendInput(1, &ctrl, sizeof(INPUT));
    QTest::qWait(60);
    Key(vk);
    ctrl.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &ctrl, sizeof(INPUT));
    QTest::qWait(60);
}

struct ProgramStart {
    QString program;
    QString folder; // where it starts; empty: this test's own
    QString shortcut;
};

// The shortcut's program and working folder, read as the shell reads them.
ProgramStart ReadShortcut(const QString& shortcut) {
    ProgramStart start{{}, {}, shortcut};
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return start;
    IPersistFile* file = nullptr;
    wchar_t path[MAX_PATH] = {}, folder[MAX_PATH] = {};
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(reinterpret_cast<LPCOLESTR>(shortcut.utf16()), STGM_READ)) &&
        SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)) &&
        SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH))) {
        start.program = QString::fromWCharArray(path);
        start.folder = QString::fromWCharArray(folder);
    }
    if (file)
        file->Release();
    link->Release();
    return start;
}

ProgramStart TheProgram() {
    const QString shortcut = qEnvironmentVariable("VARNEL_PROGRAM_SHORTCUT");
    if (!shortcut.isEmpty())
        return ReadShortcut(shortcut);
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/varnel-fake.exe"), {}, {}};
}

// The clipboard's text, or an empty one.
QString ClipboardText() {
    QString text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = QString::fromWCharArray(chars);
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

void ClearClipboard() {
    if (OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        CloseClipboard();
    }
}

QImage Grab(const QRect& rect) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

class WindowsProgramTest : public QObject {
    Q_OBJECT

    QString Screenshots() const { return QStringLiteral(VARNEL_SCREENSHOTS); }

    // The installed program's pictures under names of their own.
    void Save(const QString& name, const QRect& rect) {
        const QString file =
            (m_start.shortcut.isEmpty() ? QString() : QStringLiteral("installed-")) + name +
            QStringLiteral(".png");
        QVERIFY(Grab(rect).save(QDir(Screenshots()).filePath(file)));
    }

    void StartProgram() {
        m_program = new QProcess(this);
        m_program->setProcessChannelMode(QProcess::ForwardedChannels);
        m_program->setWorkingDirectory(m_start.folder);
        m_program->start(m_start.program);
        QVERIFY(m_program->waitForStarted(10000));
    }

    // The visible window of the program that `match` picks, within `ms`.
    Window WaitForWindow(const std::function<bool(const Window&)>& match, int ms = 15000) {
        Window found;
        (void)QTest::qWaitFor(
            [&] {
                for (const Window& w : VisibleWindowsOf(m_program->processId()))
                    if (match(w)) {
                        found = w;
                        return true;
                    }
                return false;
            },
            ms);
        return found;
    }

    bool WaitHidden(HWND hwnd, int ms = 5000) {
        return QTest::qWaitFor([&] { return !IsWindowVisible(hwnd); }, ms);
    }

    // The page's plug-in speaks UTF-16 to the bridge.
    bool SendToLauncher(const QString& message, std::string* reply = nullptr) {
        LoopbackClient client;
        const std::string bytes(reinterpret_cast<const char*>(message.utf16()),
                                static_cast<std::size_t>(message.size()) * 2);
        if (!client.Connect(LauncherPort) || !client.Send(bytes))
            return false;
        if (reply)
            *reply = client.Receive(64, 3000);
        return true;
    }

    // The game started by a load-game "jumpto", its page complete: the window at its normal size.
    Window StartGame() {
        // The launcher goes where the message's address points past its first 18 characters:
        // here a load-game address, which starts the game.
        const QString loadGame = QStringLiteral("client://loadgame|") + GameAddress;
        if (!SendToLauncher(QStringLiteral("jumpto#client://loadgame|") + loadGame))
            return {};
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        const game::Geometry normal = game::NormalGeometry(work.width(), work.height());
        return WaitForWindow([&](const Window& w) {
            return w.rect == QRect(normal.left, normal.top, normal.width, normal.height);
        });
    }

    // The exit button of the game's title bar, pressed: its box is up.
    Window OpenExitBox(const Window& game) {
        const QRect r = RectOf(game.handle);
        constexpr int frame = 2, buttonPanel = 422, exitButtonLeft = 358;
        ClickAt({r.right() - frame - buttonPanel + exitButtonLeft + 28, r.top() + frame + 14});
        return WaitForWindow(
            [](const Window& w) { return w.title == QStringLiteral("呜呜呜。。。"); });
    }

    // The exit button of the game window's title bar, then "是" in the box that asks.
    void AskToExit(const Window& game) {
        const Window box = OpenExitBox(game);
        QVERIFY2(box.handle, qPrintable(Describe(VisibleWindowsOf(m_program->processId()))));
        QTest::qWait(500); // painted
        Save(QStringLiteral("exit-box"), box.rect);
        // Its texts, as Ctrl+C on a message box copies them: the buttons in Qt's Chinese.
        ClearClipboard();
        CtrlKey('C');
        QString copied;
        QTRY_VERIFY((copied = ClipboardText()).contains(QStringLiteral("呜呜呜。。。")));
        QVERIFY2(copied.contains(QStringLiteral("是(&Y)")) &&
                     copied.contains(QStringLiteral("否(&N)")),
                 qPrintable(copied));
        Key('Y'); // 是(&Y)
    }

    // The program's log, in the user's local application data.
    static QString LogFile() {
        wchar_t* local = nullptr;
        QString path;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)))
            path = QString::fromWCharArray(local) + QStringLiteral("\\Varnel\\varnel.log");
        CoTaskMemFree(local);
        return path;
    }

    static QString LogTail(int lines) {
        QFile log(LogFile());
        if (!log.open(QIODevice::ReadOnly))
            return QStringLiteral("(no log)");
        const QStringList all = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        return all.mid(std::max<qsizetype>(0, all.size() - lines - 1)).join(QLatin1Char('\n'));
    }

    ProgramStart m_start = TheProgram();
    QProcess* m_program = nullptr;
    QWidget m_backdrop;
    Window m_launcher;
    Window m_game;

private slots:
    void initTestCase() {
        QVERIFY(QDir().mkpath(Screenshots()));
        if (!m_start.shortcut.isEmpty()) {
            QVERIFY2(QFileInfo::exists(m_start.program),
                     qPrintable(m_start.shortcut + QStringLiteral(" starts ") + m_start.program));
            // A player's PATH holds no Qt: the folders that this test's own DLLs come from, on
            // the build machine's drive, are not on the program's.
            QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(';'));
            path.removeIf([](const QString& folder) {
                return folder.startsWith(QStringLiteral("Z:"), Qt::CaseInsensitive);
            });
            SetEnvironmentVariableW(L"PATH", path.join(QLatin1Char(';')).toStdWString().c_str());
        }
        m_backdrop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                                  Qt::WindowDoesNotAcceptFocus | Qt::Tool);
        QPalette palette = m_backdrop.palette();
        palette.setColor(QPalette::Window, Backdrop);
        m_backdrop.setPalette(palette);
        m_backdrop.setAutoFillBackground(true);
        m_backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
        m_backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_backdrop));
        StartProgram();
    }

    // What the screen showed when a step failed, and the windows from top to bottom.
    void cleanup() {
        if (!QTest::currentTestFailed())
            return;
        Save(QStringLiteral("failed-%1").arg(QLatin1String(QTest::currentTestFunction())),
             QGuiApplication::primaryScreen()->geometry());
        QStringList order;
        for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (!IsWindowVisible(w))
                continue;
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            wchar_t text[128] = {};
            GetWindowTextW(w, text, 128);
            order << QStringLiteral("'%1' pid %2 %3")
                         .arg(QString::fromWCharArray(text))
                         .arg(pid)
                         .arg(w == GetForegroundWindow() ? QStringLiteral("(foreground)")
                                                         : QString());
        }
        qWarning("program pid %lld, windows from the top: %s", m_program->processId(),
                 qPrintable(order.join(QStringLiteral("; "))));
    }

    void cleanupTestCase() {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
    }

    // --version started from a console (as from cmd): the windowed program has no standard
    // output of its own, and writes to that console.
    void versionReachesTheConsoleItWasStartedFrom() {
        FreeConsole();
        QVERIFY(AllocConsole());
        std::wstring command =
            L"\"" + QDir::toNativeSeparators(m_start.program).toStdWString() + L"\" --version";
        // As Windows starts a windowed program from a console: no standard handles of its own.
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = INVALID_HANDLE_VALUE;
        PROCESS_INFORMATION child{};
        QVERIFY(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &child));
        QCOMPARE(WaitForSingleObject(child.hProcess, 20000), DWORD(WAIT_OBJECT_0));
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        const HANDLE screen =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(screen != INVALID_HANDLE_VALUE);
        wchar_t line[81] = {};
        DWORD read = 0;
        QVERIFY(ReadConsoleOutputCharacterW(screen, line, 80, COORD{0, 0}, &read));
        CloseHandle(screen);
        FreeConsole();
        QCOMPARE(QString::fromWCharArray(line, int(read)).trimmed(),
                 QStringLiteral("Varnel ") + QStringLiteral(VARNEL_VERSION));
    }

    // The launcher shows its picture, and where the picture has the key colour the screen
    // beneath shows through.
    void launcherShowsWithItsKeyColourCut() {
        const Window launcher = m_launcher =
            WaitForWindow([](const Window& w) { return w.rect.size() == QSize(1127, 621); });
        QVERIFY2(launcher.handle, qPrintable(Describe(VisibleWindowsOf(m_program->processId()))));
        QTest::qWait(1000); // the start page completes and paints
        Save(QStringLiteral("launcher"), launcher.rect);
        const QImage screen = Grab(launcher.rect);
        const QImage picture(QStringLiteral(":/launcher/background.png"));
        QCOMPARE(picture.size(), launcher.rect.size());
        const QRegion opaque = OpaqueRegion(picture, qRgb(0, 0, 0));
        int seeThrough = 0, wrong = 0;
        QString firstWrong;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const bool cut = !opaque.contains(QPoint(x, y));
                seeThrough += cut;
                if ((screen.pixel(x, y) == Backdrop.rgb()) != cut && wrong++ == 0)
                    firstWrong = QStringLiteral("(%1,%2) %3").arg(x).arg(y).arg(cut);
            }
        QVERIFY(seeThrough > 10000); // the picture's corners and edges are cut
        QVERIFY2(
            wrong == 0,
            qPrintable(QStringLiteral("%1 pixels wrong, first %2").arg(wrong).arg(firstWrong)));
    }

    void launcherBridgeAnswersCheck() {
        std::string reply;
        QVERIFY(SendToLauncher(QStringLiteral("check"), &reply));
        QCOMPARE(QByteArray::fromStdString(reply), QByteArray("count:1"));
    }

    void loadGameJumpOpensTheGameWindow() {
        m_game = StartGame();
        QVERIFY2(m_game.handle, qPrintable(Describe(VisibleWindowsOf(m_program->processId()))));
        QVERIFY2(WaitHidden(m_launcher.handle), "the launcher stayed up beside the game");
        QTest::qWait(500);
        Save(QStringLiteral("game"), m_game.rect);
    }

    void doubleClickOnTheTitleBarTogglesTheMode() {
        QVERIFY(m_game.handle);
        const QRect normal = RectOf(m_game.handle);
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        DoubleClickAt({normal.left() + 300, normal.top() + 20});
        QTRY_COMPARE(RectOf(m_game.handle), work);
        DoubleClickAt({work.left() + 300, work.top() + 20});
        QTRY_COMPARE(RectOf(m_game.handle), normal);
    }

    void frameResizesTheGameWindow() {
        QVERIFY(m_game.handle);
        const QRect before = RectOf(m_game.handle);
        // The window answers the system's own hit test: its bands are a frame's.
        const auto hit = [&](QPoint at) {
            return SendMessageW(m_game.handle, WM_NCHITTEST, 0, MAKELPARAM(at.x(), at.y()));
        };
        QCOMPARE(hit({before.right(), before.center().y()}), LRESULT(HTRIGHT));
        QCOMPARE(hit({before.left() + 1, before.center().y()}), LRESULT(HTLEFT));
        QCOMPARE(hit(before.bottomRight()), LRESULT(HTBOTTOMRIGHT));
        QCOMPARE(hit(before.center()), LRESULT(HTCLIENT));
        const QPoint edge(before.right(), before.center().y()); // the right band
        GlideTo(edge);
        Press();
        for (int dx = 10; dx <= 80; dx += 10) {
            SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, edge - QPoint(dx, 0));
            QTest::qWait(30);
        }
        QTest::qWait(150);
        Release();
        QTRY_COMPARE(RectOf(m_game.handle), before.adjusted(0, 0, -80, 0));
    }

    void f9HidesAndTheTrayBringsItBack() {
        QVERIFY(m_game.handle);
        ClickAt(RectOf(m_game.handle).center()); // the page has the keys
        Key(VK_F9);
        QVERIFY2(WaitHidden(m_game.handle), "F9 did not hide the game window");
        // Wine without a tray host on the display keeps the icons in a window of its own.
        HWND tray = nullptr;
        QTRY_VERIFY((tray = FindWindowW(nullptr, L"Wine System Tray")) && IsWindowVisible(tray));
        Save(QStringLiteral("tray"), RectOf(tray).adjusted(0, 0, 40, 80));
        // The hide balloon at the icon: Wine's tray shows it in a balloon tooltip of its own.
        const auto balloon = [] {
            HWND tip = nullptr;
            while ((tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)))
                if (IsWindowVisible(tip))
                    return tip;
            return HWND(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(balloon(), 8000);
        QTest::qWait(300); // painted
        Save(QStringLiteral("hide-balloon"), RectOf(balloon()).united(RectOf(tray)));
        // The program's icon is the area's only one, in its first place.
        POINT client{0, 0};
        ClientToScreen(tray, &client);
        const int icon = GetSystemMetrics(SM_CXSMICON) + 4;
        DoubleClickAt(QPoint(client.x, client.y) + QPoint(icon / 2, icon / 2));
        QTRY_VERIFY_WITH_TIMEOUT(IsWindowVisible(m_game.handle), 5000);
    }

    void exitAnsweredYesEndsWithStatusZero() {
        QVERIFY(m_game.handle);
        AskToExit(m_game);
        // It may have ended already, while the key was being let go.
        QTRY_COMPARE_WITH_TIMEOUT(m_program->state(), QProcess::NotRunning, 15000);
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        if (m_program->exitCode() != 0) // how far its end came
            qWarning().noquote() << "the program's log ends:\n" << LogTail(8);
        QCOMPARE(m_program->exitCode(), 0);
    }

    // The user logs off with the program up: each of its top-level windows is asked whether the
    // session may end, then told that it does, and the system ends the process as soon as the
    // first answer to that comes back. The program's teardown has run by then, also where the
    // message came inside the loop of the game's exit box, to which nothing returns.
    void theSessionsEndRunsTheTeardownBeforeTheProcessIsEnded_data() {
        QTest::addColumn<bool>("exitBox");
        QTest::newRow("the launcher up") << false;
        QTest::newRow("the game's exit box up") << true;
    }
    void theSessionsEndRunsTheTeardownBeforeTheProcessIsEnded() {
        QFETCH(bool, exitBox);
        QFile log(LogFile());
        const qint64 before = log.exists() ? log.size() : 0;
        StartProgram();
        m_launcher =
            WaitForWindow([](const Window& w) { return w.rect.size() == QSize(1127, 621); });
        QVERIFY(m_launcher.handle);
        if (exitBox) {
            m_game = StartGame();
            QVERIFY(m_game.handle);
            QVERIFY(OpenExitBox(m_game).handle);
        }
        // Every top-level window of the process, hidden ones too, as the system sends them.
        std::pair<DWORD, std::vector<HWND>> windows{DWORD(m_program->processId()), {}};
        EnumWindows(
            [](HWND hwnd, LPARAM data) -> BOOL {
                auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(hwnd, &owner);
                if (owner == found->first)
                    found->second.push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        QVERIFY(!windows.second.empty());
        for (HWND w : windows.second) {
            DWORD_PTR agreed = 0;
            QVERIFY(SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                        SMTO_ABORTIFHUNG, 5000, &agreed));
            QCOMPARE(agreed, DWORD_PTR(TRUE));
        }
        // The program ends itself once it has done what it does at the end; else the system
        // ends it as soon as the message is answered.
        for (HWND w : windows.second) {
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                                &answer);
        }
        if (!m_program->waitForFinished(2000)) {
            HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(m_program->processId()));
            QVERIFY(process);
            TerminateProcess(process, 1);
            CloseHandle(process);
            QVERIFY(m_program->waitForFinished(10000));
        }
        // Ended by the program itself, with the windows' loops left for good.
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.seek(before));
        const QString written = QString::fromUtf8(log.readAll());
        const qsizetype ends = written.indexOf(QStringLiteral("end: the session ends"));
        QVERIFY2(ends >= 0, qPrintable(written));
        QVERIFY2(written.indexOf(QStringLiteral("end: windows closed, browser profile written"),
                                 ends) > ends,
                 qPrintable(written));
    }
};

QTEST_MAIN(WindowsProgramTest)
#include "WindowsProgramTest.moc"
