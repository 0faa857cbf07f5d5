/*
 * Runs the program's start-up and shutdown from the inside, with fake browsers, and checks what
 * RunApplication returns, shows and leaves behind. RunApplication comes back only when the program
 * has ended, so a test that acts during the run queues a lambda on a timer beforehand; the lambda
 * looks at the windows through Form1, Form2 and Form3 and ends the run by a click, a signal or
 * closing the error box. What it saw leaves in captured locals and is compared after the return.
 * Requests to end that may kill the process are tried on a separate host process instead. One
 * TApplication and the global port variables are shared by the tests.
 */
#include "Startup.h"

#include "ConfirmBox.h"
#include "FakeBrowser.h"
#include "LoopbackClient.h"
#include "MessageBoxes.h"
#include "MicroGameForm.h"
#include "TApplication.h"
#include "TGraphicBtn.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <stdexcept>
#ifndef Q_OS_WIN
#include <sys/types.h>
#endif

namespace {

// Each call builds fresh options, so a test can replace one hook without touching the next test's.
// The openUrl and clearUrlCache hooks do nothing, so a launcher action that ends in them has no
// effect outside the test.
StartupOptions FakeOptions() {
    StartupOptions options;
    options.launcher.channelId = 1402;
    options.launcher.makeBrowser = [](QWidget* parent) { return new browser::FakeBrowser(parent); };
    options.launcher.openUrl = [](const std::u16string&) {};
    options.launcher.clearUrlCache = [] {};
    // The game gets its own copy of the factory: a test that later assigns game.makeBrowser leaves
    // the launcher's as it is, which lets start-up fail at one window and not the other.
    options.game.makeBrowser = options.launcher.makeBrowser;
    options.game.workArea = QSize(1920, 1040);
    return options;
}

void HideAll() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

    TApplication& App() { return *static_cast<TApplication*>(qApp); }

private slots:
    // Qt Test calls this after each test function and data row, also after a failed one, so a
    // window left visible does not reach the next test.
    void cleanup() { HideAll(); }

    void createsThreeWindowsShowsOnlyTheLauncherAndCloseReturnsZero() {
        bool checked = false;
        // Queued before the run because nothing after RunApplication executes until the program
        // ends. The zero timer fires once an event loop turns, and by then the three windows
        // exist.
        QTimer::singleShot(0, [&] {
            QVERIFY(Form1 && Form2 && Form3);
            QVERIFY(Form1->isVisible());
            QVERIFY(!Form2->isVisible());
            QVERIFY(!Form3->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            // A failed QVERIFY leaves only the lambda, not the test, so this flag tells the outer
            // function that the checks above were passed.
            checked = true;
            // The launcher's close button, as the user presses it.
            auto* close = Form1->findChild<TGraphicButton*>(QStringLiteral("GraphicButton5"));
            QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(15, 16));
        });
        QCOMPARE(RunApplication(App(), FakeOptions()), 0);
        QVERIFY(checked);
        QVERIFY(App().IsDestroying());
    }

