// The real program, as a user starts it: its launcher on the screen with the demo start page,
// the game window it opens, and its ways out. Screenshots of each go to the build tree.
#include "DemoServer.h"
#include "EventWait.h"
#include "LoopbackClient.h"
#include "MicroShowCloseTipForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <csignal>

namespace {

constexpr QSize LauncherSize(1127, 621);

// A click by the window system, as a person's would arrive.
bool ClickAt(QPoint screen) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return false;
    return QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(screen.x()),
                                       QString::number(screen.y()), QStringLiteral("click"),
                                       QStringLiteral("1")}) == 0;
}

bool PressKey(const QString& key) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    return !xdotool.isEmpty() && QProcess::execute(xdotool, {QStringLiteral("key"), key}) == 0;
}

QImage Screen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

void SaveShot(const QImage& shot, const char* name) {
    QDir().mkpath(QStringLiteral(VARNEL_SHOTS_DIR));
    shot.save(QStringLiteral(VARNEL_SHOTS_DIR "/%1.png").arg(QLatin1String(name)));
}

// The log that the program keeps for the player.
QString ProgramLog() {
    return QDir::homePath() + QStringLiteral("/.local/state/varnel/varnel.log");
}

QRect ScreenRect() {
    return QGuiApplication::primaryScreen()->geometry();
}

// The launcher is centred on the screen.
QPoint LauncherOrigin() {
    return ScreenRect().center() - QRect(QPoint(), LauncherSize).center();
}

bool Waited(const std::function<bool()>& condition) {
    return RunUntil(condition, 20000);
}

