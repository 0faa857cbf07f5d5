// The real program, as a user starts it: its launcher on the screen with the demo start page,
// and its close button ending the process with status 0.
#include "DemoServer.h"
#include "VarnelConfig.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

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

QImage Screen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void launcherShowsTheStartPageAndCloseEndsWithStatusZero() {
        DemoServer site(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
        QVERIFY2(site.Listen(VARNEL_DEMO_PORT), "the demo site's port is taken");
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VARNEL_PROGRAM), {});
        QVERIFY(program.waitForStarted());

        // The launcher is centred on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint origin = screen.center() - QRect(QPoint(), LauncherSize).center();
        QVERIFY(QTest::qWaitFor(
            [&] { return site.Requests().contains(QStringLiteral("/portal/start.html")); }, 20000));
        // The start page's heading colour appears inside the browser's rectangle.
        const QRect browserArea(origin + QPoint(486, 195), QSize(605, 365));
        const auto startPageShown = [&] {
            const QImage shot = Screen();
            for (int y = browserArea.top(); y < browserArea.top() + 80; ++y)
                for (int x = browserArea.left(); x < browserArea.left() + 200; ++x)
                    if (shot.pixelColor(x, y) == QColor(0x1d, 0x12, 0x0b))
                        return true;
            return false;
        };
        QVERIFY(QTest::qWaitFor(startPageShown, 20000));
        const QImage shot = Screen();
        QDir().mkpath(QStringLiteral(VARNEL_SHOTS_DIR));
        shot.save(QStringLiteral(VARNEL_SHOTS_DIR "/launcher.png"));
        // Outside the artwork's shape the desktop shows through; inside it the artwork.
        const QImage art(QStringLiteral(VARNEL_ASSETS_DIR "/launcher/background.png"));
        for (const QPoint p : {QPoint(300, 400), QPoint(150, 90), QPoint(40, 600)})
            QCOMPARE(shot.pixelColor(origin + p), art.pixelColor(p));

        QVERIFY(ClickAt(origin + QPoint(1064 + 15, 143 + 16)));
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