    // The windows start with the picture built in; the icon theme's, where the theme has one,
    // once the launcher has its first page.
    void themeIconComesOnceTheLauncherHasItsFirstPage() {
        QTemporaryDir themes;
        const QDir theme(themes.filePath(QStringLiteral("varnel-test")));
        // Neither size is the 48 of the built-in picture, so the sizes a window icon reports tell
        // which of the two it carries.
        for (const int size : {16, 64}) {
            const QString folder = QStringLiteral("%1x%1/apps").arg(size);
            QVERIFY(theme.mkpath(folder));
            QImage picture(size, size, QImage::Format_ARGB32);
            picture.fill(Qt::red);
            QVERIFY(
                picture.save(theme.filePath(folder + QStringLiteral("/org.varnel.Varnel.png"))));
        }
        QFile index(theme.filePath(QStringLiteral("index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=varnel-test\nDirectories=16x16/apps,64x64/apps\n\n"
                    "[16x16/apps]\nSize=16\nType=Fixed\n\n[64x64/apps]\nSize=64\nType=Fixed\n");
        // Closing writes out what the file still buffers; the theme lookup reads the index from
        // disk during the run.
        index.close();
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("varnel-test"));

        // Taken while the launcher is alive and compared only after the run, when the theme
        // settings are back in place.
        QList<QSize> atStart, atBlank, atStartPage;
        QTimer::singleShot(0, [&] {
            auto* browser =
                static_cast<browser::FakeBrowser*>(static_cast<TForm1*>(Form1)->WebBrowser1());
            atStart = Form1->windowIcon().availableSizes();
            // The blank page completes a navigation too, but must not count as the first page: the
            // icon has to stay the one from the start.
            browser->CompleteNavigation(u"about:blank");
            atBlank = Form1->windowIcon().availableSizes();
            browser->CompleteNavigation(u"http://start.test/portal/start.html");
            atStartPage = Form1->windowIcon().availableSizes();
            auto* close = Form1->findChild<TGraphicButton*>(QStringLiteral("GraphicButton5"));
            QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(15, 16));
        });
        QCOMPARE(RunApplication(App(), FakeOptions()), 0);
        // Search paths and theme name hold for the whole process. They are put back before the
        // first compare on the icons, because a failed QCOMPARE returns at once and would leave
        // later tests with a theme whose folder is deleted.
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
        App().setWindowIcon(QIcon(QStringLiteral(":/varnel.png")));
        QCOMPARE(atStart, QList<QSize>{QSize(48, 48)});
        QCOMPARE(atBlank, atStart);
        QCOMPARE(atStartPage.size(), 2);
        QVERIFY(atStartPage.contains(QSize(16, 16)) && atStartPage.contains(QSize(64, 64)));
    }

    void countdownWindowsCloseButtonEndsWithStatusZero() {
        QTimer after; // armed before the click: the loop must not get to it
        bool loopWentOn = false;
        after.setSingleShot(true);
        connect(&after, &QTimer::timeout, this, [&] { loopWentOn = true; });
        QTimer::singleShot(0, [&] {
            // This window starts hidden, so it is shown before its button can be clicked as a user
            // would.
            Form3->show();
            after.start(0);
            auto* close = Form3->findChild<TGraphicButton*>(QStringLiteral("GraphicButton1"));
            QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(17, 17));
        });
        QCOMPARE(RunApplication(App(), FakeOptions()), 0);
        // A zero timer comes due on the next pass of the loop, so a flag still false means the
        // click ended the loop without another pass.
        QVERIFY(!loopWentOn);
        QVERIFY(!Form1 && !Form2 && !Form3); // gone with the loop, before the application
    }

    void nonExceptionThrownAtStartUpShowsAnEmptyMessage() {
        StartupOptions options = FakeOptions();
        // An int has no what() to show, so the report has to come up with an empty text.
        options.game.makeBrowser = [](QWidget*) -> browser::WebBrowser* { throw 42; };
        SeenBox box;
        // Filled beforehand so that an empty text afterwards proves the box was read, not that the
        // field was never written.
        box.text = QStringLiteral("unset");
        AnswerNextBox(QMessageBox::Ok, &box);
        QCOMPARE(RunApplication(App(), options), 0);
        QVERIFY(box.seen);
        QCOMPARE(box.text, QString());
        QCOMPARE(box.icon, QMessageBox::Critical);
    }

    void exceptionAtStartUpShowsItsMessage() {
        StartupOptions options = FakeOptions();
        options.launcher.makeBrowser = [](QWidget*) -> browser::WebBrowser* {
            throw std::runtime_error("no engine");
        };
        SeenBox box;
        AnswerNextBox(QMessageBox::Ok, &box);
        QCOMPARE(RunApplication(App(), options), 0);
        QCOMPARE(box.text, QStringLiteral("no engine"));
    }

    void exceptionAfterTheLauncherStartedStopsItsServerAndTimer() {
        LauncherBridgePort = FreePortRun(2);
        StartupOptions options = FakeOptions();
        // The launcher is built with a working browser and only the game's fails, so its server
        // and timer have something to stop.
        options.game.makeBrowser = [](QWidget*) -> browser::WebBrowser* {
            throw std::runtime_error("no game browser");
        };
        bool checked = false;
        // Start-up has failed by now, so it is the event loop of the open message box that serves
        // this timer.
        QTimer::singleShot(10, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box && Form1);
            // While the report is up, nothing of the launcher runs any more.
            auto* launcher = static_cast<TForm1*>(Form1);
            QVERIFY(!launcher->IdTCPServer0().Active());
            QVERIFY(!launcher->Timer1.isActive());
            checked = true;
            // Closing the report lets RunApplication return; without it the call would wait for a
            // user.
            box->accept();
        });
        QCOMPARE(RunApplication(App(), options), 0);
        QVERIFY(checked);
        QVERIFY(!Form1 && !Form2 && !Form3);
        LoopbackClient late;
        QVERIFY(!late.Connect(LauncherBridgePort));
    }