// The picture's pixels at these points of a window at `origin` are on the screen.
bool ShowsArt(const QImage& shot, QPoint origin, const QString& art, QList<QPoint> points) {
    const QImage picture(art);
    for (const QPoint p : points)
        if (shot.pixelColor(origin + p) != picture.pixelColor(p))
            return false;
    return true;
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;
    QProcess* m_program = nullptr;

    // Starts the program with `arguments` and waits for it to request its start page.
    bool StartProgram(const QStringList& arguments = {}) {
        const qsizetype seen = m_site->Requests().size();
        delete m_program;
        m_program = new QProcess(this);
        m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program->start(QStringLiteral(VARNEL_PROGRAM), arguments);
        return m_program->waitForStarted() && Waited([&] {
                   return m_site->Requests().indexOf(QStringLiteral("/portal/start.html"), seen) >=
                          0;
               });
    }
    // One message to the launcher's bridge server, which listens on its first port or a few
    // above it.
    static bool SendToLauncher(const std::u16string& message) {
        for (std::uint16_t port = 3581; port < 3591; ++port) {
            LoopbackClient launcher;
            if (launcher.Connect(port) && launcher.Send(Utf16(u"check")) &&
                launcher.Receive(6).rfind("count:", 0) == 0)
                return launcher.Send(Utf16(message));
        }
        return false;
    }
    bool StartPageShown() {
        // The start page's background inside the browser's rectangle.
        const QRect area(LauncherOrigin() + QPoint(486, 195), QSize(605, 80));
        const QImage shot = Screen();
        for (int y = area.top(); y < area.bottom(); y += 4)
            for (int x = area.left(); x < area.left() + 200; x += 4)
                if (shot.pixelColor(x, y) == QColor(0x1d, 0x12, 0x0b))
                    return true;
        return false;
    }

private slots:
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY2(m_site->Listen(VARNEL_DEMO_PORT), "the demo site's port is taken");
    }
    void cleanup() {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished();
        }
        delete m_program;
        m_program = nullptr;
    }

    void launcherShowsTheStartPageAndCloseEndsWithStatusZero() {
        QVERIFY(StartProgram());
        QVERIFY(Waited([&] { return StartPageShown(); }));
        const QImage shot = Screen();
        SaveShot(shot, "launcher");
        // Inside the artwork's shape the artwork; outside it the desktop shows through.
        QVERIFY(ShowsArt(shot, LauncherOrigin(),
                         QStringLiteral(VARNEL_ASSETS_DIR "/launcher/background.png"),
                         {{300, 400}, {150, 90}, {40, 600}}));

        QVERIFY(ClickAt(LauncherOrigin() + QPoint(1064 + 15, 143 + 16)));
        QVERIFY(m_program->waitForFinished(20000));
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
    }

    void serverLinkOpensTheGameWindowInBothModes() {
        QFile log(ProgramLog());
        const qint64 logged = log.exists() ? log.size() : 0;
        QVERIFY(StartProgram());
        QVERIFY(Waited([&] { return StartPageShown(); }));
        QVERIFY(ClickAt(LauncherOrigin() + QPoint(555, 273))); // the first server's link
        QVERIFY(
            Waited([&] { return m_site->Requests().contains(QStringLiteral("/game/demo.html")); }));

        // Normal mode: 90 % of the work area, centred.
        const QRect work = ScreenRect();
        const QPoint normal(
            static_cast<int>((work.width() - int(work.width() * double(0.9f))) * 0.5),
            static_cast<int>((work.height() - int(work.height() * double(0.9f))) * 0.5));
        const QString title = QStringLiteral(VARNEL_ASSETS_DIR "/game/titlebar.png");
        QVERIFY(Waited([&] {
            return ShowsArt(Screen(), normal + QPoint(2, 2), title, {{300, 5}, {300, 40}});
        }));
        RunFor(1500); // the page painted
        SaveShot(Screen(), "game");

        // The maximise button, 329 pixels into the button panel at the title bar's right end.
        const int width = int(work.width() * double(0.9f));
        QVERIFY(ClickAt(normal + QPoint(2 + (width - 4 - 422) + 329 + 14, 2 + 2 + 12)));
        // The button strip's right end reaches the screen's right edge.
        const QString strip = QStringLiteral(VARNEL_ASSETS_DIR "/game/buttonstrip.png");
        QVERIFY(Waited([&] {
            return ShowsArt(Screen(), QPoint(2, 2), title, {{300, 5}, {300, 40}}) &&
                   ShowsArt(Screen(), QPoint(work.width() - 2 - 422, 2), strip, {{60, 40}});
        }));
        RunFor(1500);
        SaveShot(Screen(), "game-maximised");

        // The exit button, then Enter for the box's default answer, Yes.
        QVERIFY(ClickAt(QPoint(2 + (work.width() - 4 - 422) + 358 + 28, 2 + 2 + 12)));
        RunFor(1000);
        QVERIFY(PressKey(QStringLiteral("Return")));
        QVERIFY(m_program->waitForFinished(20000));
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);

        // The log a player would send: the start, the game's site (no more of its address), the
        // end, each line after its time.
        QVERIFY(log.open(QIODevice::ReadOnly) && log.seek(logged));
        QStringList lines;
        for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'),
                                                                            Qt::SkipEmptyParts))
            lines << line.mid(20); // after "YYYY-MM-DD HH:MM:SS "
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("start: Varnel ")), qPrintable(lines[0]));
        QCOMPARE(lines[1],
                 QStringLiteral("game: starts on http://127.0.0.1:%1").arg(VARNEL_DEMO_PORT));
        QCOMPARE(lines[2], QStringLiteral("end: windows closed, browser profile written"));
    }

    // The session ending (SIGTERM, SIGHUP) or Ctrl+C (SIGINT) ends the program as its close
    // button does: status 0, and the browser profile written to disk, so that a login cookie
    // set a moment before is there at the next start. Requests that come together end it once,
    // the same way: a terminal that closes sends its jobs two hang-ups 3 ms apart (the shell's
    // and the kernel's), a session that ends sends SIGTERM on top, a player presses Ctrl+C and
    // then asks again.
    void endRequestsFromOutsideEndWithStatusZeroAndKeepTheLogin_data() {
        QTest::addColumn<QList<int>>("signalsSent");
        QTest::addColumn<int>("apartMs");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << 0;
        QTest::newRow("SIGINT") << QList<int>{SIGINT} << 0;
        QTest::newRow("SIGHUP") << QList<int>{SIGHUP} << 0;
        QTest::newRow("SIGHUP twice") << QList<int>{SIGHUP, SIGHUP} << 3;
        QTest::newRow("SIGHUP then SIGTERM") << QList<int>{SIGHUP, SIGTERM} << 5;
        QTest::newRow("SIGTERM then SIGHUP") << QList<int>{SIGTERM, SIGHUP} << 5;
        QTest::newRow("SIGINT then SIGTERM") << QList<int>{SIGINT, SIGTERM} << 5;
    }
    void endRequestsFromOutsideEndWithStatusZeroAndKeepTheLogin() {
        QFETCH(QList<int>, signalsSent);
        QFETCH(int, apartMs);
        const QString user =
            QString::fromLatin1(QTest::currentDataTag()).toLower().replace(QLatin1Char(' '), u'-');
        QVERIFY(StartProgram());
        // The page logs in: the launcher's page is sent there through its bridge.
        const QString login = m_site->Origin() + QStringLiteral("/portal/login.html?user=") + user;
        QVERIFY(SendToLauncher(u"jumpto#client://loadgame|" + login.toStdU16String()));
        QVERIFY(Waited([&] {
            return m_site->Targets().contains(QStringLiteral("/portal/logged-in?user=") + user);
        }));
        for (const int signal : signalsSent) {
            ::kill(static_cast<pid_t>(m_program->processId()), signal);
            QThread::msleep(apartMs);
        }
        QVERIFY(m_program->waitForFinished(10000));
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);

        const qsizetype before = m_site->Requests().size();
        QVERIFY(StartProgram());
        const qsizetype start =
            m_site->Requests().indexOf(QStringLiteral("/portal/start.html"), before);
        QVERIFY(m_site->Cookies().at(start).contains(QStringLiteral("varnel-login=") + user));
        ::kill(static_cast<pid_t>(m_program->processId()), SIGTERM);
        QVERIFY(m_program->waitForFinished(10000));
        QCOMPARE(m_program->exitCode(), 0);
    }

    // With the engine in the program's own process (a flag that players pass on old machines),
    // a page whose script never returns leaves nothing of the engine's to end but the program:
    // asked to end from outside, the program still ends within 5 s, and its log says that the
    // browser's profile may not have been written.
    void aHungPageInASingleProcessEngineLetsTheProgramEnd() {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --single-process");
        const bool started = StartProgram();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        QVERIFY(started);
        QFile log(ProgramLog());
        const qint64 logged = log.exists() ? log.size() : 0;
        const QString game = QStringLiteral("/game/trouble.html?hang");
        QVERIFY(RunUntil(
            [&] {
                return SendToLauncher(u"jumpto#client://loadgame|" +
                                      (m_site->Origin() + game).toStdU16String());
            },
            20000));
        QVERIFY(Waited([&] { return m_site->Targets().contains(game); }));
        RunFor(5000); // it hangs 3 s after its load
        QElapsedTimer ending;
        ending.start();
        ::kill(static_cast<pid_t>(m_program->processId()), SIGTERM);
        QVERIFY(m_program->waitForFinished(10000));
        QVERIFY2(ending.elapsed() < 5000, qPrintable(QString::number(ending.elapsed())));
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
        QVERIFY(log.open(QIODevice::ReadOnly) && log.seek(logged));
        const QString lines = QString::fromUtf8(log.readAll());
        QVERIFY2(lines.contains(QStringLiteral("end: windows closed, browser profile written")) ||
                     lines.contains(QStringLiteral("the browser profile may not be written")),
                 qPrintable(lines));
    }

    // The engine's options given to the program reach the engine, though the program adds its
    // own on this display's software OpenGL: a name that only the given resolver rule knows
    // leads to the demo site.
    void engineOptionsFromTheCommandLineReachTheEngine() {
        QVERIFY(StartProgram({QStringLiteral("--webEngineArgs"),
                              QStringLiteral("--host-resolver-rules=MAP game.varnel.test 127.0.0.1")}));
        const QString game = QStringLiteral("/game/demo.html?resolved");
        QVERIFY(RunUntil(
            [&] {
                return SendToLauncher(u"jumpto#client://loadgame|http://game.varnel.test:" +
                                      QString::number(m_site->Port()).toStdU16String() +
                                      game.toStdU16String());
            },
            20000));
        QVERIFY(Waited([&] { return m_site->Targets().contains(game); }));
        ::kill(static_cast<pid_t>(m_program->processId()), SIGTERM);
        QVERIFY(m_program->waitForFinished(10000));
        QCOMPARE(m_program->exitCode(), 0);
    }

    // A game asked for by "jumpto" while the launcher is starting, the start page slow to
    // answer, is started in the game window: the last navigation asked for wins over the
    // launcher's own first ones. Twenty starts in a row, the "jumpto" sent the moment the
    // launcher's server listens (its blank page still loading), and once the start page has
    // been asked for.
    void aGameAskedForAtStartUpIsStarted() {
        m_site->HoldBack(QStringLiteral("/hot_update/url_redirect/jump1402.html"), 1000);
        for (int start = 1; start <= 20; ++start) {
            const qsizetype seen = m_site->Targets().size();
            const QString game = QStringLiteral("/game/demo.html?start=%1").arg(start);
            delete m_program;
            m_program = new QProcess(this);
            m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_program->start(QStringLiteral(VARNEL_PROGRAM), {});
            QVERIFY(m_program->waitForStarted());
            const QString startPage = QStringLiteral("/hot_update/url_redirect/jump1402.html");
            if (start % 2 == 0)
                QVERIFY(Waited([&] { return m_site->Requests().indexOf(startPage, seen) >= 0; }));
            QVERIFY(RunUntil(
                [&] {
                    return SendToLauncher(u"jumpto#client://loadgame|" +
                                          (m_site->Origin() + game).toStdU16String());
                },
                20000));
            // Only the game window fetches a load-game address's page.
            QVERIFY2(Waited([&] { return m_site->Targets().indexOf(game, seen) >= 0; }),
                     qPrintable(QStringLiteral("start %1: the game was never fetched; fetched: %2")
                                    .arg(start)
                                    .arg(m_site->Targets().mid(seen).join(u' '))));
            ::kill(static_cast<pid_t>(m_program->processId()), SIGTERM);
            QVERIFY(m_program->waitForFinished(10000));
            QCOMPARE(m_program->exitCode(), 0);
        }
        m_site->HoldBack(QStringLiteral("/hot_update/url_redirect/jump1402.html"), 0);
    }

    void countdownWindowLetsTheDesktopShowThrough() {
        // A patterned window in place of the desktop, the tip above it.
        QWidget desktop;
        desktop.setGeometry(ScreenRect());
        desktop.setAutoFillBackground(true);
        QPalette checks;
        QPixmap tile(16, 16);
        tile.fill(QColor(60, 120, 60));
        QPainter(&tile).fillRect(0, 0, 8, 8, QColor(200, 200, 90));
        checks.setBrush(QPalette::Window, QBrush(tile));
        desktop.setPalette(checks);
        desktop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desktop));
        TForm3 tip;
        tip.move(ScreenRect().center() - QPoint(175, 66));
        tip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tip));
        RunFor(300);
        const QImage shot = Screen();
        SaveShot(shot.copy(QRect(tip.pos() - QPoint(40, 40), tip.size() + QSize(80, 80))),
                 "countdown");
        const QImage below = desktop.grab().toImage();
        const QPoint seeThrough = tip.pos() + QPoint(200, 5);
        QCOMPARE(shot.pixelColor(seeThrough), below.pixelColor(seeThrough));
        // Inside the banner the window's own pixels: neither the desktop nor the key colour.
        const QPoint inBanner = tip.pos() + QPoint(32 + 140, 32 + 45);
        QVERIFY(shot.pixelColor(inBanner) != below.pixelColor(inBanner));
        QVERIFY(shot.pixelColor(inBanner) != QColor(0, 0, 255));
        tip.Timer1.stop();
    }
};

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
