/*
 * Drives the launcher's main window with a fake browser, a recording application and a recording
 * game form, so page completions, clicks and bridge messages can be played in a chosen order and
 * their effects read back. Build must come first in a test, because it creates the window and,
 * through a settings hook, the fake browser; tests that need a running launcher then call
 * FormCreate, which requests the first pages and starts the bridge. After that a test feeds in
 * events and compares what the doubles and hooks recorded. The launcher also reads globals such as
 * Form2 and LauncherBridgePort, so init resets these and the recorders before each test and
 * cleanup deletes the windows after it.
 */
#include "AnsiCodePage.h"
#include "ButtonNames.h"
#include "FakeBrowser.h"
#include "LoopbackClient.h"
#include "MessageBoxes.h"
#include "MicroEnterForm.h"
#include "TGraphicBtn.h"
#include "TestDoubles.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

using browser::FakeBrowser;

namespace {

const launcher::Endpoints Hosts{u"http://start.test", u"http://links.test",
                                u"http://play.test/playgame_", u"http://start.test/index"};

// Compared as QString, both values are printed readably when a QCOMPARE fails.
QString Q(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

} // namespace

// Qt Test runs every test function and data row on one instance of this class, so a member keeps
// its value from one test to the next unless init or cleanup resets it.
class LauncherWindowTest : public QObject {
    Q_OBJECT

    RecordingApplication m_app;
    // Made anew by init and deleted by cleanup; Form2 points at the same object, which is how a
    // hand-off reaches it.
    RecordingGameForm* m_game = nullptr;
    // Null until Build runs, then owned by the fixture until cleanup.
    TForm1* m_form = nullptr;
    // Borrowed: the makeBrowser hook stores it while the window is being set up, and the fixture
    // never deletes it.
    FakeBrowser* m_browser = nullptr;
    // Addresses the window asked to have opened outside its own browser, in the order of the
    // requests.
    QList<QString> m_opened;
    int m_purges = 0;
    // Runs inside the purge, after it has been counted, so a test can look at the window while the
    // purge is still going on.
    std::function<void()> m_onPurge;
    // Must be set before Build, which passes it on in the settings; it stays null in tests that do
    // not look at the shortcut.
    std::shared_ptr<desktop::ShortcutShell> m_shortcutShell;

    // Only constructs the window: nothing is shown and FormCreate has not run, so layout tests can
    // stop here. The hooks capture this fixture, which outlives the window because cleanup deletes
    // the window first. Channel 1402 stands for an ordinary launcher, 0 for one with the debug
    // row.
    void Build(std::int32_t channelId) {
        LauncherSettings settings;
        settings.channelId = channelId;
        settings.endpoints = Hosts;
        // The same object goes to the window and into m_browser, so completing a navigation on
        // m_browser reaches the window under test.
        settings.makeBrowser = [this](QWidget* parent) {
            m_browser = new FakeBrowser(parent);
            return m_browser;
        };
        settings.openUrl = [this](const std::u16string& url) { m_opened.append(Q(url)); };
        settings.shortcutShell = m_shortcutShell;
        settings.clearUrlCache = [this] {
            ++m_purges;
            if (m_onPurge)
                m_onPurge();
        };
        // The settings are moved from here, so nothing may be read from them afterwards.
        m_form = new TForm1(std::move(settings));
        Form1 = m_form;
    }
    // The search covers nested children, so GraphicButton5 is found although it sits inside
    // Panel5. The result is null unless one child has both the name and the type.
    template <typename T> T* Child(const char* name) {
        return m_form->findChild<T*>(QLatin1String(name));
    }
    // Each entry is a verb, with its argument after a colon where it has one:
    // "navigate:about:blank", "stop", "release". The list is a copy, so clearing the browser's own
    // record later does not change it.
    QStringList Calls() const {
        QStringList calls;
        for (const std::u16string& c : m_browser->calls)
            calls.append(Q(c));
        return calls;
    }

    // The launcher built, created and shown, past its first blank page, with no call recorded yet.
    void ShowWithItsFirstBlankPage() {
        Build(1402);
        m_form->FormCreate();
        m_form->show();
        // This uses up the one completion that the window treats specially, so the next one is
        // handled as an ordinary page.
        m_browser->CompleteNavigation(u"about:blank");
        // Drops the two navigations FormCreate made, which lets the tests compare the whole call
        // list exactly.
        m_browser->calls.clear();
    }

private slots:
    // Runs before each test function and also before each row of a data-driven one.
    void init() {
        // Two ports in a row, because one test occupies the first and expects the bridge to settle
        // on the next.
        LauncherBridgePort = FreePortRun(2);
        Application = &m_app;
        // Assigning a new value clears flags such as destroying while the address held in
        // Application stays the same.
        m_app = RecordingApplication();
        m_game = new RecordingGameForm;
        Form2 = m_game;
        m_opened.clear();
        m_purges = 0;
        m_onPurge = nullptr;
        m_shortcutShell = nullptr;
    }
    // Qt Test calls this after a failed test too. The launcher goes first, while the game form is
    // still there, and its pointer is cleared so that a test which never calls Build deletes
    // nothing.
    void cleanup() {
        delete m_form;
        delete m_game;
        m_form = nullptr;
    }