#ifndef Q_OS_WIN // Windows asks the windows themselves to close instead of signalling
    // A session that ends, or Ctrl+C: the program ends as its close button ends it, both
    // bridge servers stopped.
    void endRequestFromOutsideStopsBothServersAndReturnsZero() {
        LauncherBridgePort = FreePortRun(2);
        GameBridgePort = FreePortRun(2);
        QTimer::singleShot(0, [&] {
            // Starting a game brings up the second server, so both are listening when the signal
            // arrives.
            Form2->StartGame(1402, u"http://127.0.0.1/game/demo.html");
            QVERIFY(static_cast<TForm2*>(Form2)->IdTCPServer1().Active());
            // The default action of SIGTERM would kill the test itself, so getting past this line
            // already shows that the program handles the signal.
            std::raise(SIGTERM);
        });
        QCOMPARE(RunApplication(App(), FakeOptions()), 0);
        QVERIFY(App().IsDestroying());
        for (const std::uint16_t port : {LauncherBridgePort, GameBridgePort}) {
            LoopbackClient late;
            QVERIFY(!late.Connect(port));
        }
    }

    // A request to end from outside is read on the window thread, once: further requests that
    // come while it is busy (a terminal that closes sends two hang-ups a few milliseconds apart,
    // a session that ends adds SIGTERM, a player presses Ctrl+C twice) are answered by that one
    // end. Only a request 5 s or more after the first, the thread still stuck, ends the process
    // at once.
    void endRequestsEndOnceAndOnlyAStuckEndAtOnce_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("signalsSent");
        // Slept before each signal but the first, so a row with one signal does not use it.
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("endsOnItsOwn"); // else killed by the last signal
        QTest::newRow("idle, one SIGTERM") << "idle" << QList<int>{SIGTERM} << 200 << true;
        QTest::newRow("busy, SIGTERM twice")
            << "busy" << QList<int>{SIGTERM, SIGTERM} << 200 << true;
        QTest::newRow("busy, SIGHUP then SIGINT")
            << "busy" << QList<int>{SIGHUP, SIGINT} << 200 << true;
        QTest::newRow("busy, SIGHUP then SIGTERM 5 ms apart")
            << "busy" << QList<int>{SIGHUP, SIGTERM} << 5 << true;
        // 5500 ms lies past the 5 s limit, so the second signal kills; the gaps of the other rows
        // are far below it.
        QTest::newRow("stuck, SIGTERM again after 5.5 s")
            << "stuck" << QList<int>{SIGTERM, SIGTERM} << 5500 << false;
        QTest::newRow("busy, SIGINT then SIGHUP")
            << "busy" << QList<int>{SIGINT, SIGHUP} << 200 << true;
        QTest::newRow("busy, SIGHUP twice 3 ms apart")
            << "busy" << QList<int>{SIGHUP, SIGHUP} << 3 << true;
        QTest::newRow("idle, SIGHUP three times 3 ms apart")
            << "idle" << QList<int>{SIGHUP, SIGHUP, SIGHUP} << 3 << true;
    }
    void endRequestsEndOnceAndOnlyAStuckEndAtOnce() {
        QFETCH(QString, mode);
        QFETCH(QList<int>, signalsSent);
        QFETCH(int, gapMs);
        QFETCH(bool, endsOnItsOwn);
        // A process of its own, because a signal that kills would otherwise end the whole test
        // run.
        QProcess host;
        host.start(QStringLiteral(VARNEL_END_REQUEST_HOST), {mode});
        // No signal may go out before the host reports ready, or it could arrive before the host
        // is prepared for it.
        QVERIFY(host.waitForReadyRead(10000));
        QCOMPARE(host.readLine().trimmed(), QByteArray("ready"));
        QTest::qWait(200); // the window thread is in its sleep by now, when busy
        for (qsizetype i = 0; i < signalsSent.size(); ++i) {
            if (i > 0)
                QThread::msleep(static_cast<unsigned long>(gapMs));
            ::kill(static_cast<pid_t>(host.processId()), signalsSent[i]);
        }
        QVERIFY2(host.waitForFinished(5000), "the process outlived the signals");
        // QProcess reports a process killed by a signal as CrashExit, which is what the stuck row
        // expects.
        QCOMPARE(host.exitStatus(), endsOnItsOwn ? QProcess::NormalExit : QProcess::CrashExit);
        if (endsOnItsOwn) {
            QCOMPARE(host.exitCode(), 0);
            // The ready line is already consumed, so the rest must be a single "ending"; an end
            // that ran twice would print it twice and fail here.
            QCOMPARE(host.readAll().trimmed(), QByteArray("ending"));
        }
    }

