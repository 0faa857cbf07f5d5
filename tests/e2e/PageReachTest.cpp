// What a page of another site (an advertisement's frame, a popup) can reach of the player's
// machine through the program, in the real engine against the demo site: the game window shows
// web pages only, whoever asks it for something else.
#include "DocumentScript.h"
#include "GameWindowPage.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The addresses of the player's machine and of the engine's own that pages try.
const char* const Internal[] = {
    "file:///etc/passwd",
    "file:///",
    "chrome://gpu",
    "chrome://process-internals",
    "view-source:http://127.0.0.1/",
    "qrc:/varnel.png",
    "devtools://devtools/bundled/inspector.html",
};

// Takes the addresses that the desktop's opener is given for a scheme.
class Launched : public QObject {
    Q_OBJECT
public:
    QStringList urls;
public slots:
    void Open(const QUrl& url) { urls.append(url.toString()); }
};

} // namespace

class PageReachTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;

    QStringList m_opened; // what the program handed to the desktop's opener

    int Run(const std::function<void()>& script) {
        m_opened.clear();
        return RunProgram(
            DemoSiteOptions(*m_site, [this](const QUrl& url) { m_opened.append(url.toString()); }),
            script);
    }
    // The program's questions over the game's page.
    static QList<QDialog*> Questions() {
        QList<QDialog*> up;
        for (auto* d :
             Game()->WebBrowser1()->Widget()->findChildren<QDialog*>(QStringLiteral("PageDialog")))
            if (d->isVisible())
                up.append(d);
        return up;
    }
    // The demo site under another name: another site.
    QString OtherSite() const {
        QUrl other(m_site->Origin());
        other.setHost(QStringLiteral("localhost"));
        return other.toString();
    }
    // A frame of `address` (an advertisement) at the top of `b`'s page, as `id`, big enough to
    // be clicked; true once its document has been served.
    bool FrameAdded(browser::WebBrowser* b, const QString& id, const QString& address) const {
        Evaluate(b, QStringLiteral("(f => { f.id = %1; f.src = %2; "
                                   "f.style = 'width:300px;height:120px'; "
                                   "document.body.prepend(f); })("
                                   "document.createElement('iframe')); 0")
                        .arg(browser::JsStringLiteral(id), browser::JsStringLiteral(address)));
        const QString target =
            QUrl(address).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
        if (!Waited([&] { return m_site->Targets().contains(target); }))
            return false;
        RunFor(500); // loaded and drawn
        return true;
    }
    // Nothing was handed to the game window, in the time a hand-off takes: the launcher shows
    // its start page still.
    static bool NothingHandedOver() {
        RunFor(2000);
        return Game()->isHidden() && Launcher()->isVisible() && StartPageShown();
    }