    void buttonsAreNamedForAssistiveTechnology() {
        Build(1402);
        const QMap<QString, QString> names{
            {QStringLiteral("GraphicButton0"), QStringLiteral("官方网站")},
            {QStringLiteral("GraphicButton1"), QStringLiteral("最小化")},
            {QStringLiteral("GraphicButton2"), QStringLiteral("游戏论坛")},
            {QStringLiteral("GraphicButton3"), QStringLiteral("充值中心")},
            {QStringLiteral("GraphicButton4"), QStringLiteral("客服中心")},
            {QStringLiteral("GraphicButton5"), QStringLiteral("退出")},
            {QStringLiteral("GraphicButton6"), QStringLiteral("清除缓存")},
        };
        // The whole map is compared, so a button that is missing, added or renamed fails the test
        // just as a wrong text does.
        QCOMPARE(ButtonNames(m_form), names);
    }

    // Each rectangle is x, y, width and height relative to the named parent, not to the window.
    // GraphicButton5 at 0,0 in Panel5 therefore lies at 1064,143 in the window.
    void layoutMatchesTheComponentTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        const auto row = [](const char* name, const char* parent, QRect r) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << r;
        };
        row("Image1", "TForm1", {0, 0, 1127, 621});
        row("Label1", "TForm1", {1014, 602, 66, 13});
        row("Image2", "TForm1", {600, 573, 339, 37});
        row("Edit1", "TForm1", {128, 587, 329, 21});
        row("Button1", "TForm1", {471, 585, 75, 25});
        row("Panel1", "TForm1", {490, 204, 128, 35});
        row("GraphicButton0", "Panel1", {0, 0, 128, 35});
        row("Panel2", "TForm1", {620, 204, 128, 35});
        row("GraphicButton2", "Panel2", {0, 0, 128, 35});
        row("Panel3", "TForm1", {750, 204, 128, 35});
        row("GraphicButton3", "Panel3", {0, 0, 128, 35});
        // This panel is one pixel taller than the 35-pixel button inside it, unlike the panels of
        // the other three link buttons.
        row("Panel4", "TForm1", {880, 204, 128, 36});
        row("GraphicButton4", "Panel4", {0, 0, 128, 35});
        row("Panel5", "TForm1", {1064, 143, 31, 33});
        row("GraphicButton5", "Panel5", {0, 0, 31, 33});
        row("Panel6", "TForm1", {486, 195, 605, 365});
        row("WebBrowser1", "Panel6", {0, 0, 605, 365});
        row("Panel7", "TForm1", {1020, 143, 31, 33});
        row("GraphicButton1", "Panel7", {0, 0, 31, 33});
        row("Panel8", "TForm1", {1002, 570, 88, 21});
        row("GraphicButton6", "Panel8", {0, 0, 88, 21});
    }
    void layoutMatchesTheComponentTable() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        // The window is never shown here, so these are the positions its construction gives.
        Build(1402);
        auto* widget = m_form->findChild<QWidget*>(name);
        // Ends the test on an unknown name, before the pointer is used.
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
    }

    void windowIsFixedFramelessAndStacksInLayoutOrder() {
        Build(1402);
        QCOMPARE(m_form->size(), QSize(1127, 621));
        // With the minimum and the maximum both equal to the size, the window cannot be resized.
        QCOMPARE(m_form->minimumSize(), QSize(1127, 621));
        QCOMPARE(m_form->maximumSize(), QSize(1127, 621));
        QVERIFY(m_form->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Varnel"));
        QCOMPARE(Child<QLabel>("Label1")->text(), QStringLiteral("v17.05.22.01"));
        QCOMPARE(Child<QPushButton>("Button1")->text(), QStringLiteral("GO"));
        QVERIFY(Child<QLineEdit>("Edit1")->text().startsWith(QStringLiteral("client://loadgame|")));
        // The browser's panel lies above the four link buttons and takes the pointer there.
        for (const char* panel : {"Panel1", "Panel2", "Panel3", "Panel4"}) {
            // Panel1 spans x 490 to 617 and y 204 to 238, so its centre is 553,221. Panel6 spans x
            // 486 to 1090 and y 195 to 559 and so covers that point.
            const QPoint centre = Child<QWidget>(panel)->geometry().center();
            QWidget* top = m_form->childAt(centre);
            // The browser fills its panel, so either of the two on top means that the link button
            // below does not get the pointer.
            QVERIFY2(top && (top->objectName() == QLatin1String("WebBrowser1") ||
                             top->objectName() == QLatin1String("Panel6")),
                     panel);
        }
        // The Tab key must not move the focus into the browser.
        QCOMPARE(m_browser->Widget()->focusPolicy() & Qt::TabFocus, 0);
    }

    void skinsHaveTheButtonsSizes() {
        Build(1402);
        for (TGraphicButton* b : m_form->findChildren<TGraphicButton*>()) {
            // A skin of another size than its button would be cropped or leave a gap.
            QCOMPARE(b->SkinNormal().size(), b->size());
            QCOMPARE(b->SkinOver().size(), b->size());
            QCOMPARE(b->SkinDown().size(), b->size());
        }
        // The link buttons change their picture only when pressed: hovering shows the normal one,
        // while the pressed one must differ from it.
        for (const char* link :
             {"GraphicButton0", "GraphicButton2", "GraphicButton3", "GraphicButton4"}) {
            auto* b = Child<TGraphicButton>(link);
            QCOMPARE(b->SkinOver().toImage(), b->SkinNormal().toImage());
            QVERIFY(b->SkinDown().toImage() != b->SkinNormal().toImage());
        }
        // These three use one picture for all states. Its alpha channel lets the window's artwork
        // show through around the symbol.
        for (const char* single : {"GraphicButton1", "GraphicButton5", "GraphicButton6"}) {
            auto* b = Child<TGraphicButton>(single);
            QVERIFY(b->SkinNormal().hasAlphaChannel());
            QCOMPARE(b->SkinOver().toImage(), b->SkinNormal().toImage());
            QCOMPARE(b->SkinDown().toImage(), b->SkinNormal().toImage());
        }
    }

    void colourKeyCutsTheBlackOfTheArtworkOut() {
        Build(1402);
        const QRegion mask = m_form->mask();
        // An empty region from mask() means that no mask is set. Without this check the test of
        // the corner below would pass on a plain rectangular window.
        QVERIFY(!mask.isEmpty());
        QVERIFY(!mask.contains(QPoint(2, 2)));     // black corner: see-through
        QVERIFY(mask.contains(QPoint(300, 400)));  // the artwork's body
        QVERIFY(mask.contains(QPoint(700, 300)));  // behind the browser
        // This is the centre of Panel5: 1064 + 15 and 143 + 16. The mask has to include it, or the
        // close button could be neither seen nor clicked.
        QVERIFY(mask.contains(QPoint(1079, 159))); // under the close button
    }

    void formCreateBlanksHidesTheDebugRowAndLoadsTheStartPage() {
        Build(1402);
        m_form->FormCreate();
        const QStringList calls = Calls();
        // Exactly two requests, in this order: the blank page first, then the start page.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0], QStringLiteral("navigate:about:blank"));
        // The number after ver= varies, so it is matched by shape: a decimal from 0 to 99999
        // without leading zeros. The 1402 in the page's name is the channel, and type=0 marks the
        // start page, where the link buttons use 1 to 4.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^navigate:http://start\\.test/hot_update/url_redirect/"
                                    "jump1402\\.html\\?type=0&ver=(0|[1-9][0-9]{0,4})$"))
                     .match(calls[1])
                     .hasMatch(),
                 qPrintable(calls[1]));
        // isHidden is asked rather than isVisible, because children of a window that was never
        // shown are invisible anyway; only an explicit hide makes this true.
        QVERIFY(Child<QLineEdit>("Edit1")->isHidden());
        QVERIFY(Child<QPushButton>("Button1")->isHidden());
        QCOMPARE(ChannelId, 1402);
        // Still set, because no page has completed yet; requesting the blank page does not clear
        // it.
        QVERIFY(FirstBlankPending);
        QVERIFY(m_form->Timer1.isActive());
        QCOMPARE(m_form->Timer1.interval(), 60000);
        QVERIFY(!m_browser->pointerLock); // the start page never captures the mouse
        QVERIFY(!m_browser->autoplay);
    }

    // The order is checked from inside WriteShortcut: the shell notes how many browser calls it
    // sees and whether the bridge is active at that moment.
    void formCreateInstallsTheShortcutBetweenStartPageAndBridge() {
        struct Shell : desktop::ShortcutShell {
            // Filled in before Build, since WriteShortcut reads the fixture's browser and window
            // through it.
            LauncherWindowTest* test;
            QStringList written;
            std::optional<std::u16string> ProgramPath() override { return u"/opt/varnel/varnel"; }
            char PathSeparator() const override { return '/'; }
            std::string NarrowPath(const std::u16string& p) const override {
                return text::ToUtf8(p);
            }
            std::u16string WidePath(const std::string& p) const override {
                return text::FromUtf8(p);
            }
            std::optional<std::u16string> DesktopDirectory() override { return u"/home/u/Desktop"; }
            std::u16string ShortcutPath(const std::u16string& d, const std::u16string& n) override {
                return d + u"/" + n;
            }
            bool WriteShortcut(const std::u16string& path, const std::u16string& target,
                               const std::u16string& description) override {
                written << QString::fromStdU16String(path) << QString::fromStdU16String(target)
                        << QString::fromStdU16String(description);
                // Called after the start page was requested, before the bridge listens.
                written << QString::number(test->m_browser->calls.size())
                        << QString::number(test->m_form->IdTCPServer0().Active());
                return true;
            }
        };
        auto shell = std::make_shared<Shell>();
        shell->test = this;
        m_shortcutShell = shell;
        Build(1402);
        m_form->FormCreate();
        // Read in order: shortcut path, program, description, browser calls so far, bridge state.
        // The description is the desktop folder; "2" means that both pages had been requested, and
        // "0" that the bridge was not yet active.
        QCOMPARE(shell->written, QStringList({"/home/u/Desktop/Varnel", "/opt/varnel/varnel",
                                              "/home/u/Desktop", "2", "0"}));
        QCOMPARE(m_form->ShortcutName, std::string("Varnel"));
        // Active by the time FormCreate returns, so it started after the shortcut was written.
        QVERIFY(m_form->IdTCPServer0().Active());
    }

    void channelZeroShowsTheDebugRowAndRequestsNothing() {
        Build(0);
        m_form->FormCreate();
        // The second request is still made, but for a blank page instead of a start page.
        QCOMPARE(Calls(), QStringList({QStringLiteral("navigate:about:blank"),
                                       QStringLiteral("navigate:about:blank")}));
        QVERIFY(!Child<QLineEdit>("Edit1")->isHidden());
        QVERIFY(!Child<QPushButton>("Button1")->isHidden());
        // Shown, the box draws characters its own face lacks (the bridge's full-width colon).
        QVERIFY(!(Child<QLineEdit>("Edit1")->font().styleStrategy() & QFont::NoFontMerging));
    }

    void firstBlankPageGetsTheScriptsOnce() {
        Build(1402);
        m_form->FormCreate();
        auto* edit = Child<QLineEdit>("Edit1");
        // A marker text: if it survives the completion, the first blank page did not write its
        // address into the box.
        edit->setText(QStringLiteral("untouched"));
        m_browser->CompleteNavigation(u"about:blank");
        QCOMPARE(m_browser->scripts.size(), std::size_t(3));
        // The order counts as well: script i must be the i-th of the start-up list.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Q(m_browser->scripts[i]), Q(std::u16string(launcher::StartupScripts[i])));
        QVERIFY(!FirstBlankPending);
        QCOMPARE(edit->text(), QStringLiteral("untouched")); // the first blank page ends there
        // A second blank page is an ordinary one: it adds no scripts, and its address appears in
        // the box.
        m_browser->CompleteNavigation(u"about:blank");
        QCOMPARE(m_browser->scripts.size(), std::size_t(3));
        QCOMPARE(edit->text(), QStringLiteral("about:blank"));
    }

    // What start-up leaves for later comes once the launcher has a page beyond its first blank
    // one, whichever of the two the engine completes first.
    void startedOnceWithTheFirstPageBeyondTheBlank_data() {
        QTest::addColumn<bool>("blankFirst");
        QTest::newRow("blank, then the start page") << true;
        QTest::newRow("the start page, then the blank") << false;
    }
    void startedOnceWithTheFirstPageBeyondTheBlank() {
        QFETCH(bool, blankFirst);
        Build(1402);
        m_form->FormCreate();
        // The spy is attached after FormCreate, so only signals caused by the completions below
        // are counted.
        QSignalSpy started(m_form, &TForm1::Started);
        if (blankFirst) {
            // The blank page alone must not raise the signal; the row with the other order skips
            // this step and has its first blank page further down.
            m_browser->CompleteNavigation(u"about:blank");
            QCOMPARE(started.size(), 0);
        }
        m_browser->CompleteNavigation(u"http://start.test/portal/start.html");
        QCOMPARE(started.size(), 1);
        // In one row this is a second blank page, in the other the first. Neither it nor the later
        // page may raise the signal again.
        m_browser->CompleteNavigation(u"about:blank");
        m_browser->CompleteNavigation(u"http://start.test/news.html");
        QCOMPARE(started.size(), 1);
    }

    void scriptsWaitForABlankPageAfterTheStartPage() {
        Build(1402);
        m_form->FormCreate();
        // The start page overtakes the blank one. It gets no scripts, but the pending flag stays
        // set, so the blank page that follows still receives all three.
        m_browser->CompleteNavigation(u"http://start.test/portal/start.html");
        QVERIFY(m_browser->scripts.empty());
        QCOMPARE(Child<QLineEdit>("Edit1")->text(),
                 QStringLiteral("http://start.test/portal/start.html"));
        m_browser->CompleteNavigation(u"about:blank");
        QCOMPARE(m_browser->scripts.size(), std::size_t(3));
    }

    // The game's site gets the page's channel only where the start page's own top-level
    // document raised a load-game address: it vouches for the game.
    void handOff_data() {
        // The voucher column is empty wherever one condition is missing: no requester, a frame
        // instead of the top-level document, or a plain game page instead of a load-game address.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("topLevel");
        QTest::addColumn<QString>("requester");
        QTest::addColumn<QString>("gameUrl");
        QTest::addColumn<QString>("voucher");
        const QString start = QStringLiteral("http://start.test/portal/start.html");
        QTest::newRow("load-game address")
            << "client://loadgame|http://g.test/play?windowsize=max" << true << start
            << "http://g.test/play?windowsize=max" << start;
        QTest::newRow("capital first letter")
            << "Client://loadgame|http://g.test/" << true << start << "http://g.test/" << start;
        QTest::newRow("load-game address asked for by the client")
            << "client://loadgame|http://g.test/" << true << ""
            << "http://g.test/"
            << "";
        // A frame of the start page's own site may choose the game, but it does not count as a
        // voucher.
        QTest::newRow("load-game address in a frame of the start page's site")
            << "client://loadgame|http://g.test/" << false
            << "http://start.test/portal/servers.html"
            << "http://g.test/"
            << "";
        // A game page is its own game address and is handed over whole. It gets no voucher even
        // though the start page asked for it.
        QTest::newRow("game page A") << "http://play.test/playgame_3.html" << true << start
                                     << "http://play.test/playgame_3.html"
                                     << "";
        QTest::newRow("game page B in a frame") << "http://start.test/index.html?s=2" << false << ""
                                                << "http://start.test/index.html?s=2"
                                                << "";
    }
    void handOff() {
        QFETCH(QString, address);
        QFETCH(bool, topLevel);
        QFETCH(QString, requester);
        QFETCH(QString, gameUrl);
        QFETCH(QString, voucher);
        ShowWithItsFirstBlankPage();
        // Makes the fake browser report the start page as its current document when the address
        // completes.
        m_browser->location = u"http://start.test/portal/start.html";
        m_browser->CompleteNavigation(address.toStdU16String(), topLevel,
                                      requester.toStdU16String());
        // Hidden, the launcher's page lets its renderer go.
        QCOMPARE(Calls(), QStringList({QStringLiteral("navigate:about:blank"),
                                       QStringLiteral("stop"), QStringLiteral("release")}));
        QVERIFY(m_form->isHidden());
        // One completion leads to one start, never to a second.
        QCOMPARE(m_game->starts.size(), 1);
        QCOMPARE(m_game->starts[0].channelId, 1402);
        QCOMPARE(m_game->starts[0].url, gameUrl);
        QVERIFY(m_game->starts[0].visibleAtStart); // shown before StartGame runs
        // The browser is told which game address the page's channel belongs to, and it must be the
        // one the game form was started with.
        QCOMPARE(Q(m_browser->channelGameAddress), gameUrl);
        QCOMPARE(Q(m_browser->channelVoucher), voucher);
        // The address box shows what the blanked and stopped browser reports.
        QCOMPARE(Child<QLineEdit>("Edit1")->text(), Q(m_browser->location));
    }

    // A game address that is not a web address (none, a file, the engine's own pages, another
    // program's) is never handed over, whoever asks: the launcher stays, and where its page
    // itself went there, it shows the start page again rather than that empty page.
    void aGameAddressThatIsNotAWebAddressIsRefused_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("topLevel");
        QTest::newRow("none") << "client://loadgame|" << true;
        QTest::newRow("a file") << "client://loadgame|file:///etc/passwd" << true;
        QTest::newRow("a file, from a frame") << "client://loadgame|file:///etc/passwd" << false;
        QTest::newRow("the disk") << "client://loadgame|file:///" << true;
        QTest::newRow("an engine page") << "client://loadgame|chrome://gpu" << true;
        QTest::newRow("a page's source") << "client://loadgame|view-source:http://g.test/" << true;
        QTest::newRow("the program's resources") << "client://loadgame|qrc:/varnel.png" << false;
        QTest::newRow("the developer tools")
            << "client://loadgame|devtools://devtools/bundled/inspector.html" << true;
        QTest::newRow("another program") << "client://loadgame|steam://run/570" << true;
        // The game page's prefix appears here only in the query. The address begins with file:, so
        // a match anywhere but at the start does not count.
        QTest::newRow("a game page's prefix in a file's address")
            << "file:///tmp/x.html?http://play.test/playgame_1" << false;
    }
    void aGameAddressThatIsNotAWebAddressIsRefused() {
        QFETCH(QString, address);
        QFETCH(bool, topLevel);
        ShowWithItsFirstBlankPage();
        m_browser->location = u"http://start.test/portal/start.html";
        // A frame of the start page's own site: refused for its address alone.
        m_browser->CompleteNavigation(address.toStdU16String(), topLevel,
                                      topLevel ? u"" : u"http://start.test/portal/servers.html");
        QVERIFY(m_form->isVisible());
        QVERIFY(m_game->starts.isEmpty());
        const QStringList calls = Calls();
        // A top-level refusal leaves the launcher's own page lost, so exactly one navigation
        // brings the start page back. A refused frame leaves that page intact, so nothing is
        // called.
        if (topLevel) {
            QCOMPARE(calls.size(), 1);
            QVERIFY2(calls[0].startsWith(QStringLiteral("navigate:http://start.test/hot_update/")),
                     qPrintable(calls[0]));
        } else {
            QCOMPARE(calls, QStringList());
        }
        QVERIFY(!m_browser->StartNavigation(address.toStdU16String())); // never taken over
    }

    // A frame's load-game address counts only from a document of the client's own sites: an
    // advertisement's or a counter's frame of another site, or one that nothing names, chooses
    // no game. The launcher stays as it was.
    void aLoadGameFromAFrameOfAnotherSiteIsRefused_data() {
        QTest::addColumn<QString>("requester");
        QTest::newRow("another site") << "http://ads.example/banner.html";
        // The host only begins with "start.test", so comparing sites by a plain text prefix would
        // accept it.
        QTest::newRow("a name that begins like the client's")
            << "http://start.test.ads.example/banner.html";
        // The port is part of the site: the same host on 8080 is a different one.
        QTest::newRow("the client's site on another port") << "http://start.test:8080/x.html";
        QTest::newRow("an empty frame") << "about:blank";
        QTest::newRow("nobody named") << "";
    }
    void aLoadGameFromAFrameOfAnotherSiteIsRefused() {
        QFETCH(QString, requester);
        ShowWithItsFirstBlankPage();
        m_browser->location = u"http://start.test/portal/start.html";
        // The game's address is an ordinary web address that other tests see accepted, so the
        // refusal here comes from the requester alone.
        m_browser->CompleteNavigation(u"client://loadgame|http://g.test/", false,
                                      requester.toStdU16String());
        QVERIFY(m_form->isVisible());
        QVERIFY(m_game->starts.isEmpty());
        QCOMPARE(Calls(), QStringList());
        // The channel must not have been given the refused game's address either.
        QCOMPARE(Q(m_browser->channelGameAddress), QString());
    }

    // While the game runs, the hidden launcher holds neither its decoded background nor, once
    // its browser has let go, a native window; shown again, it draws its picture in its shape
    // and place as before.
    void hiddenLauncherLetsItsPictureGoUntilShownAgain() {
        ShowWithItsFirstBlankPage();
        // Waits until the window is really on the screen, so it has a native window to lose later.
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        auto* picture = Child<QLabel>("Image1");
        // An image of its own, which stays valid after the launcher drops the pixmap.
        const QImage before = picture->pixmap().toImage();
        const QRegion shape = m_form->mask();
        QVERIFY(!before.isNull());
        m_browser->CompleteNavigation(u"client://loadgame|http://g.test/");
        QVERIFY(m_form->isHidden());
        QVERIFY(picture->pixmap().isNull());
        const QRect place = m_form->geometry();
        // The native window goes only after control returns to the event loop, so this polls
        // instead of checking once. The picture above is already gone when the hand-off returns.
        QTRY_VERIFY(!m_form->windowHandle());
        // The shape is kept in the widget while no native window exists; it is needed to shape the
        // next one.
        QCOMPARE(m_form->mask(), shape);
        m_form->show(); // as the game window does when the player goes back
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QCOMPARE(picture->pixmap().toImage(), before);
        QCOMPARE(m_form->mask(), shape);
        QCOMPARE(m_form->geometry(), place);
        // Showing creates a new native window, which has to be given the mask again.
        QCOMPARE(m_form->windowHandle()->mask(), shape);
        const QImage shown = m_form->screen()->grabWindow(m_form->winId()).toImage();
        // These points lie on bare artwork, clear of the child widgets: the browser's panel starts
        // at x 486 and y 195, and the address box at x 128. Image1 sits at 0,0, so window and
        // picture share coordinates.
        for (const QPoint at : {QPoint(300, 400), QPoint(1000, 100), QPoint(100, 580)})
            QCOMPARE(shown.pixel(at), before.pixel(at));
    }

    // A game page is handed on from its address alone, before the launcher fetches anything of
    // it; everything else goes ahead and meets the rules when it completes.
    void gamePagesAreHandedOnBeforeTheyAreFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("gameUrl"); // empty: no hand-off, the navigation goes ahead
        QTest::newRow("game page A") << "http://play.test/playgame_3.html"
                                     << "http://play.test/playgame_3.html";
        QTest::newRow("game page B") << "http://start.test/index?s=2"
                                     << "http://start.test/index?s=2";
        // The game prefix begins with http:, so the https form of the same address does not match.
        QTest::newRow("game page over TLS") << "https://play.test/playgame_3.html"
                                            << "";
        QTest::newRow("start page") << "http://start.test/portal/start.html"
                                    << "";
        QTest::newRow("load-game address") << "client://loadgame|http://g.test/"
                                           << "";
    }
    void gamePagesAreHandedOnBeforeTheyAreFetched() {
        QFETCH(QString, address);
        QFETCH(QString, gameUrl);
        ShowWithItsFirstBlankPage();
        // True means that the window took the navigation over and the engine must not fetch it.
        QCOMPARE(m_browser->StartNavigation(address.toStdU16String()), !gameUrl.isEmpty());
        QCoreApplication::processEvents(); // the hand-off comes once the engine's call returns
        if (gameUrl.isEmpty()) {
            // Checked after events have run, so a hand-off that was merely postponed would show
            // here.
            QVERIFY(Calls().isEmpty());
            QVERIFY(m_game->starts.isEmpty());
            QVERIFY(m_form->isVisible());
            return;
        }
        QCOMPARE(Calls(), QStringList({QStringLiteral("navigate:about:blank"),
                                       QStringLiteral("stop"), QStringLiteral("release")}));
        QVERIFY(m_form->isHidden());
        QCOMPARE(m_game->starts.size(), 1);
        QCOMPARE(m_game->starts[0].url, gameUrl);
        QVERIFY(!m_form->IdTCPServer0().Active());
    }

    // Here the pages complete, where the test above only starts them; the https game page must be
    // left alone at this point too.
    void tlsGamePageAndOrdinaryPagesStay() {
        Build(1402);
        m_form->FormCreate();
        m_form->show();
        m_browser->CompleteNavigation(u"about:blank");
        m_browser->CompleteNavigation(u"https://play.test/playgame_3.html");
        m_browser->CompleteNavigation(u"http://start.test/news.html");
        QVERIFY(m_game->starts.isEmpty());
        QVERIFY(m_form->isVisible());
        QCOMPARE(Child<QLineEdit>("Edit1")->text(), QStringLiteral("http://start.test/news.html"));
    }

    void goNavigatesToTheEditTextUnchanged() {
        // Channel 0 is the case in which the address box and its button are offered to the user.
        Build(0);
        m_form->FormCreate();
        m_browser->calls.clear();
        // The bar, the space and the client: prefix must all arrive unaltered. The button does not
        // take the address apart; that happens when the navigation completes.
        Child<QLineEdit>("Edit1")->setText(QStringLiteral("client://loadgame|http://g.test/ x"));
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(Calls(),
                 QStringList{QStringLiteral("navigate:client://loadgame|http://g.test/ x")});
    }

    // Each link button, clicked as the user clicks it, opens the link of its own type.
    void linkButtonsOpenTheirRedirectUrls_data() {
        // Type and button number agree except for GraphicButton0, which has type 1. GraphicButton1
        // has no row because it minimises the window.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("type");
        QTest::newRow("GraphicButton0") << QStringLiteral("GraphicButton0") << 1;
        QTest::newRow("GraphicButton2") << QStringLiteral("GraphicButton2") << 2;
        QTest::newRow("GraphicButton3") << QStringLiteral("GraphicButton3") << 3;
        QTest::newRow("GraphicButton4") << QStringLiteral("GraphicButton4") << 4;
    }
    void linkButtonsOpenTheirRedirectUrls() {
        QFETCH(QString, button);
        QFETCH(int, type);
        Build(1402);
        m_form->FormCreate();
        m_form->show();
        auto* widget = m_form->findChild<TGraphicButton*>(button);
        QVERIFY(widget);
        // The event is sent straight to the button, so it arrives although the browser's panel
        // lies above it.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_opened.size(), 1);
        // Only the type differs between the rows. These links use their own host and a path
        // starting with /publish, unlike the start page.
        const QRegularExpression shape(
            QStringLiteral("^http://links\\.test/publish/hot_update/url_redirect/jump1402\\."
                           "html\\?type=%1&ver=(0|[1-9][0-9]{0,4})$")
                .arg(type));
        QVERIFY2(shape.match(m_opened[0]).hasMatch(), qPrintable(m_opened[0]));
    }

    void linkCacheBustersComeFromOneSequence() {
        Build(1402);
        m_form->FormCreate();
        // Four clicks on one button, so the addresses can differ only in their last number.
        for (int i = 0; i < 4; ++i)
            m_form->GraphicButton0Click();
        QStringList busters;
        // Takes what follows the last equals sign, which is the value of ver.
        for (const QString& url : m_opened)
            busters.append(url.section(QLatin1Char('='), -1));
        busters.removeDuplicates();
        // A chance repeat is allowed, but four equal numbers would mean that the sequence does not
        // advance between clicks.
        QVERIFY(busters.size() > 1);
    }

    void clearCacheAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("purges");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
        QTest::newRow("no") << int(QMessageBox::No) << 0;
    }
    void clearCacheAsksFirst() {
        QFETCH(int, answer);
        QFETCH(int, purges);
        Build(1402);
        m_form->show();
        SeenBox box;
        // Has to be arranged before the click: the question is modal, so the click handler does
        // not return until something answers it.
        AnswerNextBox(static_cast<QMessageBox::StandardButton>(answer), &box);
        m_form->GraphicButton6Click();
        QVERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("确定要清除浏览器缓存？"));
        QCOMPARE(box.title, QStringLiteral("确认"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        // Yes purges once and No not at all.
        QCOMPARE(m_purges, purges);
        QCOMPARE(m_form->cursor().shape(), Qt::ArrowCursor);
    }

    void purgeRunsUnderTheWaitCursor() {
        Build(1402);
        m_form->show();
        // Starts as the arrow, so the comparison below fails if the hook never runs.
        Qt::CursorShape during = Qt::ArrowCursor;
        m_onPurge = [&] { during = m_form->cursor().shape(); };
        SeenBox box;
        AnswerNextBox(QMessageBox::Yes, &box);
        m_form->GraphicButton6Click();
        QCOMPARE(during, Qt::WaitCursor);
        QCOMPARE(m_form->cursor().shape(), Qt::ArrowCursor); // back to the default cursor
    }

    void closeButtonStopsTheTimerClosesAndMarksDestroying() {
        Build(1402);
        m_form->show();
        // The timer already runs after construction; FormCreate is not needed for it.
        QVERIFY(m_form->Timer1.isActive());
        // The middle of the 31 by 33 button.
        QTest::mouseClick(Child<TGraphicButton>("GraphicButton5"), Qt::LeftButton, {},
                          QPoint(15, 16));
        QVERIFY(!m_form->Timer1.isActive());
        QVERIFY(m_form->isHidden());
        QVERIFY(m_app.destroying);
    }

    void timerFiresOnceAndStopsTheBridge() {
        Build(1402);
        m_form->FormCreate();
        QVERIFY(m_form->Timer1.isActive());
        QVERIFY(m_form->IdTCPServer0().Active());
        // Called directly, because the real interval is a minute.
        m_form->Timer1Timer();
        QVERIFY(!m_form->Timer1.isActive());
        QVERIFY(!m_form->IdTCPServer0().Active());
        LoopbackClient late;
        // A refused connection shows that the port itself is closed, not just that the flag
        // changed.
        QVERIFY(!late.Connect(LauncherBridgePort));
    }

    void formCreateStartsTheBridgeAndSaysSo() {
        // Copied first, because starting the bridge overwrites LauncherBridgePort with the port it
        // finally got.
        const std::uint16_t first = LauncherBridgePort;
        // Occupies the port until the test ends, which forces the bridge to try the next one.
        PortHolder taken(first);
        Build(1402);
        m_form->FormCreate();
        QVERIFY(m_form->IdTCPServer0().Active());
        QCOMPARE(LauncherBridgePort, std::uint16_t(first + 1)); // probed past the taken port
        QCOMPARE(Child<QLineEdit>("Edit1")->text(), QStringLiteral("TCPServer Start："));
        // A second start must not probe again: the running bridge holds this port itself, so a new
        // search would move on to another number.
        m_form->StartBridgeServer(); // again: nothing changes but the text
        QCOMPARE(LauncherBridgePort, std::uint16_t(first + 1));
    }

    void jumptoNavigatesOnTheWindowThread() {
        Build(1402);
        m_form->FormCreate();
        // Removes the start-up navigations, so the jump is the only call left to compare.
        m_browser->calls.clear();
        QThread* navigatedOn = nullptr;
        // Notes the thread from within the navigation itself.
        m_browser->onNavigate = [&] { navigatedOn = QThread::currentThread(); };
        LoopbackClient page;
        QVERIFY(page.Connect(LauncherBridgePort));
        QVERIFY(page.Send(Utf16(u"jumpto#client://loadgame|http://g.test/x")));
        // The message travels over a socket, so the navigation comes some time after Send returns;
        // waiting also keeps the window's event loop running.
        QTRY_COMPARE(Calls(), QStringList{QStringLiteral("navigate:http://g.test/x")});
        QCOMPARE(navigatedOn, m_form->thread());
    }

    // The launcher page's channel: "check" counts the page as one connection besides the live
    // ones, "jumpto" navigates as it does from a connection, and once the server has stopped
    // the channel is refused.
    void pageChannelFollowsTheLaunchersServer() {
        Build(1402);
        m_form->FormCreate();
        QVERIFY(m_browser->pageChannel);
        // No connection exists yet, so the page itself is the one that is counted.
        QCOMPARE(m_browser->pageChannel(Utf16(u"check")).reply, std::string("count:1"));
        LoopbackClient peer;
        QVERIFY(peer.Connect(LauncherBridgePort));
        // A successful Connect does not mean that the server has counted the peer, so wait for
        // that before asking again.
        QTRY_COMPARE(m_form->IdTCPServer0().ConnectionCount(), std::size_t(1));
        // One live connection plus the page makes two.
        QCOMPARE(m_browser->pageChannel(Utf16(u"check")).reply, std::string("count:2"));

        m_browser->calls.clear();
        const browser::PageAnswer jump =
            m_browser->pageChannel(Utf16(u"jumpto#client://loadgame|http://g.test/y"));
        QVERIFY(jump.reply.empty() && !jump.error);
        QVERIFY(Calls().isEmpty()); // handed to the window's thread, not carried out here
        QTRY_COMPARE(Calls(), QStringList{QStringLiteral("navigate:http://g.test/y")});

        // Stops the server the way the elapsed timer would.
        m_form->Timer1Timer();
        const browser::PageAnswer late = m_browser->pageChannel(Utf16(u"check"));
        QCOMPARE(late.error, std::optional<std::u16string>(u"Connection refused"));
    }

    void handOffAndCloseStopTheBridge() {
        Build(1402);
        m_form->FormCreate();
        m_form->show();
        LoopbackClient open;
        // Connected before the hand-off, so the test also covers what happens to a connection that
        // is already open.
        QVERIFY(open.Connect(LauncherBridgePort));
        m_browser->CompleteNavigation(u"about:blank");
        m_browser->CompleteNavigation(u"client://loadgame|http://g.test/");
        QVERIFY(!m_form->IdTCPServer0().Active());
        // Stopping closes existing connections as well as the listening port.
        QVERIFY(open.WaitClosed());
        LoopbackClient late;
        QVERIFY(!late.Connect(LauncherBridgePort));
        m_form->GraphicButton5Click(); // after a hand-off: the stop finds nothing to do
        QVERIFY(m_app.destroying);
    }

    void minimiseButtonMinimises() {
        Build(1402);
        m_form->show();
        QTest::mouseClick(Child<TGraphicButton>("GraphicButton1"), Qt::LeftButton, {},
                          QPoint(15, 16));
        // Tested as a flag, since the window state can combine several of them.
        QVERIFY(m_form->windowState() & Qt::WindowMinimized);
    }

    void pressOnTheSurfaceDragsTheWindow() {
        Build(1402);
        m_form->show();
        // The position is compared below, so the window must have its final place before it is
        // read.
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        const QPoint start = m_form->pos();
        // Bare artwork, left of the browser's panel, which begins at x 486.
        QTest::mousePress(m_form, Qt::LeftButton, {}, QPoint(300, 400));
        QTest::mouseMove(m_form, QPoint(340, 380));
        QTest::mouseRelease(m_form, Qt::LeftButton, {}, QPoint(340, 380));
        // The window follows the pointer by the same distance: from 300,400 to 340,380 is 40 to
        // the right and 20 up.
        QCOMPARE(m_form->pos(), start + QPoint(40, -20));
        QCOMPARE(m_form->size(), QSize(1127, 621));
    }
};

// Supplies main with an application object, which widgets need before they can be created. The moc
// output is included below because the Q_OBJECT class is defined in this source file rather than
// in a header.
QTEST_MAIN(LauncherWindowTest)
#include "LauncherWindowTest.moc"
