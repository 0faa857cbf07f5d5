// The whole program in one process over the real browser engine, against the demo site on
// loopback: start page, hand-off, game window, back to the launcher, exit.
#include "InProcessProgram.h"
#include "MessageBoxes.h"
#include "MicroShowCloseTipForm.h"
#include "TGraphicBtn.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

bool Answers(std::uint16_t port) {
    LoopbackClient client;
    return client.Connect(port) && client.Send(Utf16(u"check")) && client.Receive(7) == "count:1";
}

bool Refused(std::uint16_t port) {
    return !LoopbackClient().Connect(port);
}

} // namespace

class GameFlowTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;
    QStringList m_opened; // what pages asked to open in the default browser

    // Runs the program with `script` running inside its message loop; the exit status.
    int Run(const std::function<void()>& script) {
        return RunProgram(
            DemoSiteOptions(*m_site, [this](const QUrl& url) { m_opened.append(url.toString()); }),
            script);
    }
    void ClickServer(const char* id) {
        Evaluate(Launcher()->WebBrowser1(),
                 QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
    }
    QString GameTitle() { return Game()->findChild<QLabel*>(QStringLiteral("Label1"))->text(); }
    int Received(browser::WebBrowser* b, const char* what) {
        return Evaluate(b, QStringLiteral("received.%1").arg(QLatin1String(what))).toInt();
    }
    int StartPageRequests() {
        return int(
            m_site->Requests().count(QStringLiteral("/hot_update/url_redirect/jump1402.html")));
    }

private slots:
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY(m_site->Listen());
    }

    void startPlayGoBackPlayAgainAndExit() {
        bool reachedTheEnd = false;
        std::uint16_t gamePort = 0;
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            const std::uint16_t launcherPort = LauncherBridgePort;
            QVERIFY(Answers(launcherPort));

            ClickServer("server2"); // asks for the maximised mode
            QVERIFY(Waited([&] { return GameTitle() == QStringLiteral("Varnel 演示服 - 1区"); }));
            QVERIFY(Game()->isVisible());
            QVERIFY(Launcher()->isHidden());
            QCOMPARE(QString::fromStdU16String(Game()->WebBrowser1()->LocationURL()),
                     m_site->Origin() + QStringLiteral("/game/demo.html?windowsize=max"));
            QVERIFY(Game()->MaxMode);
            QCOMPARE(Game()->size(), QGuiApplication::primaryScreen()->availableGeometry().size());
            QVERIFY(Refused(launcherPort));
            gamePort = GameBridgePort;
            QVERIFY(Answers(gamePort));

            // Back: the start page again, with a fresh cache buster.
            RunFor(1100); // the buster's seed is the time in whole seconds
            const QString firstTarget = m_site->Targets().filter(QStringLiteral("jump1402")).last();
            const int before = StartPageRequests();
            Game()->GraphicButton6Click();
            QVERIFY(Game()->isHidden());
            QVERIFY(Waited([&] { return StartPageRequests() == before + 1; }));
            QVERIFY(StartPageShown());
            QVERIFY(m_site->Targets().filter(QStringLiteral("jump1402")).last() != firstTarget);
            QVERIFY(Answers(gamePort)); // the game window's server kept listening
            QVERIFY(Refused(launcherPort));

            // Again, in normal mode: nothing new is bound.
            ClickServer("server4");
            QVERIFY(Waited([&] {
                return Game()->isVisible() &&
                       Game()->WebBrowser1()->LocationURL().ends_with(u"/game/untitled.html");
            }));
            QVERIFY(Waited([&] { return GameTitle().isEmpty(); })); // an empty title empties it
            QVERIFY(!Game()->MaxMode);
            QCOMPARE(GameBridgePort, gamePort);
            QVERIFY(Answers(gamePort));

            // No: nothing changes.
            AnswerNextBox(QMessageBox::No);
            Game()->GraphicButton1Click();
            QVERIFY(Game()->isVisible());
            QVERIFY(Answers(gamePort));

            reachedTheEnd = true;
            AnswerNextBox(QMessageBox::Yes);
            Game()->GraphicButton1Click();
        });
        QVERIFY(reachedTheEnd);
        QCOMPARE(status, 0);
        QCOMPARE(ExitTipTicks, 2); // the exit timer never ticked: no countdown window
        QVERIFY(Refused(gamePort));
    }

    void gamePageOfTheStartHostIsHandedOver() {
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            ClickServer("server3");
            QVERIFY(Waited([&] { return GameTitle() == QStringLiteral("Varnel 演示服 - 3区"); }));
            QCOMPARE(QString::fromStdU16String(Game()->WebBrowser1()->LocationURL()),
                     m_site->Origin() + QStringLiteral("/index.html?server=3"));
            Launcher()->GraphicButton5Click(); // the launcher is hidden, but its close still ends
        });
        QCOMPARE(status, 0);
    }

    void keysAndClicksWhereTheUserPutsThem() {
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            // Before any game: the launcher's page gets no right-click, its surface does.
            QWidget* launcherPage = PageWidget(Launcher()->WebBrowser1());
            QTest::mouseClick(launcherPage, Qt::RightButton, {}, QPoint(100, 100));
            RunFor(300);
            QCOMPARE(Evaluate(Launcher()->WebBrowser1(), QStringLiteral("rightClicks")).toInt(), 0);

            ClickServer("server1");
            QVERIFY(Waited([&] { return GameTitle() == QStringLiteral("Varnel 演示服 - 1区"); }));
            browser::WebBrowser* game = Game()->WebBrowser1();
            QWidget* page = PageWidget(game);
            QVERIFY(Waited([&] { return Received(game, "loads") == 1; }));

            // Typed text and Enter arrive once each, in the field the user is in.
            Evaluate(game, QStringLiteral("document.getElementById('chat').focus()"));
            QTest::keyClicks(page, QStringLiteral("hello"));
            QTest::keyClick(page, Qt::Key_Return);
            QVERIFY(Waited([&] { return Received(game, "lines.length") == 1; }));
            QCOMPARE(Evaluate(game, QStringLiteral("received.lines[0]")).toString(),
                     QStringLiteral("hello"));
            QCOMPARE(Evaluate(game, QStringLiteral("received.keys.join(',')")).toString(),
                     QStringLiteral("h,e,l,l,o,Enter"));
            QCOMPARE(Evaluate(game, QStringLiteral("document.activeElement.id")).toString(),
                     QStringLiteral("chat"));

            // A right-click reaches the game page.
            QTest::mouseClick(page, Qt::RightButton, {}, QPoint(200, 300));
            QVERIFY(Waited([&] { return Received(game, "rightClicks") >= 1; }));

            // Ctrl+N opens nothing and reaches nobody.
            if (QWidget* menu = QApplication::activePopupWidget()) // the page's context menu
                menu->close();
            const auto visibleWindows = [] {
                int n = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    n += w->isVisible() ? 1 : 0;
                return n;
            };
            QCOMPARE(visibleWindows(), 1);
            QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
            RunFor(300);
            QCOMPARE(visibleWindows(), 1);
            QVERIFY(m_opened.isEmpty());
            const QStringList keys =
                Evaluate(game, QStringLiteral("received.keys.join(',')")).toString().split(',');
            QVERIFY(!keys.contains(QStringLiteral("n")) && !keys.contains(QStringLiteral("N")));

            // F5 reloads the game and never reaches the page.
            QTest::keyClick(page, Qt::Key_F5);
            QVERIFY(Waited([&] { return Received(game, "loads") == 2; }));
            QVERIFY(!Evaluate(game, QStringLiteral("received.keys.join(',')"))
                         .toString()
                         .split(',')
                         .contains(QStringLiteral("F5")));

            // F9 hides the game to the tray with its balloon.
            int balloons = 0;
            connect(&Game()->TrayIcon1, &TrayIcon::BalloonShown, this, [&] { ++balloons; });
            QTest::keyClick(PageWidget(game), Qt::Key_F9);
            QVERIFY(Game()->isHidden());
            QCOMPARE(balloons, 1);
            Game()->RestoreFromTray();

            // After a return to the launcher, F9 there brings the game window back.
            Game()->GraphicButton6Click();
            QVERIFY(StartPageShown());
            QTest::keyClick(PageWidget(Launcher()->WebBrowser1()), Qt::Key_F9);
            QVERIFY(Game()->isVisible());
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    void clearCacheWithYesFetchesAfreshAndKeepsCookies() {
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            browser::WebBrowser* page = Launcher()->WebBrowser1();
            Evaluate(page, QStringLiteral("document.cookie = 'varnel=kept; max-age=3600'"));
            const auto styleFetches = [&] {
                return m_site->Requests().count(QStringLiteral("/portal/portal.css"));
            };
            // Until a start page loaded afresh has replaced the one shown now.
            const auto reload = [&] {
                const int before = StartPageRequests();
                Evaluate(page, QStringLiteral("window.shownBefore = true"));
                Launcher()->LoadStartPage();
                return Waited([&] { return StartPageRequests() == before + 1; }) &&
                       StartPageShown() && Waited([&] {
                           return Evaluate(page, QStringLiteral("!window.shownBefore && "
                                                                "document.readyState")) ==
                                  QStringLiteral("complete");
                       });
            };
            const qsizetype fetched = styleFetches();
            QVERIFY(fetched >= 1);

            AnswerNextBox(QMessageBox::No);
            Launcher()->GraphicButton6Click();
            QVERIFY(reload());
            QCOMPARE(styleFetches(), fetched); // still from the cache

            AnswerNextBox(QMessageBox::Yes);
            Launcher()->GraphicButton6Click();
            // Fetched afresh. An engine that says nothing when its cache is empty (before Qt 6.8)
            // empties it after the call has returned, so a reload at once may still find the old
            // copy: the page is loaded again until the emptied cache shows.
            bool afresh = false;
            for (int attempt = 0; attempt < 5 && !afresh; ++attempt) {
                RunFor(attempt * 500);
                afresh = reload() && styleFetches() > fetched; // a page loaded whole has its style
            }
            QVERIFY(afresh);
            // The cookies stay: a start page loaded afresh has them. (An engine that starts its
            // network anew to empty its cache, from Qt 6.8, shows them to the pages again some
            // moments later, up to seconds on a busy machine.)
            QVERIFY(Waited([&] {
                return reload() && Evaluate(page, QStringLiteral("document.cookie"))
                                       .toString()
                                       .contains(QStringLiteral("varnel=kept"));
            }));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    void windowsThatTheGameOpensGoToTheDefaultBrowser() {
        m_opened.clear();
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            ClickServer("server1");
            QVERIFY(Waited([&] { return GameTitle() == QStringLiteral("Varnel 演示服 - 1区"); }));
            browser::WebBrowser* page = Game()->WebBrowser1();
            ClickElement(page, QStringLiteral("forum"));
            QVERIFY(Waited([&] { return m_opened.size() == 1; }));
            ClickElement(page, QStringLiteral("popup"));
            QVERIFY(Waited([&] { return m_opened.size() == 2; }));
            QCOMPARE(m_opened[0],
                     m_site->Origin() +
                         QStringLiteral("/publish/hot_update/url_redirect/jump1402.html?type=2"));
            QCOMPARE(m_opened[1],
                     m_site->Origin() +
                         QStringLiteral("/publish/hot_update/url_redirect/jump1402.html?type=4"));
            // The game itself stays where it is, and no window of the program opened.
            QVERIFY(Game()->WebBrowser1()->LocationURL().ends_with(u"/game/demo.html"));
            // (the pages held for those windows go once they have handed their address on)
            QVERIFY(Waited([] { return QApplication::topLevelWidgets().size() == 3; }));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }
};

int main(int argc, char** argv) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    GameFlowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GameFlowTest.moc"
