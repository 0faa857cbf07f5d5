// Pages that go wrong, in the real engine against the demo site: a script that never returns, a
// renderer that keeps dying. Whatever the page does, the player's own actions finish.
#include "InProcessProgram.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>

namespace {

QWebEnginePage* PageOf(browser::WebBrowser* b) {
    return static_cast<browser::WebEngineBrowser*>(b)->View()->page();
}

// The page's answer to `script` within half a second; nothing while it hangs.
QString Quick(browser::WebBrowser* b, const QString& script) {
    const std::optional<QVariant> v = PageValue(PageOf(b), script, 500);
    return v ? v->toString() : QStringLiteral("(no answer)");
}

// Until the page answers `script` with `expected`, for at most 10 s.
bool Answers(browser::WebBrowser* b, const QString& script, const QString& expected) {
    return QTest::qWaitFor([&] { return Quick(b, script) == expected; }, 10000);
}

// The page's script never returns from now on, as a game caught in an endless loop.
void Hang(browser::WebBrowser* b) {
    Evaluate(b, QStringLiteral("window.before = 1; setTimeout(() => { while (true) {} }, 100); 0"));
    QTest::qWait(400);
}

} // namespace

class StuckPageTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;

    int Run(const std::function<void()>& script) {
        return RunProgram(DemoSiteOptions(*m_site), script);
    }
    // The start page hands `path` to the game window, whose page is there once it has loaded.
    void StartGame(const QString& path) {
        QVERIFY(StartPageShown());
        Evaluate(Launcher()->WebBrowser1(),
                 QStringLiteral("location.href = 'client://loadgame|' + location.origin + '%1'")
                     .arg(path));
        QVERIFY(Game()->isVisible() || Waited([] { return Game()->isVisible(); }));
        QVERIFY(Answers(Game()->WebBrowser1(),
                        QStringLiteral("location.pathname + location.search + ' ' + "
                                       "document.readyState"),
                        path + QStringLiteral(" complete")));
    }
    QWidget* StoppedNotice() {
        return Game()->WebBrowser1()->Widget()->findChild<QWidget*>(
            QStringLiteral("StoppedNotice"));
    }

private slots:
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY(m_site->Listen());
    }

    // F5 on a page whose script hangs: the hung renderer is ended and the page runs afresh.
    void aHungPageRunsAfreshAfterOneRefresh() {
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/demo.html"));
            browser::WebBrowser* game = Game()->WebBrowser1();
            Hang(game);
            QCOMPARE(Quick(game, QStringLiteral("1")), QStringLiteral("(no answer)"));
            Game()->RefreshGame(); // what F5 does
            QVERIFY(Answers(game, QStringLiteral("typeof window.before + ' ' + document.readyState"),
                            QStringLiteral("undefined complete")));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // Back to the servers from a hung game, and another game: that game's page runs.
    void aHungGameLeftForAnotherShowsTheOther() {
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/demo.html?first"));
            browser::WebBrowser* game = Game()->WebBrowser1();
            Hang(game);
            Game()->GraphicButton6Click(); // back to the launcher
            QVERIFY(StartPageShown());
            StartGame(QStringLiteral("/game/demo.html?second"));
            QCOMPARE(Quick(game, QStringLiteral("typeof window.before")),
                     QStringLiteral("undefined"));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // A renderer that dies is replaced and the page loaded again; one that dies again a moment
    // later is not: the game area says so, and its button loads the page again.
    void aRendererThatKeepsDyingIsReportedWithAWayBack() {
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/demo.html"));
            browser::WebBrowser* game = Game()->WebBrowser1();
            const qint64 first = PageOf(game)->renderProcessPid();
            QVERIFY(first > 0);
            ::kill(static_cast<pid_t>(first), SIGKILL);
            QVERIFY(Waited([&] {
                const qint64 pid = PageOf(game)->renderProcessPid();
                return pid > 0 && pid != first;
            }));
            QVERIFY(Answers(game, QStringLiteral("document.readyState"),
                            QStringLiteral("complete")));
            QVERIFY(!StoppedNotice() || StoppedNotice()->isHidden());

            ::kill(static_cast<pid_t>(PageOf(game)->renderProcessPid()), SIGKILL);
            QVERIFY(Waited([&] { return StoppedNotice() && StoppedNotice()->isVisible(); }));
            auto* label = StoppedNotice()->findChild<QLabel*>();
            QVERIFY(label);
            QCOMPARE(label->text(), QStringLiteral("此页面已停止运行。"));
            QTest::qWait(1000);
            QCOMPARE(Quick(game, QStringLiteral("1")), QStringLiteral("(no answer)")); // stays
            auto* reload = StoppedNotice()->findChild<QPushButton*>(QStringLiteral("ReloadButton"));
            QVERIFY(reload);
            QTest::mouseClick(reload, Qt::LeftButton);
            QVERIFY(StoppedNotice()->isHidden());
            QVERIFY(Answers(game, QStringLiteral("location.pathname + ' ' + document.readyState"),
                            QStringLiteral("/game/demo.html complete")));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }
};

int main(int argc, char** argv) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    StuckPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StuckPageTest.moc"
