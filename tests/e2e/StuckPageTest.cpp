// Pages that go wrong, in the real engine against the demo site: a script that never returns, a
// renderer that keeps dying. Whatever the page does, the player's own actions finish.
#include "GameWindowPage.h"
#include "MessageBoxes.h"
#include "PopupWindow.h"
#include "TGraphicBtn.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>

namespace {

// The notice's text as drawn: on a dark ground, light pixels (dark text there cannot be read).
bool ReadsLightOnDark(QWidget* notice, QWidget* text) {
    const QImage drawn = notice->grab(text->geometry()).toImage();
    if (drawn.isNull() || qGray(drawn.pixel(0, 0)) > 0x30)
        return false;
    int light = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            light += qGray(drawn.pixel(x, y)) > 0xA0 ? 1 : 0;
    return light > 20;
}

// The part of the screen under `widget` that is white, as the player sees it.
double WhitePart(QWidget* widget) {
    const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QImage seen =
        widget->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (seen.isNull())
        return 1;
    qint64 white = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            white += qGray(seen.pixel(x, y)) > 0xF0 ? 1 : 0;
    return double(white) / (qint64(seen.width()) * seen.height());
}

// A port of loopback that nothing listens on yet; 0 where none could be had.
quint16 PortNobodyListensOn() {
    QTcpServer free;
    return free.listen(QHostAddress::LocalHost) ? free.serverPort() : 0;
}

} // namespace

class StuckPageTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;

    int Run(const std::function<void()>& script) {
        return RunProgram(DemoSiteOptions(*m_site), script);
    }
    void StartGame(const QString& path) { QVERIFY(StartGameAt(path)); }
    // The dialog of the game's page that is up, or none.
    static QDialog* GameDialog() {
        for (auto* d :
             Game()->WebBrowser1()->Widget()->findChildren<QDialog*>(QStringLiteral("PageDialog")))
            if (d->isVisible() && d->window()->objectName() != QStringLiteral("PopupWindow"))
                return d;
        return nullptr;
    }
    // The player clicks a button of the game window's title bar.
    static void ClickTitleBar(const char* button) {
        auto* b = Game()->findChild<TGraphicButton*>(QLatin1String(button));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // Does `action` with the dialog of the game's page once one is up. A page's dialog waits
    // for its answer in an event loop of its own, where the player's input arrives, and so does
    // this.
    void OnDialog(std::function<void(QDialog*)> action) {
        OnDialogFound(GameDialog, std::move(action));
    }
    // Does `action` with the dialog that `find` finds, once there is one.
    void OnDialogFound(std::function<QDialog*()> find, std::function<void(QDialog*)> action) {
        auto* poll = new QTimer(this);
        m_polls.append(poll);
        connect(poll, &QTimer::timeout, this,
                [poll, find = std::move(find), action = std::move(action)] {
                    if (QDialog* dialog = find()) {
                        poll->stop();
                        action(dialog);
                    }
                });
        poll->start(50);
    }
    QList<QTimer*> m_polls;
    QWidget* StoppedNotice() {
        return Game()->WebBrowser1()->Widget()->findChild<QWidget*>(QStringLiteral("PageNotice"));
    }

private slots:
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY(m_site->Listen());
    }
    void cleanup() { qDeleteAll(std::exchange(m_polls, {})); }

    // F5 on a page whose script hangs: the hung renderer is ended and the page runs afresh.
    void aHungPageRunsAfreshAfterOneRefresh() {
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/demo.html"));
            browser::WebBrowser* game = Game()->WebBrowser1();
            Hang(game);
            QCOMPARE(Quick(game, QStringLiteral("1")), QStringLiteral("(no answer)"));
            Game()->RefreshGame(); // what F5 does
            QVERIFY(Waited([&] {
                return Quick(game, QStringLiteral("typeof window.before + ' ' + "
                                                  "document.readyState")) ==
                       QStringLiteral("undefined complete");
            }));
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
            QVERIFY(
                Answers(game, QStringLiteral("document.readyState"), QStringLiteral("complete")));
            QVERIFY(!StoppedNotice() || StoppedNotice()->isHidden());

            ::kill(static_cast<pid_t>(PageOf(game)->renderProcessPid()), SIGKILL);
            QVERIFY(Waited([&] { return StoppedNotice() && StoppedNotice()->isVisible(); }));
            auto* label = StoppedNotice()->findChild<QLabel*>();
            QVERIFY(label);
            QCOMPARE(label->text(), QStringLiteral("此页面已停止运行。"));
            QVERIFY(ReadsLightOnDark(StoppedNotice(), label));
            RunFor(1000);
            // The client loads nothing by itself: the notice stays with its way back. (On some
            // machines the engine itself brings the page back in a fresh renderer meanwhile.)
            QVERIFY(StoppedNotice()->isVisible());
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

    // A page that raises alert after alert leaves the title bar to the player: hide, restore,
    // the mode toggle and the exit all work while a dialog is up, and the exit ends the program.
    void aStormOfDialogsLeavesTheTitleBarToThePlayer() {
        QElapsedTimer exiting;
        bool hidden = false, restored = false, toggled = false, exited = false;
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/trouble.html?alerts"));
            OnDialog([&](QDialog*) {
                ClickTitleBar("GraphicButton4"); // hide
                hidden = Game()->isHidden();
                Game()->RestoreFromTray();
                restored = Game()->isVisible();
                const bool maximised = Game()->MaxMode;
                ClickTitleBar("GraphicButton2"); // the mode toggle
                toggled = Game()->MaxMode != maximised && GameDialog();
                AnswerNextBox(QMessageBox::Yes);
                exiting.start();
                ClickTitleBar("GraphicButton1"); // exit
                exited = true;
            });
            QVERIFY(Waited([&] { return exited; }));
        });
        QCOMPARE(status, 0);
        QVERIFY(hidden && restored && toggled);
        QVERIFY(exited && exiting.elapsed() < 10000);
    }

    // From a page's second dialog on, the player may stop its dialogs; its further ones are
    // answered at once (a confirmation: no) and the game goes on, until it is loaded again.
    void aStormOfDialogsCanBeStopped() {
        QStringList firstTexts;
        bool offeredFirst = true, stopped = false, shownAgain = false, firstCovered = true;
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/trouble.html?confirms"));
            browser::WebBrowser* game = Game()->WebBrowser1();
            OnDialog([&](QDialog* first) {
                // Never under the word that the page is on its way, though it has drawn nothing.
                firstCovered =
                    !Game()->findChild<QWidget*>(QStringLiteral("LoadingMark"))->isHidden();
                for (auto* label : first->findChildren<QLabel*>())
                    firstTexts << label->text();
                offeredFirst = first->findChild<QCheckBox*>(QStringLiteral("StopDialogs"));
                OnDialog([&](QDialog* second) {
                    auto* stop = second->findChild<QCheckBox*>(QStringLiteral("StopDialogs"));
                    if (stop && stop->text() == QStringLiteral("禁止此页再显示对话框")) {
                        stop->setChecked(true);
                        stopped = true;
                    }
                    QTest::keyClick(second->focusWidget(), Qt::Key_Escape);
                });
                QTest::keyClick(first->focusWidget(), Qt::Key_Return);
            });
            QVERIFY(Answers(game, QStringLiteral("dialogs > 50 && ticks > 10"),
                            QStringLiteral("true")));
            QVERIFY(!GameDialog());
            // Loaded again, the page's dialogs show again.
            OnDialog([&](QDialog*) {
                shownAgain = true;
                qApp->exit(0);
            });
            Game()->RefreshGame();
            QVERIFY(Waited([&] { return shownAgain; }));
        });
        QCOMPARE(status, 0);
        QCOMPARE(firstTexts.value(0), m_site->Origin() + QStringLiteral(" 显示"));
        QCOMPARE(firstTexts.value(1), QStringLiteral("第 1 次"));
        QVERIFY(!offeredFirst);
        QVERIFY(!firstCovered);
        QVERIFY(stopped);
        QVERIFY(shownAgain);
    }

    // A question of 20,000 characters stays inside the game's view, its text scrolled, its
    // buttons there; Enter answers yes after a click on the tick box as before it.
    void aLongDialogFitsItsViewAndEnterAnswersIt() {
        QRect first, view;
        bool scrolls = false, ticked = false;
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/trouble.html?confirms&long"));
            browser::WebBrowser* game = Game()->WebBrowser1();
            OnDialog([&](QDialog* dialog) {
                first = dialog->geometry();
                view = dialog->parentWidget()->rect();
                auto* area = dialog->findChild<QScrollArea*>();
                scrolls = area && area->verticalScrollBar()->maximum() > 0;
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
                OnDialog([&](QDialog* second) {
                    auto* stop = second->findChild<QCheckBox*>(QStringLiteral("StopDialogs"));
                    if (stop) {
                        QTest::mouseClick(stop, Qt::LeftButton, {}, QPoint(8, stop->height() / 2));
                        ticked = stop->isChecked();
                    }
                    QTest::keyClick(second->focusWidget(), Qt::Key_Return);
                });
            });
            // Answered yes twice, then no at once from the tick on.
            QVERIFY(Answers(game, QStringLiteral("answers.slice(0, 3).join()"),
                            QStringLiteral("true,true,false")));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
        QVERIFY(!first.isEmpty());
        QVERIFY2(view.contains(first), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                      .arg(first.x())
                                                      .arg(first.y())
                                                      .arg(first.width())
                                                      .arg(first.height())
                                                      .arg(view.width())
                                                      .arg(view.height())));
        QVERIFY(scrolls);
        QVERIFY(ticked);
    }

    // The start page's site is down when the program starts and up 5 s later: the launcher
    // says so in its own words meanwhile, and shows the start page by itself, no key pressed.
    void aStartPageThatComesUpLaterShowsByItself() {
        const quint16 port = PortNobodyListensOn();
        QVERIFY(port);
        DemoServer late(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
        QString said;
        const int status =
            RunProgram(DemoSiteOptions(QStringLiteral("http://127.0.0.1:%1").arg(port)), [&] {
                QTimer::singleShot(5000, &late, [&] { QVERIFY(late.Listen(port)); });
                const auto notice = [] {
                    return Launcher()->WebBrowser1()->Widget()->findChild<QWidget*>(
                        QStringLiteral("PageNotice"));
                };
                QVERIFY(Waited([&] { return notice() && notice()->isVisible(); }));
                said = notice()->findChild<QLabel*>()->text();
                // The keys go to the notice, whose button a keyboard reaches; Ctrl+R tries
                // again at once, as the button does.
                QWidget* focus = Launcher()->focusWidget();
                QCOMPARE(focus, notice()->findChild<QWidget*>(QStringLiteral("ReloadButton")));
                QTest::keyClick(focus, Qt::Key_R, Qt::ControlModifier);
                QVERIFY(notice()->isHidden());
                QVERIFY(Waited([&] { return notice()->isVisible(); })); // still down
                QVERIFY(RunUntil(
                    [&] {
                        return Launcher()
                                   ->findChild<QLineEdit*>(QStringLiteral("Edit1"))
                                   ->text()
                                   .endsWith(QStringLiteral("/portal/start.html")) &&
                               Evaluate(Launcher()->WebBrowser1(),
                                        QStringLiteral("document.readyState")) ==
                                   QStringLiteral("complete");
                    },
                    30000));
                QVERIFY(notice()->isHidden());
                Launcher()->GraphicButton5Click();
            });
        QCOMPARE(status, 0);
        QCOMPARE(said, QStringLiteral("无法连接到游戏服务器，稍后将自动重试。"));
    }

    // A game whose server is down while its window is hidden to the tray: nothing is asked of
    // the server while nobody sees the page, and the page shows as soon as the window is back.
    void aSiteThatIsDownIsNotAskedWhileItsWindowIsHidden() {
        const quint16 port = PortNobodyListensOn();
        QVERIFY(port);
        DemoServer late(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
        QCOMPARE(
            Run([&] {
                QVERIFY(StartPageShown());
                Evaluate(Launcher()->WebBrowser1(),
                         QStringLiteral("location.href = "
                                        "'client://loadgame|http://127.0.0.1:%1/game/demo.html'")
                             .arg(port));
                QVERIFY(Waited([&] { return StoppedNotice() && StoppedNotice()->isVisible(); }));
                Game()->HideToTray();
                QVERIFY(Game()->isHidden());
                QVERIFY(late.Listen(port));
                RunFor(12000); // longer than any pause between attempts
                QCOMPARE(late.Requests(), QStringList());
                Game()->RestoreFromTray();
                QVERIFY(Answers(Game()->WebBrowser1(),
                                QStringLiteral("location.pathname + ' ' + document.readyState"),
                                QStringLiteral("/game/demo.html complete")));
                QVERIFY(StoppedNotice()->isHidden());
                Launcher()->GraphicButton5Click();
            }),
            0);
    }

    // A game server that answers with an error and a page of its own (its maintenance notice) is
    // shown as it sent it; one that answers an error with nothing gets the program's notice.
    void aServersOwnErrorPageIsShownAsSent_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ownPage");
        QTest::newRow("503 with its page")
            << QStringLiteral("/game/maintenance.html?status=503") << true;
        QTest::newRow("404 with its page")
            << QStringLiteral("/game/maintenance.html?status=404") << true;
        QTest::newRow("503 with nothing")
            << QStringLiteral("/game/maintenance.html?status=503&empty") << false;
    }
    void aServersOwnErrorPageIsShownAsSent() {
        QFETCH(QString, path);
        QFETCH(bool, ownPage);
        QCOMPARE(Run([&] {
                     QVERIFY(StartPageShown());
                     Evaluate(Launcher()->WebBrowser1(),
                              QStringLiteral("location.href = 'client://loadgame|' + "
                                             "location.origin + '%1'")
                                  .arg(path));
                     browser::WebBrowser* game = Game()->WebBrowser1();
                     const auto noticeUp = [&] {
                         return StoppedNotice() && StoppedNotice()->isVisible();
                     };
                     if (ownPage) {
                         QVERIFY(Answers(game,
                                         QStringLiteral("document.readyState + ' ' + "
                                                        "document.getElementById('notice')."
                                                        "textContent"),
                                         QStringLiteral("complete 服务器维护中")));
                         RunFor(3000); // the notice would be up by now
                         QVERIFY(!noticeUp());
                         QCOMPARE(Game()->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                                  QStringLiteral("服务器维护中"));
                     } else {
                         QVERIFY(Waited(noticeUp));
                     }
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
    }

    // A game page whose server takes 4 s to answer: the game window says that the game is on its
    // way instead of showing a white page, and stops saying so when the page has first painted.
    void aSlowGamePageSaysItIsLoading() {
        QCOMPARE(Run([&] {
                     QVERIFY(StartPageShown());
                     Evaluate(Launcher()->WebBrowser1(),
                              QStringLiteral("location.href = 'client://loadgame|' + "
                                             "location.origin + '/game/demo.html?delay=4000'"));
                     auto* mark = Game()->findChild<QWidget*>(QStringLiteral("LoadingMark"));
                     QVERIFY(mark);
                     QVERIFY(RunUntil([&] { return mark->isVisible(); }, 3500));
                     RunFor(200); // drawn on the screen
                     QCOMPARE(WhitePart(mark), 0.0);
                     QVERIFY(RunUntil([&] { return mark->isHidden(); }, 15000));
                     QCOMPARE(Quick(Game()->WebBrowser1(),
                                    QStringLiteral("location.search + ' ' + "
                                                   "performance.getEntriesByType('paint').length")),
                              QStringLiteral("?delay=4000 2"));
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
    }

    // Every kind of page that a game is loses the word that it is on its way once it has drawn:
    // a portal whose one full-size frame (of the same site or another) draws while the portal
    // still loads, within a second of the frame's first paint; a page that loads whole and
    // draws nothing, a text and a picture shown as the document, a moment after their load.
    // The word never comes back over them.
    void everyKindOfGamePageLosesTheLoadingMark_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<bool>("slow"); // takes long enough for the word to show
        // The frame's page comes a second late, when the word is up, and keeps loading after.
        const QString inside = QStringLiteral("/game/inside.html?delay=1000&hold=6000");
        QUrl otherSite(m_site->Origin() + inside);
        otherSite.setHost(QStringLiteral("localhost"));
        QTest::newRow("frame of the same site")
            << QStringLiteral("/game/portal.html?frame=") + QUrl::toPercentEncoding(inside) << true
            << true;
        QTest::newRow("frame of another site") << QStringLiteral("/game/portal.html?frame=") +
                                                      QUrl::toPercentEncoding(otherSite.toString())
                                               << true << true;
        QTest::newRow("empty body") << QStringLiteral("/game/empty.html") << false << true;
        QTest::newRow("text") << QStringLiteral("/game/notes.txt") << false << false;
        QTest::newRow("picture") << QStringLiteral("/game/emblem.png") << false << false;
    }
    void everyKindOfGamePageLosesTheLoadingMark() {
        QFETCH(QString, path);
        QFETCH(bool, framed);
        QFETCH(bool, slow);
        qint64 started = 0, hidden = 0;
        QVariant framePainted, topPaints;
        QString readyWhenHidden;
        bool cameBack = false;
        QImage shot;
        QCOMPARE(
            Run([&] {
                QVERIFY(StartPageShown());
                auto* mark = Game()->findChild<QWidget*>(QStringLiteral("LoadingMark"));
                QVERIFY(mark);
                browser::WebBrowser* game = Game()->WebBrowser1();
                started = QDateTime::currentMSecsSinceEpoch();
                Evaluate(Launcher()->WebBrowser1(),
                         QStringLiteral("location.href = 'client://loadgame|' + "
                                        "location.origin + '%1'")
                             .arg(path));
                if (slow)
                    QVERIFY(RunUntil([&] { return mark->isVisible(); }, 3000));
                QVERIFY(RunUntil(
                    [&] {
                        return mark->isHidden() && Game()->WebBrowser1()->LocationURL().ends_with(
                                                       path.toStdU16String());
                    },
                    12000));
                hidden = QDateTime::currentMSecsSinceEpoch();
                readyWhenHidden = Quick(game, QStringLiteral("document.readyState"));
                QVERIFY(RunUntil(
                    [&] {
                        return Quick(game, QStringLiteral("document.readyState")) ==
                               QStringLiteral("complete");
                    },
                    12000));
                framePainted = Evaluate(game, QStringLiteral("window.framePainted || 0"));
                topPaints =
                    Evaluate(game, QStringLiteral("performance.getEntriesByType('paint').length"));
                cameBack = RunUntil([&] { return mark->isVisible(); }, 2500);
                // What the screen shows of the window.
                const QRect window = Game()->frameGeometry();
                shot = Game()
                           ->screen()
                           ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                           .toImage();
                Launcher()->GraphicButton5Click();
            }),
            0);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        QDir().mkpath(QStringLiteral(VARNEL_SHOTS_DIR));
        shot.save(QStringLiteral(VARNEL_SHOTS_DIR "/loading-mark-%1.png").arg(name));
        QVERIFY(!cameBack);
        if (framed) {
            // The kind of page it is meant to be: its top document never paints.
            QCOMPARE(topPaints.toInt(), 0);
            QVERIFY(framePainted.toLongLong() > started);
            QVERIFY2(hidden - framePainted.toLongLong() < 1000,
                     qPrintable(QStringLiteral("hidden %1 ms after the frame's first paint")
                                    .arg(hidden - framePainted.toLongLong())));
            QVERIFY2(readyWhenHidden != QStringLiteral("complete"), qPrintable(readyWhenHidden));
        }
    }

    // The game opens a payment window whose page raises alert after alert.
    static QWidget* OpenStormingPopup() {
        browser::WebBrowser* game = Game()->WebBrowser1();
        Evaluate(game, QStringLiteral(R"(const b = document.createElement('button');
b.id = 'storm'; b.textContent = 'pay'; document.body.prepend(b);
b.onclick = () => window.open('/portal/popup-login.html?stay&alerts', 'pay', 'width=400,height=300');
0)"));
        ClickElement(game, QStringLiteral("storm"));
        Waited([] { return !PopupWindows().isEmpty(); });
        return PopupWindows().value(0);
    }
    // Does `action` with the dialog of `window`'s page once one is up.
    void OnDialogOf(QPointer<QWidget> window, std::function<void(QDialog*)> action) {
        OnDialogFound(
            [window]() -> QDialog* {
                if (window)
                    for (auto* d : window->findChildren<QDialog*>(QStringLiteral("PageDialog")))
                        if (d->isVisible())
                            return d;
                return nullptr;
            },
            std::move(action));
    }

    // A payment window's alert loop is drawn over that window, never over the game, with the
    // offer to stop it from the second alert on; stopped, the window's page runs on, and so
    // does the game's.
    void aPopupsStormOfDialogsCanBeStopped() {
        bool overPopup = false, offered = false;
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/demo.html"));
            QPointer<QWidget> popup = OpenStormingPopup();
            QVERIFY(popup);
            OnDialogOf(popup, [&](QDialog* first) {
                overPopup = first->window() == popup && !GameDialog();
                QTest::keyClick(first->focusWidget(), Qt::Key_Return);
                OnDialogOf(popup, [&](QDialog* second) {
                    if (auto* stop = second->findChild<QCheckBox*>(QStringLiteral("StopDialogs"))) {
                        stop->setChecked(true);
                        offered = true;
                    }
                    QTest::keyClick(second->focusWidget(), Qt::Key_Escape);
                });
            });
            auto* page = static_cast<browser::PopupWindow*>(popup.data())->Page();
            QVERIFY(Waited([&] {
                return PageValue(page, QStringLiteral("dialogs > 30"), 500)
                    .value_or(false)
                    .toBool();
            }));
            QVERIFY(popup->findChildren<QDialog*>(QStringLiteral("PageDialog")).isEmpty() ||
                    !popup->findChild<QDialog*>(QStringLiteral("PageDialog"))->isVisible());
            QCOMPARE(Quick(Game()->WebBrowser1(), QStringLiteral("document.readyState")),
                     QStringLiteral("complete"));
            popup->close();
            QVERIFY(popup->isHidden());
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
        QVERIFY(overPopup);
        QVERIFY(offered);
    }

    // While a payment window's alert is up, the game's title bar works: closing the payment
    // window works, and the exit ends the program.
    void aPopupsDialogLeavesTheGameWindowToThePlayer() {
        bool closed = false, exited = false;
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/demo.html"));
            QPointer<QWidget> popup = OpenStormingPopup();
            QVERIFY(popup);
            OnDialogOf(popup, [&](QDialog*) {
                popup->close(); // as the window manager's close does
                closed = true;
            });
            QVERIFY(Waited([&] { return closed && !popup; }));
            popup = OpenStormingPopup();
            QVERIFY(popup);
            OnDialogOf(popup, [&](QDialog*) {
                AnswerNextBox(QMessageBox::Yes);
                ClickTitleBar("GraphicButton1"); // exit
                exited = true;
            });
            QVERIFY(Waited([&] { return exited; }));
        });
        QCOMPARE(status, 0);
        QVERIFY(closed && exited);
    }

    // F5 on a page that asks to stay, the question answered "取消" after 9 s: the page
    // stays as it was and runs on, however long the player took (the engine stands still while
    // the question is up, so that time is not held against the page).
    void aQuestionToStayAnsweredLateIsCarriedOut() {
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/trouble.html?stay"));
            browser::WebBrowser* game = Game()->WebBrowser1();
            ClickElement(game, QStringLiteral("title")); // the engine asks after a click only
            Evaluate(game, QStringLiteral("window.kept = 1; 0"));
            bool answered = false;
            OnDialog([&](QDialog* leave) {
                QTimer::singleShot(9000, leave,
                                   [&answered, leave] { // longer than any wait for an answer
                                       auto* stay = leave->findChildren<QPushButton*>().value(1);
                                       QVERIFY(stay && stay->text() == QStringLiteral("取消"));
                                       QTest::mouseClick(stay, Qt::LeftButton);
                                       answered = true;
                                   });
            });
            Game()->RefreshGame();
            QVERIFY(Waited([&] { return answered; }));
            QVERIFY(Waited([] { return !GameDialog(); }));
            const QString ticks = Quick(game, QStringLiteral("ticks"));
            RunFor(3000);
            QCOMPARE(Quick(game, QStringLiteral("window.kept")), QStringLiteral("1"));
            QVERIFY(Quick(game, QStringLiteral("ticks")).toInt() > ticks.toInt());
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // A page that asks to stay when left: F5 asks over the game; back to the servers never
    // asks, leaves no question over the launcher, and the next game is the new one.
    void leavingAGameThatAsksToStayNeverAsks() {
        const int status = Run([&] {
            StartGame(QStringLiteral("/game/trouble.html?stay"));
            browser::WebBrowser* game = Game()->WebBrowser1();
            ClickElement(game, QStringLiteral("title")); // the engine asks after a click only
            Evaluate(game, QStringLiteral("window.kept = 1; 0"));
            QString question;
            OnDialog([&](QDialog* leave) {
                question = leave->findChild<QLabel*>()->text();
                QTest::keyClick(leave->focusWidget(), Qt::Key_Escape); // stay
            });
            Game()->RefreshGame();
            QVERIFY(Waited([&] { return !question.isEmpty(); }));
            QCOMPARE(question, QStringLiteral("要离开此网站吗？"));
            QVERIFY(Waited([] { return !GameDialog(); }));
            QCOMPARE(Quick(game, QStringLiteral("window.kept")), QStringLiteral("1"));

            ClickTitleBar("GraphicButton6"); // back to the servers
            QVERIFY(StartPageShown());
            QVERIFY(!GameDialog());
            QVERIFY(Launcher()->findChildren<QDialog*>().isEmpty());
            QVERIFY(Game()->isHidden());
            StartGame(QStringLiteral("/game/demo.html"));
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