#endif

    // The windows speak Chinese, and so do the boxes' standard buttons, whatever the system's
    // language (this test runs under LANG=C and again under zh_CN).
    void confirmationButtonsReadChinese() {
        SeenBox box;
        AnswerNextBox(QMessageBox::No, &box);
        QVERIFY(!ConfirmYesNo(nullptr, QStringLiteral("确认"),
                              QStringLiteral("确定要清除浏览器缓存？")));
        QVERIFY(box.seen);
        QCOMPARE(box.buttonTexts.size(), 2);
        // value(0) gives an empty string when no button matches, so the check below fails with the
        // texts listed. Only the start is compared, which leaves room for a shortcut such as
        // "是(&Y)".
        const QString yes = box.buttonTexts.filter(QStringLiteral("是")).value(0);
        const QString no = box.buttonTexts.filter(QStringLiteral("否")).value(0);
        QVERIFY2(yes.startsWith(QStringLiteral("是")), qPrintable(box.buttonTexts.join(u'|')));
        QVERIFY2(no.startsWith(QStringLiteral("否")), qPrintable(box.buttonTexts.join(u'|')));
    }

    void exceptionInAHandlerIsReportedAndTheLoopGoesOn() {
        QWidget target;
        struct Thrower : QObject {
            bool event(QEvent* e) override {
                if (e->type() == QEvent::User)
                    throw std::runtime_error("handler failed");
                return QObject::event(e);
            }
        } thrower;
        SeenBox box;
        AnswerNextBox(QMessageBox::Ok, &box);
        // Posted, not called directly, so that the exception is thrown while the application
        // delivers the event from its loop. The event must be on the heap, as the queue deletes
        // it.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(box.text, QStringLiteral("handler failed"));
        bool stillRunning = false;
        // Runs only if the loop still delivers events after the exception was reported.
        QTimer::singleShot(0, [&] { stillRunning = true; });
        QTRY_VERIFY(stillRunning);
    }
};

// Written out because the tests cast qApp to TApplication without a check; the usual Qt Test main
// would create a plain QApplication.
int main(int argc, char** argv) {
    TApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupTest.moc"
