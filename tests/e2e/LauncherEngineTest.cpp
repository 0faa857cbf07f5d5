// The launcher over the real browser engine, against the demo site on loopback.
#include "../gui/TestDoubles.h"
#include "DemoServer.h"
#include "MicroEnterForm.h"
#include "PageValue.h"
#include "WebEngineBrowser.h"

#include <QApplication>
#include <QLineEdit>
#include <QQuickWidget>
#include <QSGRendererInterface>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <utility>

namespace {

// When the page gives no value, the marker text comes back instead of an empty value, so a failed
// comparison prints what happened. The cast is unchecked: it holds because Build's factory makes
// nothing but WebEngineBrowser objects.
QVariant Evaluate(browser::WebBrowser* b, const QString& script) {
    return PageValue(static_cast<browser::WebEngineBrowser*>(b)->View()->page(), script)
        .value_or(QStringLiteral("<no answer>"));
}

} // namespace

// Each test gets a new recording game form from init and, through Build, a launcher of its own.
// The launcher runs the real engine, while the game form only records what it is told to start, so
// a test reads the outcome from its list of starts.
class LauncherEngineTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;
    RecordingApplication m_app;
    RecordingGameForm* m_game = nullptr;
    TForm1* m_form = nullptr;

    // Channel 0 leaves the launcher on its first blank page, for tests that navigate by
    // themselves; 1402 leads on to the demo start page. Call it at most once per test, as cleanup
    // deletes only the form that m_form holds last.
    void Build(std::int32_t channelId) {
        const std::u16string origin = m_site->Origin().toStdU16String();
        LauncherSettings settings;
        settings.channelId = channelId;
        // The third entry is a prefix, not a whole address: the demo page /playgame_demo.html on
        // this origin begins with it.
        settings.endpoints = {origin, origin, origin + u"/playgame_", origin + u"/index"};
        settings.makeBrowser = [](QWidget* parent) {
            return new browser::WebEngineBrowser(parent);
        };
        // An address meant for opening outside the launcher goes nowhere, so a test run starts no
        // other program.
        settings.openUrl = [](const std::u16string&) {};
        settings.clearUrlCache = [] {};
        m_form = new TForm1(std::move(settings));
        // The global is set before FormCreate and show, so that code reading Form1 during either
        // finds this form.
        Form1 = m_form;
        m_form->FormCreate();
        m_form->show();
    }
    QString Edit1() const { return m_form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(); }
    // Runs the message loop until the game form has recorded a start, for at most 15 s. It gives
    // the address of the first start only; on a timeout the marker text makes the caller's
    // comparison fail readably.
    QString WaitForStart() {
        if (!RunUntil([&] { return !m_game->starts.isEmpty(); }, 15000))
            return QStringLiteral("<no game start>");
        return m_game->starts.first().url;
    }

