#include "AnsiCodePage.h"
#include "ButtonNames.h"
#include "FakeBrowser.h"
#include "LoadingMark.h"
#include "LoopbackClient.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "MicroGameForm.h"
#include "MicroShowCloseTipForm.h"
#include "TGraphicBtn.h"
#include "TestDoubles.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

using bridge::BalloonIcon;
using browser::FakeBrowser;

namespace {

struct Balloon {
    QString title;
    QString text;
    BalloonIcon icon;
};

} // namespace

class GameWindowTest : public QObject {
    Q_OBJECT

    RecordingApplication m_app;
    TForm2* m_form = nullptr;
    FakeBrowser* m_browser = nullptr;
    QList<Balloon> m_balloons;
    // The desktop that the tray icon sees: a tray, an XEmbed one (it reports double clicks),
    // and what reached the desktop's notifications.
    bool m_trayAvailable = true;
    bool m_doubleClicks = true;
    bool m_balloonsAreNotifications = false;
    bool m_notifications = false;
    QList<Balloon> m_notified;
    SeenBox m_lastBox;

    template <typename T> T* Child(const char* name) {
        return m_form->findChild<T*>(QLatin1String(name));
    }
    QWidget* Browser() { return m_browser->Widget(); }
    // The tray icon (made, as a game's start makes it) reports an activation, as the tray host
    // makes it do.
    void ActivateTray(QSystemTrayIcon::ActivationReason reason) {
        m_form->TrayIcon1.Prepare();
        auto* tray = m_form->TrayIcon1.findChild<QSystemTrayIcon*>();
        QVERIFY(tray);
        emit tray->activated(reason);
    }
    QWidget* Panel2() { return Child<QWidget>("Panel2"); }

private slots:
    void init() {
        m_app = RecordingApplication();
        Application = &m_app;
        GameBridgePort = FreePortRun(1);
        GameSettings settings;
        settings.makeBrowser = [this](QWidget* parent) {
            return m_browser = new FakeBrowser(parent);
        };
        settings.workArea = QSize(1920, 1040);
        m_trayAvailable = true;
        m_doubleClicks = true;
        m_balloonsAreNotifications = false;
        m_notifications = false;
        m_notified.clear();
        settings.tray.available = [this] { return m_trayAvailable; };
        settings.tray.reportsDoubleClicks = [this] { return m_doubleClicks; };
        settings.tray.balloonsAreNotifications = [this] { return m_balloonsAreNotifications; };
        settings.tray.notify = [this](const QString& title, const QString& text, BalloonIcon icon) {
            if (m_notifications)
                m_notified.append({title, text, icon});
            return m_notifications;
        };
        m_form = new TForm2(std::move(settings));
        Form2 = m_form;
        m_balloons.clear();
        connect(&m_form->TrayIcon1, &TrayIcon::BalloonShown, this,
                [this](const QString& title, const QString& text, BalloonIcon icon) {
                    m_balloons.append({title, text, icon});
                });
    }
    void cleanup() { delete m_form; }

    void titleBarButtonsAreNamedForAssistiveTechnology() {
        const QMap<QString, QString> names{
            {QStringLiteral("GraphicButton1"), QStringLiteral("退出")},
            {QStringLiteral("GraphicButton2"), QStringLiteral("最大化")},
            {QStringLiteral("GraphicButton3"), QStringLiteral("最小化")},
            {QStringLiteral("GraphicButton4"), QStringLiteral("隐藏")},
            {QStringLiteral("GraphicButton5"), QStringLiteral("刷新")},
            {QStringLiteral("GraphicButton6"), QStringLiteral("换服")},
        };
        QCOMPARE(ButtonNames(m_form), names);
    }

