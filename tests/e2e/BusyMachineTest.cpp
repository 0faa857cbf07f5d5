// The hang watch on a machine whose every core is busy, in the real engine against the demo
// site: a healthy page that is slow to answer is never ended, whatever the player presses.
#include "GameWindowPage.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

namespace {

// Programs that keep the cores busy for as long as they live, two for every core.
class CpuHogs {
public:
    CpuHogs() {
        for (int i = 0; i < 2 * QThread::idealThreadCount(); ++i) {
            auto hog = std::make_unique<QProcess>();
            hog->start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_hogs.push_back(std::move(hog));
        }
    }
    ~CpuHogs() {
        for (auto& hog : m_hogs) {
            hog->kill();
            hog->waitForFinished();
        }
    }
    bool Running() const {
        for (const auto& hog : m_hogs)
            if (hog->state() != QProcess::Running && !hog->waitForStarted())
                return false;
        return !m_hogs.empty();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_hogs;
};

// A box of the program's own over its windows (the one that reports an error).
bool BoxShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

class BusyMachineTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;

    int Run(const std::function<void()>& script) {
        return RunProgram(DemoSiteOptions(*m_site), script);
    }

private slots:
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY(m_site->Listen());
    }

    // A player who presses F5 again and again on the WebGL game while the machine is busy: each
    // press reloads the game in the renderer it has, which is never ended, and no error shows.
    void refreshesOfAHealthyGameOnABusyMachineEndNoRenderer() {
        const int status = Run([&] {
            QVERIFY(StartGameAt(QStringLiteral("/game/webgl.html")));
            browser::WebBrowser* game = Game()->WebBrowser1();
            QVERIFY(Answers(game, QStringLiteral("game.frames > 0"), QStringLiteral("true")));
            const qint64 renderer = PageOf(game)->renderProcessPid();
            QVERIFY(renderer > 0);
            CpuHogs hogs;
            QVERIFY(hogs.Running());
            for (int press = 0; press < 30; ++press) {
                QTest::keyClick(PageWidget(game), Qt::Key_F5);
                RunFor(700); // a hand's pace
                QVERIFY2(!BoxShown(), qPrintable(QString::number(press)));
                QCOMPARE(PageOf(game)->renderProcessPid(), renderer);
            }
            QVERIFY(Waited([&] {
                return Quick(game,
                             QStringLiteral("document.readyState + ' ' + (game.frames > 0)")) ==
                       QStringLiteral("complete true");
            }));
            QCOMPARE(PageOf(game)->renderProcessPid(), renderer);
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // F5 on a page that works in stretches of 8 s and answers between them: it answered that
    // slowly before, and is given the time to answer again; it is loaded again in the renderer
    // it has.
    void aPageThatAnsweredSlowlyBeforeIsGivenItsTime() {
        const int status = Run([&] {
            QVERIFY(StartGameAt(QStringLiteral("/game/trouble.html?stretches=8000")));
            browser::WebBrowser* game = Game()->WebBrowser1();
            const qint64 renderer = PageOf(game)->renderProcessPid();
            QVERIFY(renderer > 0);
            Evaluate(game, QStringLiteral("window.before = 1; 0"));
            RunFor(10000); // it is asked how it does meanwhile, and answers in its pauses
            // At the start of a stretch, just after a pause in which it answered.
            QVERIFY(RunUntil(
                [&] { return Quick(game, QStringLiteral("1")) == QStringLiteral("1"); }, 12000));
            RunFor(100);
            Game()->RefreshGame(); // what F5 does
            QVERIFY(Waited([&] {
                return Quick(game, QStringLiteral("typeof window.before + ' ' + "
                                                  "document.readyState")) ==
                       QStringLiteral("undefined complete");
            }));
            QCOMPARE(PageOf(game)->renderProcessPid(), renderer);
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // F5 while the page is busy with a task of 3.5 s, its payment window open: the page
    // finishes its task, saves what it saves as it goes, and loads again; the payment window,
    // whose page shares its renderer, lives on.
    void aPageBusyForSecondsReloadsAfterItsTask() {
        const int status = Run([&] {
            QVERIFY(StartGameAt(QStringLiteral("/game/demo.html")));
            browser::WebBrowser* game = Game()->WebBrowser1();
            ClickElement(game, QStringLiteral("pay"));
            QVERIFY(Waited([] { return PopupWindows().size() == 1; }));
            QWidget* pay = PopupWindows().first();
            CpuHogs hogs;
            QVERIFY(hogs.Running());
            Evaluate(
                game,
                QStringLiteral(
                    "window.before = 1; localStorage.removeItem('hidden');"
                    "addEventListener('pagehide', () => localStorage.setItem('hidden', 'yes'));"
                    "setTimeout(() => { const end = Date.now() + 3500;"
                    " while (Date.now() < end) {} }, 100); 0"));
            RunFor(300);
            QCOMPARE(Quick(game, QStringLiteral("1")), QStringLiteral("(no answer)"));
            QTest::keyClick(PageWidget(game), Qt::Key_F5);
            QVERIFY(Waited([&] {
                return Quick(game, QStringLiteral("typeof window.before + ' ' + "
                                                  "localStorage.getItem('hidden') + ' ' + "
                                                  "document.readyState")) ==
                       QStringLiteral("undefined yes complete");
            }));
            QVERIFY(PopupWindows().contains(pay));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }
};

int main(int argc, char** argv) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    BusyMachineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BusyMachineTest.moc"