private slots:
    // Runs once, before the first test. The site must be listening before Build asks for its
    // origin, and as a child of the test object it serves all the tests.
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY(m_site->Listen());
        Application = &m_app;
    }
    // Runs before each test, so Form2 already points to an empty recorder when Build creates the
    // launcher.
    void init() {
        m_game = new RecordingGameForm;
        Form2 = m_game;
    }
    void cleanup() {
        // The member is null before the destructor runs, and deleting null does nothing. The
        // launcher goes first, while the game form still exists.
        delete std::exchange(m_form, nullptr); // a test may build none
        delete std::exchange(m_game, nullptr);
    }

    void browsersShareOnePersistentProfile() {
        // Declared first, so it is destroyed last and outlives both browsers.
        QWidget host;
        browser::WebEngineBrowser first(&host);
        browser::WebEngineBrowser second(&host);
        QWebEngineProfile* profile = first.View()->page()->profile();
        QCOMPARE(profile, second.View()->page()->profile());
        QCOMPARE(profile, browser::SharedProfile());
        QVERIFY(!profile->isOffTheRecord());
        QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
        QCOMPARE(profile->httpCacheType(), QWebEngineProfile::DiskHttpCache);
        // Kept in the user's own folders, where a restart finds them again.
        QVERIFY(profile->persistentStoragePath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        QVERIFY(profile->cachePath().startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
    }

    void viewsDrawInSoftwareWhenTheEngineRunsWithoutTheGpu() {
        // The flag counts only as a whole word, from either source: extra blanks and tabs around
        // it do no harm, but a longer name, an attached value or a single dash makes it another
        // flag.
        const struct {
            QString flags;
            QStringList arguments;
            bool withoutGpu;
        } cases[] = {
            {QStringLiteral("--disable-gpu"), {}, true},
            {QStringLiteral("  --no-sandbox \t--disable-gpu "), {}, true},
            {QString(), {QStringLiteral("--disable-gpu")}, true},
            {QStringLiteral("--disable-gpu-compositing"), {}, false},
            {QStringLiteral("--disable-gpu=0x"), {QStringLiteral("-disable-gpu")}, false},
            {QString(), {}, false},
        };
        for (const auto& c : cases)
            QVERIFY2(browser::EngineGpuDisabled(c.flags, c.arguments) == c.withoutGpu,
                     qPrintable(c.flags + c.arguments.join(QLatin1Char(' '))));
        // This test runs the engine with --disable-gpu: the page the launcher shows is drawn by
        // Qt Quick's software renderer.
        if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
            qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
            QSKIP("the drawing path was chosen by the environment");
        Build(0);
        QVERIFY(RunUntil([] { return !FirstBlankPending; }, 15000));
        // The web view draws through a Quick widget that it creates inside itself, so the test has
        // to search for it below the browser's widget.
        const auto* view = m_form->WebBrowser1()->Widget()->findChild<QQuickWidget*>();
        QVERIFY(view);
        QCOMPARE(view->quickWindow()->rendererInterface()->graphicsApi(),
                 QSGRendererInterface::Software);
    }

    // WebGL on software OpenGL, where the engine's GPU blocklist would keep it away; nowhere
    // else is the blocklist ignored. The flags of the variable and of the arguments after
    // --webEngineArgs are all kept, a blank inside one quoted.
    void blocklistIgnoredOnSoftwareOpenGlOnly() {
        const QString ignore = QStringLiteral("--ignore-gpu-blocklist");
        const QStringList program{QStringLiteral("varnel"), QStringLiteral("--webEngineArgs"),
                                  QStringLiteral("--host-resolver-rules=MAP a.test 127.0.0.1"),
                                  QStringLiteral("--lang=zh-CN")};
        // Only the argument with blanks inside gets quotes; the one for the language stays as it
        // is.
        const QString fromProgram =
            QStringLiteral("\"--host-resolver-rules=MAP a.test 127.0.0.1\" --lang=zh-CN");
        // The expected order is the variable's flags, the arguments' flags, then the blocklist
        // flag, which is not added twice. Arguments without the marker before them are dropped,
        // and the marker's case does not matter. LLVM in a renderer's name is not enough: a
        // hardware driver may mention it too, and an unknown, empty renderer adds nothing.
        const struct {
            QString flags;
            QStringList arguments;
            QString renderer, expected;
        } cases[] = {
            {QStringLiteral("--enable-logging"), program, QStringLiteral("llvmpipe"),
             QStringLiteral("--enable-logging ") + fromProgram + u' ' + ignore},
            {QString(), program, QStringLiteral("AMD Radeon RX 580"), fromProgram},
            {QStringLiteral("\"--a=b c\""), {QStringLiteral("x"), QStringLiteral("--webengineargs"), ignore},
             QStringLiteral("llvmpipe"), QStringLiteral("\"--a=b c\" ") + ignore},
            {QString(), {QStringLiteral("x"), QStringLiteral("--lang=zh-CN")},
             QStringLiteral("llvmpipe"), ignore},
            {QString(), {}, QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"), ignore},
            {QStringLiteral(" --enable-logging "), {},
             QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"),
             QStringLiteral("--enable-logging ") + ignore},
            {QString(), {}, QStringLiteral("softpipe"), ignore},
            {QString(), {}, QStringLiteral("Software Rasterizer"), ignore},
            {ignore, {}, QStringLiteral("llvmpipe"), ignore},
            {QString(), {}, QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), QString()},
            {QString(), {}, QStringLiteral("AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)"),
             QString()},
            {QStringLiteral("--enable-logging"), {}, QString(), QStringLiteral("--enable-logging")},
        };
        for (const auto& c : cases)
            QCOMPARE(browser::EngineFlagsFor(c.flags, c.arguments, c.renderer), c.expected);
    }

    void firstBlankPageShowsTheLoadingPlaceholder() {
        Build(0); // no start page follows, so the placeholder stays to be looked at
        QVERIFY(RunUntil([] { return !FirstBlankPending; }, 15000));
        browser::WebBrowser* b = m_form->WebBrowser1();
        QTRY_COMPARE_WITH_TIMEOUT(Evaluate(b, QStringLiteral("document.body.innerText")).toString(),
                                  QStringLiteral("loading\u2026\u2026"), 10000);
        // Computed colours come back in rgb() form however the page wrote them, so the comparison
        // does not depend on its notation.
        QCOMPARE(Evaluate(b, QStringLiteral("getComputedStyle(document.body).backgroundColor")),
                 QVariant(QStringLiteral("rgb(14, 9, 5)")));
        QCOMPARE(Evaluate(b, QStringLiteral("getComputedStyle(document.querySelector('font'))"
                                            ".color")),
                 QVariant(QStringLiteral("rgb(204, 204, 204)")));
        QCOMPARE(Evaluate(b, QStringLiteral("document.querySelector('p').align")),
                 QVariant(QStringLiteral("center")));
    }

    void startPageLoadsAfterTheFirstBlankPage() {
        Build(1402);
        QTRY_VERIFY_WITH_TIMEOUT(Edit1().endsWith(QStringLiteral("/portal/start.html")), 15000);
        QVERIFY(!FirstBlankPending); // the blank page completed, with its scripts, before
        // The channel number is part of the requested name: 1402 asks for jump1402.html, which
        // leads to the start page.
        QVERIFY(
            m_site->Requests().contains(QStringLiteral("/hot_update/url_redirect/jump1402.html")));
        // Reaching the start page alone must not start a game.
        QVERIFY(m_game->starts.isEmpty());
    }

    void loadGameLinkReachesTheRulesUnchanged() {
        Build(1402);
        QTRY_VERIFY_WITH_TIMEOUT(Edit1().endsWith(QStringLiteral("/portal/start.html")), 15000);
        // The address box follows the page as it commits; its links are ready once it loaded.
        QTRY_COMPARE_WITH_TIMEOUT(
            Evaluate(m_form->WebBrowser1(), QStringLiteral("document.readyState")).toString(),
            QStringLiteral("complete"), 15000);
        Evaluate(m_form->WebBrowser1(),
                 QStringLiteral("document.getElementById('server2').click()"));
        // The query has to survive the hand-off, as the whole address is compared.
        QCOMPARE(WaitForStart(),
                 m_site->Origin() + QStringLiteral("/game/demo.html?windowsize=max"));
        QCOMPARE(m_game->starts.first().channelId, 1402);
        // This reads the launcher's state now; the next check reads what the game form noted at
        // the moment of its start.
        QVERIFY(m_form->isHidden());
        QVERIFY(m_game->starts.first().visibleAtStart);
    }

    void loadGameAddressTypedIntoTheDebugRowKeepsEveryCharacter() {
        // With channel 0 no start page arrives later to overwrite the address box.
        Build(0);
        QVERIFY(RunUntil([] { return !FirstBlankPending; }, 15000));
        // A second bar, a percent escape, a character outside ASCII and a fragment: splitting at
        // every bar, decoding or encoding again would each change the result.
        const QString game =
            m_site->Origin() + QStringLiteral("/game/demo.html?a=1&b=%20c|d&e=服#frag");
        m_form->findChild<QLineEdit*>(QStringLiteral("Edit1"))
            ->setText(QStringLiteral("client://loadgame|") + game);
        m_form->Button1Click();
        QCOMPARE(WaitForStart(), game);
    }

    void gamePageLoadedInAFrameHandsOff() {
        Build(0);
        QVERIFY(RunUntil([] { return !FirstBlankPending; }, 15000));
        // The outer page's address lacks the game prefix; the address expected below is that of
        // the frame inside it, so the hand-off must come from the frame's own navigation.
        m_form->WebBrowser1()->Navigate(
            (m_site->Origin() + QStringLiteral("/portal/framed.html")).toStdU16String());
        QCOMPARE(WaitForStart(), m_site->Origin() + QStringLiteral("/playgame_demo.html"));
    }
};

int main(int argc, char** argv) {
    // Comes before QApplication, because the engine's flags and the choice of drawing path must be
    // settled before the application starts.
    browser::PrepareEngine(argc, argv);
    QApplication app(argc, argv);
    // Created after the application and so destroyed before it, together with the demo site it
    // owns.
    LauncherEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LauncherEngineTest.moc"