    // Keys only: F6 takes the focus from the page to the title bar's buttons, Tab and Shift+Tab
    // go along them all the way round, Space and Enter press, Esc and F6 go back to the page,
    // which never hears F6. The button with the focus shows its mark.
    void f6WalksTheTitleBarAndBack() {
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
        m_browser->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), m_browser);
        int pageF6 = 0;
        struct Count : QObject {
            int& n;
            explicit Count(int& count) : n(count) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
                    static_cast<QKeyEvent*>(e)->key() == Qt::Key_F6)
                    ++n;
                return false;
            }
        } count(pageF6);
        m_browser->installEventFilter(&count);
        const auto focused = [] { return QApplication::focusWidget()->objectName(); };
        const auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
        };
        auto* exitButton = Child<TGraphicButton>("GraphicButton1");
        const QImage unfocused = exitButton->grab().toImage();

        key(Qt::Key_F6);
        QCOMPARE(focused(), QStringLiteral("GraphicButton6")); // 换服, the leftmost
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("GraphicButton2")); // 最大化
        key(Qt::Key_Space);
        QVERIFY(m_form->MaxMode);
        key(Qt::Key_Return);
        QVERIFY(!m_form->MaxMode);
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("GraphicButton1")); // 退出, the last
        QVERIFY(exitButton->grab().toImage() != unfocused); // its focus mark
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("GraphicButton6")); // round to the first
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), QStringLiteral("GraphicButton1"));
        key(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), m_browser);
        QCOMPARE(exitButton->grab().toImage(), unfocused);
        key(Qt::Key_F6);
        key(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), m_browser);
        // On the page the keys are the page's: Tab, Space and Esc reach it as before.
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_browser);
        QCOMPARE(pageF6, 0);
        QVERIFY(!m_form->MaxMode);
    }

    void constructionSizesFromTheWorkArea() {
        QCOMPARE(m_form->size(), QSize(1727, 935));
        QVERIFY(!m_form->MaxMode);
        QVERIFY(m_form->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Varnel"));
        QVERIFY(!m_form->Timer1.isActive());
        QCOMPARE(m_form->Timer1.interval(), 500);
    }

    void layoutFollowsTheWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        const auto row = [](const char* name, const char* parent, QRect r) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << r;
        };
        // For a 1727 x 935 window: the panels fill all but the 2-pixel frame.
        row("Panel1", "TForm2", {2, 2, 1723, 45});
        row("Panel2", "TForm2", {2, 47, 1723, 886});
        row("Image1", "Panel1", {0, 0, 1301, 45});
        row("Panel3", "Panel1", {1301, 0, 422, 45});
        row("Image2", "Panel3", {0, 0, 422, 45});
        row("Image4", "Panel1", {0, 0, 110, 45});
        row("Image3", "Panel1", {74, 2, 101, 45});
        row("GraphicButton1", "Panel3", {358, 2, 57, 24});
        row("GraphicButton2", "Panel3", {329, 2, 29, 24});
        row("GraphicButton3", "Panel3", {300, 2, 29, 24});
        row("GraphicButton4", "Panel3", {170, 18, 81, 24});
        row("GraphicButton5", "Panel3", {85, 18, 81, 24});
        row("GraphicButton6", "Panel3", {0, 18, 81, 24});
        row("WebBrowser1", "Panel2", {-2, -2, 1729, 892});
    }
    void layoutFollowsTheWindow() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        auto* w = m_form->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(w->geometry(), geometry);
    }

    void titleLabelAndSkins() {
        auto* label = Child<QLabel>("Label1");
        QCOMPARE(label->pos(), QPoint(383, 9));
        QCOMPARE(label->text(), QStringLiteral("       "));
        QCOMPARE(label->font().pixelSize(), 17);
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().family(), QStringLiteral("Microsoft YaHei UI Light"));
        m_form->show(); // the face is looked up, and the label fitted to its text, by now
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->font().bold());
        for (TGraphicButton* b : m_form->findChildren<TGraphicButton*>()) {
            QCOMPARE(b->SkinNormal().size(), b->size());
            QCOMPARE(b->SkinOver().size(), b->size());
            QCOMPARE(b->SkinDown().size(), b->size());
        }
    }

    void browserStaysSixPixelsLargerThanTheContentPanel() {
        m_form->show();
        for (const QSize size : {QSize(1000, 700), QSize(640, 480), QSize(1300, 800)}) {
            m_form->resize(size);
            QCOMPARE(Browser()->pos(), QPoint(-2, -2));
            QCOMPARE(Browser()->size(), Panel2()->size() + QSize(6, 6));
            QCOMPARE(Panel2()->size(), size - QSize(4, 49));
        }
    }

    // A page on its way is covered by the word that it is loading once it takes more than a
    // moment, the whole browser whatever its size, until it draws; one that draws within the
    // moment never shows it.
    void aPageOnItsWaySaysSoUntilItDraws() {
        m_form->show();
        auto* mark = Child<QWidget>("LoadingMark");
        QVERIFY(mark);
        m_browser->DrawPage(false);
        QTest::qWait(LoadingMark::ShowDelayMs / 2);
        m_browser->DrawPage(true);
        QTest::qWait(LoadingMark::ShowDelayMs * 2);
        QVERIFY(mark->isHidden());
        m_browser->DrawPage(false);
        QTRY_VERIFY(mark->isVisible());
        QCOMPARE(mark->geometry(), Browser()->rect());
        m_form->ApplyWindowMode(1);
        QCOMPARE(mark->geometry(), Browser()->rect());
        m_browser->DrawPage(true);
        QVERIFY(mark->isHidden());
    }

    void modesAndToggle() {
        m_form->show();
        m_form->ApplyWindowMode(0);
        QCOMPARE(m_form->geometry(), QRect(96, 52, 1727, 935));
        m_form->ApplyWindowMode(1);
        QCOMPARE(m_form->geometry(), QRect(0, 0, 1920, 1040));
        QVERIFY(m_form->MaxMode);
        QCOMPARE(Browser()->size(), Panel2()->size() + QSize(6, 6));
        m_form->ApplyWindowMode(7); // nothing but the fit
        QCOMPARE(m_form->geometry(), QRect(0, 0, 1920, 1040));
        // Whatever the user did, a toggle back lands on the computed normal geometry.
        m_form->ApplyWindowMode(0);
        m_form->setGeometry(300, 200, 800, 500);
        m_form->GraphicButton2Click();
        QCOMPARE(m_form->geometry(), QRect(0, 0, 1920, 1040));
        m_form->GraphicButton2Click();
        QCOMPARE(m_form->geometry(), QRect(96, 52, 1727, 935));
        QCOMPARE(m_form->windowState() & Qt::WindowMaximized, 0); // the system state untouched
    }

    void doubleClickOnTheTitleBarToggles() {
        m_form->show();
        m_form->ApplyWindowMode(0);
        for (const char* part : {"Image1", "Image2", "Label1"}) {
            const bool before = m_form->MaxMode;
            QTest::mouseDClick(Child<QWidget>(part), Qt::LeftButton, {}, QPoint(3, 3));
            QCOMPARE(m_form->MaxMode, !before);
        }
    }

    void leftPressOnTheTitleBarMovesOnlyInNormalMode() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        m_form->ApplyWindowMode(0);
        auto* title = Child<QWidget>("Image1");
        const QPoint start = m_form->pos();
        QTest::mousePress(title, Qt::RightButton, {}, QPoint(600, 20));
        QTest::mouseMove(m_form, m_form->mapFromGlobal(title->mapToGlobal(QPoint(650, 40))));
        QTest::mouseRelease(title, Qt::RightButton, {}, QPoint(650, 40));
        QCOMPARE(m_form->pos(), start); // the right button starts no move

        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(600, 20));
        QTest::mouseMove(m_form, m_form->mapFromGlobal(title->mapToGlobal(QPoint(650, 40))));
        QTest::mouseRelease(m_form, Qt::LeftButton, {},
                            m_form->mapFromGlobal(title->mapToGlobal(QPoint(650, 40))));
        QCOMPARE(m_form->pos(), start + QPoint(50, 20));

        m_form->ApplyWindowMode(1);
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(600, 20));
        QTest::mouseMove(m_form, m_form->mapFromGlobal(title->mapToGlobal(QPoint(700, 40))));
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(700, 40));
        QCOMPARE(m_form->pos(), QPoint(0, 0));
    }

    // Where the window system cannot move the window, it follows the pointer; a release that
    // the title picture keeps to itself still ends that, so a later press on the logo moves
    // nothing, maximised or not.
    void followingEndsWithAReleaseWhereverItLands() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        m_form->ApplyWindowMode(0);
        auto* title = Child<QWidget>("Image1");
        const QPoint start = m_form->pos();
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(600, 20));
        QTest::mouseMove(m_form, m_form->mapFromGlobal(title->mapToGlobal(QPoint(650, 40))));
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(650, 40));
        QCOMPARE(m_form->pos(), start + QPoint(50, 20));

        m_form->ApplyWindowMode(1);
        auto* logo = Child<QWidget>("Image3");
        QTest::mousePress(logo, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(m_form, m_form->mapFromGlobal(logo->mapToGlobal(QPoint(60, 30))));
        QTest::mouseRelease(logo, Qt::LeftButton, {}, QPoint(60, 30));
        QCOMPARE(m_form->pos(), QPoint(0, 0));
    }

    void logoAndButtonsStartNoDrag() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        const QPoint start = m_form->pos();
        auto* logo = Child<QWidget>("Image3");
        QTest::mousePress(logo, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(m_form, m_form->mapFromGlobal(logo->mapToGlobal(QPoint(60, 30))));
        QTest::mouseRelease(logo, Qt::LeftButton, {}, QPoint(60, 30));
        QCOMPARE(m_form->pos(), start);
    }

    void minimiseButtonMinimises() {
        m_form->show();
        QTest::mouseClick(Child<TGraphicButton>("GraphicButton3"), Qt::LeftButton, {},
                          QPoint(5, 5));
        QVERIFY(m_form->windowState() & Qt::WindowMinimized);
    }

    void startGameChoosesTheModeFromTheUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("query") << "http://g.test/p?windowsize=max" << true;
        QTest::newRow("path") << "http://g.test/windowsize=max/p" << true;
        QTest::newRow("fragment") << "http://g.test/p#windowsize=max" << true;
        QTest::newRow("other case") << "http://g.test/p?WindowSize=Max" << false;
        QTest::newRow("absent") << "http://g.test/p" << false;
    }
    void startGameChoosesTheModeFromTheUrl() {
        QFETCH(QString, url);
        QFETCH(bool, maximised);
        m_form->show();
        m_form->StartGame(1402, url.toStdU16String());
        QCOMPARE(m_form->MaxMode, maximised);
        QCOMPARE(m_form->geometry(),
                 maximised ? QRect(0, 0, 1920, 1040) : QRect(96, 52, 1727, 935));
        QVERIFY(m_form->GameStarted);
        QVERIFY(m_form->TrayIcon1.Visible());
        QVERIFY(m_form->IdTCPServer1().Active());
        QCOMPARE(QString::fromStdU16String(m_browser->calls.at(0)),
                 QStringLiteral("navigate:") + url);
    }

    // The window asks the desktop nothing of its tray while it is built (the launcher's first
    // page would wait for it); the icon, with its tip, comes when asked for.
    void trayIconIsMadeWhenFirstNeeded() {
        int prepared = 0;
        TrayHost host = SystemTrayHost();
        host.prepare = [&] { ++prepared; };
        TrayIcon icon(host);
        icon.SetHint(QStringLiteral("Varnel 游戏"));
        icon.SetVisible(false);
        QCOMPARE(icon.findChild<QSystemTrayIcon*>(), nullptr);
        QVERIFY(!icon.Visible());
        QCOMPARE(prepared, 0);
        icon.Prepare();
        auto* tray = icon.findChild<QSystemTrayIcon*>();
        QVERIFY(tray);
        QCOMPARE(tray->toolTip(), QStringLiteral("Varnel 游戏"));
        QCOMPARE(prepared, 1);
        icon.SetVisible(true);
        QCOMPARE(icon.findChildren<QSystemTrayIcon*>().size(), 1);
        QVERIFY(icon.Visible());
        QCOMPARE(prepared, 2); // asking again costs nothing where it has been asked
    }

    void secondStartKeepsTheBridgeAsItIs() {
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/a");
        const std::uint16_t port = GameBridgePort;
        LoopbackClient page;
        QVERIFY(page.Connect(port));
        QVERIFY(page.Send(Utf16(u"check")));
        QCOMPARE(page.Receive(7), std::string("count:1"));
        m_form->StartGame(1402, u"http://g.test/b?windowsize=max");
        QCOMPARE(GameBridgePort, port);
        QVERIFY(m_form->MaxMode);
        QVERIFY(page.Send(Utf16(u"check"))); // the same connection, still served
        QCOMPARE(page.Receive(7), std::string("count:1"));
    }

    void hideShowsTheBalloonWithoutIconThenWithTheOneShowTipSet() {
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        QTest::mouseClick(Child<TGraphicButton>("GraphicButton4"), Qt::LeftButton, {},
                          QPoint(5, 5));
        QVERIFY(m_form->isHidden());
        QVERIFY(m_form->TrayIcon1.Visible());
        QCOMPARE(m_balloons.size(), 1);
        QCOMPARE(m_balloons[0].title, QStringLiteral("游戏已经最小化"));
        QCOMPARE(m_balloons[0].text, QStringLiteral("恢复请双击右下角游戏图标。"));
        QCOMPARE(m_balloons[0].icon, BalloonIcon::None);

        m_form->HideToTray(); // hidden already: nothing, no balloon
        QCOMPARE(m_balloons.size(), 1);

        // The page sets a warning balloon through the bridge.
        LoopbackClient page;
        QVERIFY(page.Connect(GameBridgePort));
        QVERIFY(page.Send(Utf16(u"showTip#Notice#Saved#2")));
        QTRY_COMPARE(m_balloons.size(), 2);
        QCOMPARE(m_balloons[1].title, QStringLiteral("Notice"));
        QCOMPARE(m_balloons[1].text, QStringLiteral("Saved"));
        QCOMPARE(m_balloons[1].icon, BalloonIcon::Warning);

        m_form->RestoreFromTray();
        QVERIFY(m_form->isVisible());
        m_form->HideToTray();
        QCOMPARE(m_balloons.size(), 3);
        QCOMPARE(m_balloons[2].title, QStringLiteral("游戏已经最小化"));
        QCOMPARE(m_balloons[2].icon, BalloonIcon::Warning);
    }

    void showTipThatFailsKeepsWhatItSet() {
        m_form->StartGame(1402, u"http://g.test/");
        LoopbackClient page;
        QVERIFY(page.Connect(GameBridgePort));
        QVERIFY(page.Send(Utf16(u"showTip#Hello World#Saved#1")));
        QVERIFY(page.WaitClosed());
        QTRY_COMPARE(m_form->TrayIcon1.BalloonHint(), QStringLiteral("World"));
        QCOMPARE(m_form->TrayIcon1.BalloonTitle(), QStringLiteral("Hello"));
        QVERIFY(m_balloons.isEmpty());
    }

    void documentCompleteDoesNothingBeforeTheFirstGame() {
        Browser()->hide();
        m_browser->title = u"Ignored";
        m_browser->CompleteNavigation(u"http://g.test/");
        QVERIFY(Browser()->isHidden());
        QCOMPARE(Child<QLabel>("Label1")->text(), QStringLiteral("       "));
        QVERIFY(m_browser->calls.empty());
    }

    void documentCompleteShowsTheBrowserAndTheTitle_data() {
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("titled") << true << "Varnel 演示服 - 1区"
                                << "Varnel 演示服 - 1区";
        QTest::newRow("empty title") << true << ""
                                     << "";
        QTest::newRow("not HTML") << false << ""
                                  << "kept";
    }
    void documentCompleteShowsTheBrowserAndTheTitle() {
        QFETCH(bool, html);
        QFETCH(QString, title);
        QFETCH(QString, label);
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        Child<QLabel>("Label1")->setText(QStringLiteral("kept"));
        Browser()->hide();
        m_browser->calls.clear();
        m_browser->title = html ? std::optional(title.toStdU16String()) : std::nullopt;
        m_browser->CompleteNavigation(u"http://g.test/frame.html", false); // a frame too
        QVERIFY(Browser()->isVisible());
        QCOMPARE(m_form->focusWidget(), Browser());
        QCOMPARE(QString::fromStdU16String(m_browser->calls.at(0)), QStringLiteral("clear-border"));
        QCOMPARE(Child<QLabel>("Label1")->text(), label);
    }

    void refreshGameSkipsBlankPages_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("game") << "http://g.test/p" << true;
        QTest::newRow("blank") << "about:blank" << false;
        QTest::newRow("blank inside") << "http://g.test/?back=about:blank" << false;
        QTest::newRow("other case") << "About:Blank" << true;
    }
    void refreshGameSkipsBlankPages() {
        QFETCH(QString, location);
        QFETCH(bool, refreshed);
        m_browser->location = location.toStdU16String();
        m_form->RefreshGame();
        QCOMPARE(m_browser->calls.size(), refreshed ? 1u : 0u);
        // The refresh button reloads whatever the browser shows.
        QTest::mouseClick(Child<TGraphicButton>("GraphicButton5"), Qt::LeftButton, {},
                          QPoint(5, 5));
        QCOMPARE(QString::fromStdU16String(m_browser->calls.back()), QStringLiteral("refresh"));
    }

    void backToTheLauncher() {
        RecordingLauncherForm launcher;
        Form1 = &launcher;
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        m_browser->calls.clear();
        QTest::mouseClick(Child<TGraphicButton>("GraphicButton6"), Qt::LeftButton, {},
                          QPoint(5, 5));
        QCOMPARE(QString::fromStdU16String(m_browser->calls.at(0)),
                 QStringLiteral("navigate:about:blank"));
        QVERIFY(m_form->isHidden());
        QVERIFY(!m_form->TrayIcon1.Visible());
        QVERIFY(launcher.isVisible());
        QCOMPARE(launcher.loads, QList<bool>{true});
        // What stays: the game started, the bridge listening.
        QVERIFY(m_form->GameStarted);
        QVERIFY(m_form->IdTCPServer1().Active());
        Form1 = nullptr;
    }

    void exitAnsweredNoChangesNothing() {
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        m_browser->calls.clear();
        AnswerNextBox(QMessageBox::No, &m_lastBox);
        m_form->GraphicButton1Click();
        QVERIFY(m_form->isVisible());
        QVERIFY(m_form->TrayIcon1.Visible());
        QVERIFY(m_form->IdTCPServer1().Active());
        QVERIFY(m_browser->calls.empty());
        QCOMPARE(m_app.endProcessCalls, 0);
        QVERIFY(!m_app.destroying);
    }

    void exitAnsweredYesTearsDownAndEnds() {
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        m_browser->calls.clear();
        ExitTipTicks = 0;
        AnswerNextBox(QMessageBox::Yes, &m_lastBox);
        m_form->GraphicButton1Click();
        QCOMPARE(m_lastBox.text, QStringLiteral("亲，确定要退出游戏吗？"));
        QCOMPARE(m_lastBox.title, QStringLiteral("呜呜呜。。。"));
        QCOMPARE(m_lastBox.icon, QMessageBox::NoIcon);
        QCOMPARE(m_lastBox.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m_browser->calls, (std::vector<std::u16string>{u"stop", u"navigate:about:blank"}));
        QVERIFY(m_form->isHidden());
        QVERIFY(!m_form->TrayIcon1.Visible());
        QVERIFY(!m_form->IdTCPServer1().Active());
        QCOMPARE(ExitTipTicks, 2);
        QVERIFY(m_form->Timer1.isActive());
        QVERIFY(m_app.destroying);
        QCOMPARE(m_app.endProcessCalls, 1);
    }

    void exitRecoversWhenTearingDownFails() {
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        m_browser->calls.clear();
        m_browser->failingNavigations = 1;
        AnswerNextBox(QMessageBox::Yes, &m_lastBox);
        m_form->GraphicButton1Click();
        QCOMPARE(m_browser->calls, (std::vector<std::u16string>{u"stop", u"navigate:about:blank"}));
        QVERIFY(!m_form->Timer1.isActive()); // the failed step never reached the timer
        QVERIFY(!m_form->TrayIcon1.Visible());
        QVERIFY(!m_form->IdTCPServer1().Active());
        QCOMPARE(m_app.endProcessCalls, 1);
    }

    void exitWhoseRecoveryFailsLeavesTheProcessRunning() {
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        m_browser->failingNavigations = 2;
        AnswerNextBox(QMessageBox::Yes, &m_lastBox);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_form->GraphicButton1Click());
        QVERIFY(m_form->isHidden());
        // The failure goes to the application's report; the program is neither marked as
        // ending nor ended, and its loop goes on.
        QCOMPARE(m_app.endProcessCalls, 0);
        QVERIFY(!m_app.destroying);
        bool loopWentOn = false;
        QTimer::singleShot(0, this, [&] { loopWentOn = true; });
        QTRY_VERIFY(loopWentOn);
    }

    void exitTimerShowsTheCountdownWindowOnTheSecondTick() {
        QWidget countdown;
        Form3 = &countdown;
        ExitTipTicks = 2;
        m_form->Timer1.start();
        m_form->Timer1Timer();
        QVERIFY(countdown.isHidden());
        QVERIFY(m_form->Timer1.isActive());
        m_form->Timer1Timer();
        QVERIFY(countdown.isVisible());
        QVERIFY(!m_form->Timer1.isActive());
        Form3 = nullptr;
    }

    void balloonKeepsAtMost63And255Characters() {
        m_form->TrayIcon1.SetBalloonTitle(QString(100, QLatin1Char('t')));
        m_form->TrayIcon1.SetBalloonHint(QString(300, QLatin1Char('x')));
        QCOMPARE(m_form->TrayIcon1.BalloonTitle().size(), 63);
        QCOMPARE(m_form->TrayIcon1.BalloonHint().size(), 255);
    }

    // What the tray reports, through the tray icon's own signal. An XEmbed tray reports double
    // clicks: only one brings the game back. A StatusNotifierItem host reports every click as
    // a single activation: that one does. A right or middle click never does.
    // What the icon's clicks do: a double click restores the game, on a tray that reports
    // single clicks only (StatusNotifierItem) a click does. Two single clicks within the
    // desktop's double-click time are a double click, should the tray miss one.
    void trayActivations_data() {
        QTest::addColumn<bool>("doubleClicks");
        QTest::addColumn<QList<int>>("reasons");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("restores");
        const auto row = [](const char* name, bool doubleClicks,
                            std::initializer_list<QSystemTrayIcon::ActivationReason> reasons,
                            int gapMs, bool restores) {
            QList<int> r;
            for (const auto reason : reasons)
                r.append(int(reason));
            QTest::newRow(name) << doubleClicks << r << gapMs << restores;
        };
        using R = QSystemTrayIcon::ActivationReason;
        row("XEmbed, double click", true, {R::DoubleClick}, 0, true);
        row("XEmbed, click", true, {R::Trigger}, 0, false);
        row("XEmbed, right click", true, {R::Context}, 0, false);
        row("XEmbed, middle click", true, {R::MiddleClick}, 0, false);
        row("XEmbed, click and double click", true, {R::Trigger, R::DoubleClick}, 60, true);
        row("XEmbed, two clicks in the double-click time", true, {R::Trigger, R::Trigger}, 60,
            true);
        row("XEmbed, two clicks further apart", true, {R::Trigger, R::Trigger}, 350, false);
        row("XEmbed, right click and click", true, {R::Context, R::Trigger}, 60, false);
        row("StatusNotifierItem, click", false, {R::Trigger}, 0, true);
        row("StatusNotifierItem, right click", false, {R::Context}, 0, false);
    }
    void trayActivations() {
        QFETCH(bool, doubleClicks);
        QFETCH(QList<int>, reasons);
        QFETCH(int, gapMs);
        QFETCH(bool, restores);
        QStyleHints* hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(250);
        m_doubleClicks = doubleClicks;
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        m_form->HideToTray();
        QVERIFY(m_form->isHidden());
        int restored = 0;
        connect(&m_form->TrayIcon1, &TrayIcon::OnDblClick, this, [&] { ++restored; });
        for (qsizetype i = 0; i < reasons.size(); ++i) {
            if (i > 0)
                QTest::qWait(gapMs);
            ActivateTray(static_cast<QSystemTrayIcon::ActivationReason>(reasons[i]));
        }
        hints->setMouseDoubleClickInterval(interval);
        QCOMPARE(m_form->isVisible(), restores);
        QCOMPARE(restored, restores ? 1 : 0);
        QCOMPARE(m_form->TrayIcon1.Hint(), QStringLiteral("Varnel"));
    }

    // A desktop with no tray: hiding minimises, so the game keeps its taskbar entry, and F9
    // brings it back; balloons go to the desktop's notifications where there are any.
    void withoutATrayHidingMinimises() {
        m_trayAvailable = false;
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        QTest::mouseClick(Child<TGraphicButton>("GraphicButton4"), Qt::LeftButton, {},
                          QPoint(5, 5));
        QVERIFY(m_form->isVisible());
        QVERIFY(m_form->isMinimized());
        QVERIFY(m_balloons.isEmpty()); // no balloon pointing at a tray that is not there
        bool handled = false;
        m_app.onMessage({m_form, msg::WM_KEYDOWN, msg::VK_F9, 0}, handled);
        QVERIFY(handled);
        QVERIFY(!m_form->isMinimized());
        m_app.onMessage({m_form, msg::WM_KEYDOWN, msg::VK_F9, 0}, handled);
        QVERIFY(m_form->isMinimized());
    }
    // Closed by the window manager, the game window hides where the tray can bring it back, and
    // with no tray it is minimised, still in reach; the confirmed exit closes it either way.
    void closedByTheWindowManagerStaysInReach_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("a tray") << true;
        QTest::newRow("no tray") << false;
    }
    void closedByTheWindowManagerStaysInReach() {
        QFETCH(bool, tray);
        m_trayAvailable = tray;
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        m_form->close(); // as a window manager's close arrives
        QCOMPARE(m_form->isVisible(), !tray);
        QCOMPARE(m_form->isMinimized(), !tray);
        m_form->showNormal();
        AnswerNextBox(QMessageBox::Yes);
        m_form->GraphicButton1Click();
        QVERIFY(!m_form->isVisible());
        // Nor does it refuse to close when the program ends.
        m_form->show();
        m_app.Destroying();
        m_form->close();
        QVERIFY(!m_form->isVisible());
    }
    // With no tray, and on a StatusNotifierItem host (whose balloons are the desktop's
    // notifications, where a page's text could be read as markup), balloons go through the
    // program's own notifications, which send them as plain text.
    void balloonsGoToTheNotificationsWhereTheTrayHasNone_data() {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("notifications");
        QTest::newRow("no tray, a notification service") << false << true;
        QTest::newRow("no tray, none") << false << false;
        QTest::newRow("StatusNotifierItem host") << true << true;
    }
    void balloonsGoToTheNotificationsWhereTheTrayHasNone() {
        QFETCH(bool, tray);
        QFETCH(bool, notifications);
        m_trayAvailable = tray;
        m_balloonsAreNotifications = tray;
        m_doubleClicks = !tray;
        m_notifications = notifications;
        m_form->StartGame(1402, u"http://g.test/");
        LoopbackClient page;
        QVERIFY(page.Connect(GameBridgePort));
        QVERIFY(page.Send(Utf16(u"showTip#Notice#<b>Saved</b>#3")));
        const QString text = QStringLiteral("<b>Saved</b>");
        QTRY_COMPARE(m_form->TrayIcon1.BalloonHint(), text);
        QCOMPARE(m_notified.size(), notifications ? 1 : 0);
        QCOMPARE(m_balloons.size(), notifications ? 1 : 0);
        if (notifications) {
            QCOMPARE(m_notified[0].title, QStringLiteral("Notice"));
            QCOMPARE(m_notified[0].text, text);
            QCOMPARE(m_notified[0].icon, BalloonIcon::Error);
        }
    }

    // After a return to the launcher the icon is hidden: a "showTip" then sets the balloon's
    // texts, and nobody sees a balloon.
    void balloonWhileTheIconIsHiddenIsNotShown() {
        RecordingLauncherForm launcher;
        Form1 = &launcher;
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        m_form->GraphicButton6Click();
        QVERIFY(!m_form->TrayIcon1.Visible());
        LoopbackClient page;
        QVERIFY(page.Connect(GameBridgePort));
        QVERIFY(page.Send(Utf16(u"showTip#Notice#Saved#1")));
        QTRY_COMPARE(m_form->TrayIcon1.BalloonTitle(), QStringLiteral("Notice"));
        QCOMPARE(m_form->TrayIcon1.BalloonHint(), QStringLiteral("Saved"));
        QVERIFY(m_balloons.isEmpty());
        Form1 = nullptr;
    }

    // The page's channel and a connection to the game server answer each message with the same
    // bytes; the policy answer closes both.
    void pageChannelAnswersAsAConnectionWould_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("policy request") << QByteArray("<policy-file-request/>\0", 23);
        QTest::newRow("check") << QByteArray::fromStdString(Utf16(u"check"));
        QTest::newRow("echo, Chinese") << QByteArray::fromStdString(Utf16(u"你好 世界#1"));
        QTest::newRow("jumpto, not the game's") << QByteArray::fromStdString(Utf16(u"jumpto#x"));
    }
    void pageChannelAnswersAsAConnectionWould() {
        QFETCH(QByteArray, message);
        m_form->StartGame(1402, u"http://g.test/");
        QVERIFY(m_browser->pageChannel);
        const browser::PageAnswer page = m_browser->pageChannel(message.toStdString());
        LoopbackClient peer;
        QVERIFY(peer.Connect(GameBridgePort));
        QVERIFY(peer.Send(message.toStdString()));
        const std::string reply = peer.Receive(page.reply.size(), 1000);
        QVERIFY(!page.error);
        QVERIFY(!page.reply.empty());
        QCOMPARE(QByteArray::fromStdString(page.reply), QByteArray::fromStdString(reply));
        // Nothing more comes, and the connection closes exactly where the channel says.
        QCOMPARE(peer.Receive(1, 100), std::string());
        QCOMPARE(page.closed, peer.WaitClosed(page.closed ? 3000 : 100));
        QCOMPARE(page.replyText, text::FromAnsi(page.reply));
    }

    // Before the first game the game server is not listening: the page's channel is refused,
    // as a connection would be.
    void pageChannelIsRefusedWhileTheServerIsStopped() {
        QVERIFY(m_browser->pageChannel);
        const browser::PageAnswer page = m_browser->pageChannel(Utf16(u"check"));
        QCOMPARE(page.error, std::optional<std::u16string>(u"Connection refused"));
        QVERIFY(page.reply.empty());
    }

    // The page talks to the client in messages of at most one read of a connection.
    void pageChannelTakesMessagesOfOneRead() {
        QCOMPARE(m_browser->longestMessage, bridge::LongestMessage);
    }

    // Balloons that come faster than the window shows them wait as one: a page that sends
    // thousands while the window's thread is busy gets the last one shown, once.
    void aFloodOfBalloonsShowsTheLastOneOnce() {
        m_form->StartGame(1402, u"http://g.test/");
        for (int i = 0; i < 5000; ++i) {
            const QString message =
                QStringLiteral("showTip#Flood#Tip%1#%2").arg(i).arg(i == 4999 ? 3 : 1);
            QVERIFY(m_browser->pageChannel(Utf16(message.toStdU16String())).reply.empty());
        }
        QTRY_COMPARE(m_balloons.size(), 1);
        QTest::qWait(50); // nothing more is on its way
        QCOMPARE(m_balloons.size(), 1);
        QCOMPARE(m_balloons[0].title, QStringLiteral("Flood"));
        QCOMPARE(m_balloons[0].text, QStringLiteral("Tip4999"));
        QCOMPARE(m_balloons[0].icon, BalloonIcon::Error);
    }

    // Every start puts the game's filter in the application's slot, the second one too.
    // The page fills the screen alone in the window, Esc asks it out, and its leaving brings the
    // title bar, the mode and the place back.
    void fullScreenInAndOut() {
        QVERIFY(m_browser->autoplay); // a game's music needs no click first
        m_form->show();
        m_form->ApplyWindowMode(1);
        m_form->ApplyWindowMode(0);
        const QRect before = m_form->geometry();
        QVERIFY(m_browser->pointerLock); // the game may capture the mouse
        bool handled = false;
        m_form->AEMessage({m_form, msg::WM_KEYDOWN, msg::VK_ESCAPE, 0}, handled);
        QVERIFY(!handled); // outside the full screen Esc belongs to the page

        QVERIFY(m_browser->RequestFullScreen(true));
        QVERIFY(m_form->FullScreen());
        QVERIFY(m_form->windowState() & Qt::WindowFullScreen);
        QVERIFY(Child<QWidget>("Panel1")->isHidden());
        QCOMPARE(Panel2()->geometry(), m_form->rect());
        QCOMPARE(Browser()->geometry(), Panel2()->rect());
        QVERIFY(m_browser->RequestFullScreen(true)); // asked again: nothing changes

        // A dialog of the page (an alert, a confirmation), drawn over the page, takes its own
        // Esc and Enter.
        m_browser->dialogShown = true;
        for (const unsigned key : {msg::VK_ESCAPE, msg::VK_RETURN}) {
            m_form->AEMessage({Browser(), msg::WM_KEYDOWN, key, 0}, handled);
            QVERIFY(!handled);
        }
        m_browser->dialogShown = false;
        QVERIFY(m_browser->calls.empty());

        m_form->AEMessage({m_form, msg::WM_KEYDOWN, msg::VK_ESCAPE, 0}, handled);
        QVERIFY(handled);
        QCOMPARE(m_browser->calls.back(), std::u16string(u"exit-fullscreen"));
        QVERIFY(m_form->FullScreen()); // until the page has left
        m_browser->RequestFullScreen(false);
        QVERIFY(!m_form->FullScreen());
        QCOMPARE(m_form->windowState() & Qt::WindowFullScreen, 0);
        QCOMPARE(m_form->geometry(), before);
        QVERIFY(!m_form->MaxMode);
        QVERIFY(Child<QWidget>("Panel1")->isVisible());
        QCOMPARE(Browser()->pos(), QPoint(-2, -2));
        QCOMPARE(Browser()->size(), Panel2()->size() + QSize(6, 6));
    }

    // A page that leaves the full screen by itself while the game is hidden to the tray leaves
    // it hidden; restored, the window is back in its mode and place.
    void fullScreenLeftWhileHiddenStaysHidden() {
        m_form->show();
        m_form->StartGame(1402, u"http://g.test/");
        const QRect before = m_form->geometry();
        QVERIFY(m_browser->RequestFullScreen(true));
        m_form->HideToTray();
        QVERIFY(m_form->isHidden());
        m_browser->RequestFullScreen(false);
        QVERIFY(m_form->isHidden());
        QVERIFY(!m_form->FullScreen());
        m_form->RestoreFromTray();
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->windowState() & Qt::WindowFullScreen, 0);
        QCOMPARE(m_form->geometry(), before);
        QVERIFY(Child<QWidget>("Panel1")->isVisible());
    }

    void eachStartInstallsTheGameFilter() {
        m_form->show();
        for (int start = 1; start <= 2; ++start) {
            m_app.onMessage = nullptr;
            m_form->StartGame(1402, u"http://g.test/");
            QCOMPARE(m_app.installs, start);
            QVERIFY(m_app.onMessage);
            // The installed filter is the game window's: F9 hides the game.
            bool handled = false;
            m_app.onMessage({m_form, msg::WM_KEYDOWN, msg::VK_F9, 0}, handled);
            QVERIFY(handled);
            QVERIFY(m_form->isHidden());
            m_form->show();
        }
    }

    void restoreFromTray() {
        m_form->show();
        m_form->ApplyWindowMode(0);
        const QRect shown = m_form->geometry();
        // From shown: nothing changes.
        ActivateTray(QSystemTrayIcon::DoubleClick);
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->geometry(), shown);
        QCOMPARE(m_form->windowState(), Qt::WindowNoState);
        // From hidden: back, in the size and mode it had.
        m_form->HideToTray();
        ActivateTray(QSystemTrayIcon::DoubleClick);
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->geometry(), shown);
        // From minimised: the system's maximised state; the window's own mode untouched.
        m_form->showMinimized();
        m_form->RestoreFromTray();
        QVERIFY(m_form->windowState() & Qt::WindowMaximized);
        QVERIFY(!(m_form->windowState() & Qt::WindowMinimized));
        QVERIFY(!m_form->MaxMode);
    }
};

QTEST_MAIN(GameWindowTest)
#include "GameWindowTest.moc"