private slots:
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY(m_site->Listen());
    }

    // A game that is not a web address is never handed over: not by an advertisement's frame of
    // another site in the start page, which sends itself to a load-game address, nor by the
    // start page itself, nor by "jumpto". The launcher stays with its start page.
    void aGameThatIsNotAWebAddressIsNeverHandedOver_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("game");
        for (const char* address : Internal)
            QTest::newRow(qPrintable(QStringLiteral("foreign frame, %1").arg(address)))
                << QStringLiteral("frame") << QString::fromLatin1(address);
        QTest::newRow("the start page, a file") << QStringLiteral("top") << "file:///etc/passwd";
        QTest::newRow("jumpto, a file") << QStringLiteral("jumpto") << "file:///etc/passwd";
        QTest::newRow("jumpto, an engine page") << QStringLiteral("jumpto") << "chrome://gpu";
    }
    void aGameThatIsNotAWebAddressIsNeverHandedOver() {
        QFETCH(QString, how);
        QFETCH(QString, game);
        const QString loadGame = QStringLiteral("client://loadgame|") + game;
        QCOMPARE(Run([&] {
                     QVERIFY(StartPageShown());
                     browser::WebBrowser* launcher = Launcher()->WebBrowser1();
                     if (how == QStringLiteral("frame")) {
                         QVERIFY(FrameAdded(launcher, QStringLiteral("ad"),
                                            OtherSite() + QStringLiteral("/portal/ad.html?to=") +
                                                QUrl::toPercentEncoding(loadGame)));
                     } else if (how == QStringLiteral("top")) {
                         Evaluate(launcher, QStringLiteral("location.href = %1; 0")
                                                .arg(browser::JsStringLiteral(loadGame)));
                     } else {
                         LoopbackClient bridge;
                         QVERIFY(bridge.Connect(LauncherBridgePort));
                         QVERIFY(bridge.Send(Utf16(u"jumpto#" + loadGame.toStdU16String())));
                     }
                     QVERIFY(NothingHandedOver());
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
    }

    // A frame of the start page chooses the game only where its document is of the client's own
    // sites: a frame of another site (an advertisement) that sends itself to a load-game address
    // of a web game leaves the launcher as it was; one of the start page's site hands it over.
    void aLoadGameFromAFrameCountsOnlyFromTheClientsSites_data() {
        QTest::addColumn<bool>("own");
        QTest::newRow("a frame of another site") << false;
        QTest::newRow("a frame of the start page's site") << true;
    }
    void aLoadGameFromAFrameCountsOnlyFromTheClientsSites() {
        QFETCH(bool, own);
        const QString loadGame = QStringLiteral("client://loadgame|") + m_site->Origin() +
                                 QStringLiteral("/game/demo.html");
        const QString query =
            QStringLiteral("/portal/ad.html?to=") + QUrl::toPercentEncoding(loadGame);
        QCOMPARE(Run([&] {
                     QVERIFY(StartPageShown());
                     QVERIFY(FrameAdded(Launcher()->WebBrowser1(), QStringLiteral("ad"),
                                        (own ? m_site->Origin() : OtherSite()) + query));
                     if (own) {
                         QVERIFY(Waited([] {
                             return Game()->isVisible() &&
                                    Quick(Game()->WebBrowser1(),
                                          QStringLiteral("location.pathname")) ==
                                        QStringLiteral("/game/demo.html");
                         }));
                     } else {
                         QVERIFY(NothingHandedOver());
                     }
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
    }

    // Windows that start downloads and close themselves before the downloads answer, opened by
    // a click on the game page or on a foreign frame of it: the program goes on, and nothing is
    // saved, since nobody the player can answer asked for the files.
    void downloadsOfAWindowThatIsGoneAreNotSaved_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a popup of the game") << QStringLiteral("game popup");
        QTest::newRow("a popup of a foreign frame") << QStringLiteral("frame popup");
        QTest::newRow("an empty window of a foreign frame") << QStringLiteral("frame empty");
    }
    void downloadsOfAWindowThatIsGoneAreNotSaved() {
        QFETCH(QString, how);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        qputenv("XDG_DOWNLOAD_DIR", folder.path().toUtf8());
        // Each row's downloads of their own.
        const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString slow = QStringLiteral("/game/notes.txt?delay=1500&row=") + tag;
        QCOMPARE(
            Run([&] {
                QVERIFY(StartGameAt(QStringLiteral("/game/demo.html")));
                browser::WebBrowser* game = Game()->WebBrowser1();
                if (how == QStringLiteral("game popup")) {
                    Evaluate(game, QStringLiteral(R"((b => {
  b.id = 'gift'; b.textContent = '礼包';
  b.onclick = () => {
    const w = window.open('', 'gift', 'width=400,height=300');
    for (let i = 1; i <= 5; ++i) {
      const a = w.document.createElement('a');
      a.href = %1 + '&n=' + i; a.download = 'gift' + i + '.exe';
      w.document.body.append(a); a.click();
    }
    setTimeout(() => w.close(), 100);
  };
  document.body.prepend(b); })(document.createElement('button')); 0)")
                                       .arg(browser::JsStringLiteral(m_site->Origin() + slow)));
                } else {
                    const QString ad =
                        OtherSite() + QStringLiteral("/portal/ad.html?downloads=") +
                        QUrl::toPercentEncoding(OtherSite() + slow) + // its own site's
                        (how == QStringLiteral("frame popup") ? QStringLiteral("&window=popup")
                                                              : QString());
                    QVERIFY(FrameAdded(game, QStringLiteral("gift"), ad));
                }
                ClickElement(game, QStringLiteral("gift"));
                QVERIFY2(Waited([&] {
                             return m_site->Targets().filter(QStringLiteral("row=") + tag).size() ==
                                    5;
                         }),
                         qPrintable(m_site->Targets().join(QLatin1Char(' '))));
                RunFor(3000); // the files answer 1.5 s after they were asked for
                QVERIFY(PopupWindows().isEmpty());
                QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
                QCOMPARE(Quick(game, QStringLiteral("document.readyState")),
                         QStringLiteral("complete"));
                Launcher()->GraphicButton5Click();
            }),
            0);
        qunsetenv("XDG_DOWNLOAD_DIR");
    }

    // Another program's address (a game's launcher, the mail program) opens only where the
    // player allows it, asked over the page naming the site that asks, after a press of the
    // player's on the page; what is dangerous whatever the site is refused unasked, as is a
    // window opened for another program's address.
    void anotherProgramOpensOnlyAsThePlayerAllows_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("press");
        QTest::addColumn<QString>("asked");  // the question's heading's end; none: not asked
        QTest::addColumn<QString>("answer"); // the button pressed
        QTest::newRow("a foreign frame, unpressed") << "frame"
                                                    << "steam://run/570" << false << ""
                                                    << "";
        QTest::newRow("a foreign frame's click, allowed")
            << "frame"
            << "steam://run/570" << true << " 想打开外部程序 steam:"
            << "允许";
        QTest::newRow("a foreign frame's click, refused")
            << "frame"
            << "mailto:gm@game.example" << true << " 想打开外部程序 mailto:"
            << "禁止";
        QTest::newRow("a foreign frame's click, a shared folder")
            << "frame"
            << "smb://host/share" << true << ""
            << "";
        QTest::newRow("a foreign frame's click, the system's settings")
            << "frame"
            << "ms-settings:privacy" << true << ""
            << "";
        QTest::newRow("the game's click, allowed")
            << "top"
            << "tencent://message/?uin=1" << true << " 想打开外部程序 tencent:"
            << "允许";
        QTest::newRow("the game's window for it") << "window"
                                                  << "steam://run/570" << true << ""
                                                  << "";
    }
    void anotherProgramOpensOnlyAsThePlayerAllows() {
        QFETCH(QString, how);
        QFETCH(QString, address);
        QFETCH(bool, press);
        QFETCH(QString, asked);
        QFETCH(QString, answer);
        // What the engine would start by itself through the desktop's opener.
        Launched launched;
        const QString scheme = QUrl(address).scheme();
        QDesktopServices::setUrlHandler(scheme, &launched, "Open");
        QCOMPARE(Run([&] {
                     QVERIFY(StartGameAt(QStringLiteral("/game/demo.html")));
                     browser::WebBrowser* game = Game()->WebBrowser1();
                     Game()->activateWindow();
                     QVERIFY(QTest::qWaitForWindowActive(Game()));
                     QString site = m_site->Origin();
                     if (how == QStringLiteral("frame")) {
                         site = OtherSite();
                         const QString ad = site +
                                            (press ? QStringLiteral("/portal/ad.html?click=")
                                                   : QStringLiteral("/portal/ad.html?to=")) +
                                            QUrl::toPercentEncoding(address);
                         QVERIFY(FrameAdded(game, QStringLiteral("ad"), ad));
                     } else {
                         Evaluate(game,
                                  QStringLiteral("(b => { b.id = 'ad'; b.textContent = '客服'; "
                                                 "b.onclick = () => %1; "
                                                 "document.body.prepend(b); })("
                                                 "document.createElement('button')); 0")
                                      .arg((how == QStringLiteral("window")
                                                ? QStringLiteral("window.open(%1)")
                                                : QStringLiteral("location.href = %1"))
                                               .arg(browser::JsStringLiteral(address))));
                     }
                     if (press)
                         ClickElement(game, QStringLiteral("ad"));
                     if (asked.isEmpty()) {
                         RunFor(1500);
                         QVERIFY(Questions().isEmpty());
                     } else {
                         QVERIFY(Waited([] { return Questions().size() == 1; }));
                         QDialog* question = Questions().first();
                         QCOMPARE(question->findChildren<QLabel*>().value(0)->text(), site + asked);
                         auto* focus = qobject_cast<QPushButton*>(Game()->focusWidget());
                         QVERIFY2(focus && question->isAncestorOf(focus),
                                  qPrintable(QDebug::toString(Game()->focusWidget())));
                         QCOMPARE(focus->text(), QStringLiteral("禁止"));
                         for (auto* b : question->findChildren<QPushButton*>())
                             if (b->text() == answer)
                                 QTest::mouseClick(b, Qt::LeftButton);
                         QVERIFY(Waited([] { return Questions().isEmpty(); }));
                     }
                     RunFor(300);
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
        QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(launched.urls, QStringList());
        QCOMPARE(m_opened, answer == QStringLiteral("允许") ? QStringList{address} : QStringList());
    }

    // The game window asked for an address of the player's machine or of the engine's own
    // pages shows none of it: its game stays.
    void theGameWindowShowsNoInternalPage_data() {
        QTest::addColumn<QString>("address");
        for (const char* address : Internal)
            QTest::newRow(address) << QString::fromLatin1(address);
    }
    void theGameWindowShowsNoInternalPage() {
        QFETCH(QString, address);
        QCOMPARE(Run([&] {
                     QVERIFY(StartGameAt(QStringLiteral("/game/demo.html")));
                     browser::WebBrowser* game = Game()->WebBrowser1();
                     game->Navigate(address.toStdU16String());
                     RunFor(1500);
                     QCOMPARE(Quick(game, QStringLiteral("location.pathname + ' ' + "
                                                         "document.readyState")),
                              QStringLiteral("/game/demo.html complete"));
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
    }
};

int main(int argc, char** argv) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    PageReachTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PageReachTest.moc"
