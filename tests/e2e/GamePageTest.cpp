// What a browser game needs of the program, in the real engine against the demo site: a game page
// handed on before the launcher fetches it, the hidden launcher's renderer let go, the full
// screen, sound without a click, downloads, and permission requests.
#include "DocumentScript.h"
#include "InProcessProgram.h"
#include "PageDialogs.h"
#include "PopupPlace.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

QWebEnginePage* PageOf(browser::WebBrowser* b) {
    return static_cast<browser::WebEngineBrowser*>(b)->View()->page();
}

// The notice of where a download went, once it shows.
QMessageBox* DownloadNotice() {
    QMessageBox* notice = nullptr;
    Waited([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("DownloadNotice") && w->isVisible())
                notice = qobject_cast<QMessageBox*>(w);
        return notice != nullptr;
    });
    return notice;
}

} // namespace

class GamePageTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;
    QString m_downloads;

    QStringList m_opened; // what pages sent to the default browser

    int Run(const std::function<void()>& script) {
        m_opened.clear();
        return RunProgram(
            DemoSiteOptions(*m_site, [this](const QUrl& url) { m_opened.append(url.toString()); }),
            script);
    }
    // Runs `body` on the features game's page, then ends the program; its exit status.
    int RunInFeaturesGame(const std::function<void(browser::WebBrowser* game)>& body) {
        return Run([&] {
            StartFeaturesGame();
            body(Game()->WebBrowser1());
            Launcher()->GraphicButton5Click();
        });
    }
    // The popup windows that the program shows, and the pages it holds for windows that never
    // showed.
    static int HeldPages() {
        return int(Game()->findChildren<QObject*>(QStringLiteral("PopupCatcher")).size());
    }
    int Fetched(const QString& path) const { return int(m_site->Requests().count(path)); }
    // The launcher hands a demo game page to the game window through a load-game address, and
    // the page is there once `ready`, a script, says so.
    void StartDemoGame(const QString& path, const QString& ready) {
        QVERIFY(StartPageShown());
        Evaluate(Launcher()->WebBrowser1(),
                 QStringLiteral("location.href = 'client://loadgame|' + location.origin + '%1'")
                     .arg(path));
        QVERIFY(Waited([&] {
            return Game()->isVisible() && Evaluate(Game()->WebBrowser1(), ready).toBool();
        }));
    }
    void StartFeaturesGame() {
        StartDemoGame(QStringLiteral("/game/features.html"), QStringLiteral("!!window.soundState"));
    }
    void StartWebGlGame() {
        StartDemoGame(QStringLiteral("/game/webgl.html"), QStringLiteral("!!window.game"));
    }

private slots:
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY(m_site->Listen());
        // A download folder of the test's own, named the way the desktop names it.
        m_downloads = QDir::home().filePath(QStringLiteral("下载"));
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(!config.isEmpty() && QDir().mkpath(config) && QDir().mkpath(m_downloads));
        QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n");
        dirs.close();
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), m_downloads);
    }

    // A game page under a recognised prefix goes to the game window before the launcher sends a
    // request for it: the page and its slow picture are fetched once each, by the game window,
    // and the game window shows before the picture has arrived.
    void aGamePageIsFetchedOnceByTheGameWindow() {
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            const int documents = Fetched(QStringLiteral("/playgame_slow.html"));
            const int pictures = Fetched(QStringLiteral("/game/emblem.png"));
            Evaluate(Launcher()->WebBrowser1(),
                     QStringLiteral("location.href = location.origin + '/playgame_slow.html'"));
            QVERIFY(Waited([] { return Game()->isVisible(); }));
            QVERIFY(Launcher()->isHidden());
            // The picture takes four seconds: it has not arrived anywhere yet.
            QVERIFY(!Evaluate(Game()->WebBrowser1(),
                              QStringLiteral("!!document.getElementById('art') && "
                                             "document.getElementById('art').complete"))
                         .toBool());
            QVERIFY(Waited([] {
                return Evaluate(Game()->WebBrowser1(),
                                QStringLiteral("!!document.getElementById('art') && "
                                               "document.getElementById('art').naturalWidth"))
                           .toInt() == 64;
            }));
            QCOMPARE(QString::fromStdU16String(Game()->WebBrowser1()->LocationURL()),
                     m_site->Origin() + QStringLiteral("/playgame_slow.html"));
            QCOMPARE(Fetched(QStringLiteral("/playgame_slow.html")) - documents, 1);
            QCOMPARE(Fetched(QStringLiteral("/game/emblem.png")) - pictures, 1);
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // While the game runs the hidden launcher holds no renderer, no view and no native window;
    // back from the game, in its place and shape, its start page loads again and is drawn.
    void theHiddenLauncherLetsItsRendererGo() {
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            Launcher()->move(Launcher()->pos() + QPoint(40, 30)); // moved by the player
            const QRect place = Launcher()->geometry();
            const QRegion shape = Launcher()->mask();
            QVERIFY(!shape.isEmpty());
            QWebEnginePage* launcher = PageOf(Launcher()->WebBrowser1());
            QVERIFY(launcher->renderProcessPid() > 0);
            StartFeaturesGame();
            QVERIFY(Waited([&] {
                return launcher->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
            }));
            QVERIFY(Waited([&] { return launcher->renderProcessPid() == 0; }));
            QVERIFY(Waited([] { return !Launcher()->windowHandle(); }));
            QVERIFY(!Launcher()->findChild<QWebEngineView*>());
            QVERIFY(PageOf(Game()->WebBrowser1())->renderProcessPid() > 0);

            QTest::keyClick(PageWidget(Game()->WebBrowser1()), Qt::Key_F9); // hidden to the tray
            Game()->GraphicButton6Click();                                  // back to the servers
            QVERIFY(StartPageShown());
            QVERIFY(launcher->renderProcessPid() > 0);
            QCOMPARE(PageOf(Launcher()->WebBrowser1()), launcher);
            QCOMPARE(
                Evaluate(Launcher()->WebBrowser1(), QStringLiteral("document.title")).toString(),
                QStringLiteral("Varnel 服务器列表"));
            QCOMPARE(Launcher()->geometry(), place);
            QCOMPARE(Launcher()->mask(), shape);
            // The page is drawn again: its dark background inside the browser's rectangle.
            QVERIFY(Waited([] {
                const QWidget* view = Launcher()->findChild<QWebEngineView*>();
                const QPoint at = view->mapToGlobal(QPoint(4, 4));
                return QGuiApplication::primaryScreen()
                           ->grabWindow(0, at.x(), at.y(), 1, 1)
                           .toImage()
                           .pixelColor(0, 0) == QColor(0x1d, 0x12, 0x0b);
            }));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // The game page fills the screen on a click and comes back to the window's mode and place
    // with Esc or by its own call; the launcher's page is refused.
    void fullScreenInAndOut() {
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            browser::WebBrowser* start = Launcher()->WebBrowser1();
            Evaluate(start,
                     QStringLiteral(
                         "const b = document.createElement('button'); b.id = 'fs';"
                         "b.textContent = 'fs'; b.style = 'position:fixed;left:0;top:0';"
                         "window.seen = [];"
                         "document.onfullscreenchange = () => seen.push('change');"
                         "document.onfullscreenerror = () => seen.push('error');"
                         "b.onclick = () => { seen.push('clicked');"
                         "  document.documentElement.requestFullscreen()"
                         "    .then(() => seen.push('granted'), () => seen.push('refused')); };"
                         "document.body.appendChild(b);"));
            const QSize launcherSize = Launcher()->size();
            ClickElement(start, QStringLiteral("fs"));
            // Refused: the window stays as it is, and the page ends outside the full screen.
            QVERIFY(Waited([&] {
                return Evaluate(start, QStringLiteral("seen[0]")).toString() ==
                       QStringLiteral("clicked");
            }));
            RunFor(1000);
            QVERIFY(Waited([&] {
                return !Evaluate(start, QStringLiteral("!!document.fullscreenElement")).toBool();
            }));
            QVERIFY(!Launcher()->isFullScreen());
            QCOMPARE(Launcher()->size(), launcherSize);

            StartFeaturesGame();
            TForm2* game = Game();
            const QRect before = game->geometry();
            const QRect screen = game->screen()->geometry();
            QVERIFY(before != screen);
            for (const bool byEscape : {true, false}) {
                ClickElement(game->WebBrowser1(), QStringLiteral("fullscreen"));
                QVERIFY(Waited([&] { return game->FullScreen() && game->geometry() == screen; }));
                QVERIFY(Waited([&] {
                    return Evaluate(game->WebBrowser1(),
                                    QStringLiteral("!!document.fullscreenElement"))
                        .toBool();
                }));
                QCOMPARE(game->WebBrowser1()->Widget()->size(), screen.size());
                if (byEscape)
                    QTest::keyClick(PageWidget(game->WebBrowser1()), Qt::Key_Escape);
                else
                    Evaluate(game->WebBrowser1(), QStringLiteral("document.exitFullscreen()"));
                QVERIFY(Waited([&] { return !game->FullScreen() && game->geometry() == before; }));
                QVERIFY(game->findChild<QWidget*>(QStringLiteral("Panel1"))->isVisible());
            }
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // Music that the page starts by itself plays, and the engine hears it.
    void soundPlaysWithoutAClick() {
        const int status = Run([&] {
            StartFeaturesGame();
            browser::WebBrowser* game = Game()->WebBrowser1();
            QVERIFY(Waited([&] {
                return Evaluate(game, QStringLiteral("window.soundState")).toString() !=
                       QStringLiteral("pending");
            }));
            QCOMPARE(Evaluate(game, QStringLiteral("window.soundState")).toString(),
                     QStringLiteral("playing"));
            QWebEnginePage* page = PageOf(game);
            QVERIFY(!page->isAudioMuted());
            QVERIFY(Waited([&] { return page->recentlyAudible(); }));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // A download lands in the user's download folder beside a file of the same name, which it
    // leaves alone, and the user is told where it went.
    void aDownloadIsKeptAndReported() {
        QFile existing(QDir(m_downloads).filePath(QStringLiteral("notes.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the user's own\n");
        existing.close();
        const int status = Run([&] {
            StartFeaturesGame();
            ClickElement(Game()->WebBrowser1(), QStringLiteral("download"));
            const QString saved = QDir(m_downloads).filePath(QStringLiteral("notes (1).txt"));
            QMessageBox* notice = DownloadNotice();
            QVERIFY(notice);
            QVERIFY(notice->text().contains(saved));
            QFile file(saved);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(file.readAll()),
                     QStringLiteral("演示服的说明。\nNotes of the demo server.\n"));
            QVERIFY(existing.open(QIODevice::ReadOnly));
            QCOMPARE(existing.readAll(), QByteArray("the user's own\n"));
            notice->close();
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // A page may suggest any name: one of 100 Chinese characters (300 bytes, more than a file
    // name may take once the engine's temporary suffix is on it) lands shortened, with its
    // extension, in the folder that XDG_DOWNLOAD_DIR names.
    void aLongNameLandsShortenedWhereTheEnvironmentSays() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        qputenv("XDG_DOWNLOAD_DIR", folder.path().toUtf8());
        const int status = Run([&] {
            StartFeaturesGame();
            Evaluate(Game()->WebBrowser1(),
                     QStringLiteral("const a = document.getElementById('download');"
                                    "a.download = '存'.repeat(100) + '.txt'; 0"));
            ClickElement(Game()->WebBrowser1(), QStringLiteral("download"));
            QMessageBox* notice = DownloadNotice();
            QVERIFY(notice);
            QCOMPARE(notice->windowTitle(), QStringLiteral("下载完成"));
            const QStringList files = QDir(folder.path()).entryList(QDir::Files);
            QCOMPARE(files.size(), 1);
            const QString name = files.first();
            QVERIFY2(name.endsWith(QStringLiteral(".txt")) &&
                         name.startsWith(QString(50, QChar(0x5B58))) &&
                         name.toUtf8().size() <= 255 - 9, // the engine's ".download" on it
                     qPrintable(name));
            QVERIFY(notice->text().contains(name));
            QFile file(QDir(folder.path()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(file.readAll()),
                     QStringLiteral("演示服的说明。\nNotes of the demo server.\n"));
            notice->close();
            Launcher()->GraphicButton5Click();
        });
        qunsetenv("XDG_DOWNLOAD_DIR");
        QCOMPARE(status, 0);
    }

    // Downloads are named in the folder they land in, from the page's own name: the engine's
    // default folder (here the user-dirs one, which holds a "save.dat") numbers nothing in
    // XDG_DOWNLOAD_DIR's. Two downloads of one name at once both land, numbered, each with its
    // own bytes; a name whose temporary form another copy of the program is writing is
    // numbered past it, that file left alone; a name's direction override is dropped.
    void downloadsOfOneNameEachLandWithTheirOwnBytes() {
        QFile inDefault(QDir(m_downloads).filePath(QStringLiteral("save.dat")));
        QVERIFY(inDefault.open(QIODevice::WriteOnly));
        inDefault.close();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        qputenv("XDG_DOWNLOAD_DIR", folder.path().toUtf8());
        const auto bytesOf = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
        };
        const auto files = [&] { return dir.entryList(QDir::Files, QDir::Name); };
        const int status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            // Links of the page's own, each saving under a name the page chose.
            Evaluate(game, QStringLiteral(R"(for (const [id, href, name] of [
  ['slow', '/game/notes.txt?slow=2000', 'save.dat'], ['fast', '/game/emblem.png', 'save.dat'],
  ['other', '/game/tone.wav', 'other.dat'], ['bidi', '/game/emblem.png', 'photo\u202Egnp.exe']]) {
  const a = document.createElement('a');
  a.id = id; a.href = href; a.download = name; a.textContent = id; a.style.display = 'block';
  document.body.prepend(a);
} 0)"));
            // The engine's downloads as they start, after the client has taken them.
            QList<QPointer<QWebEngineDownloadRequest>> downloads;
            const auto seen =
                QObject::connect(browser::SharedProfile(), &QWebEngineProfile::downloadRequested,
                                 [&](QWebEngineDownloadRequest* d) { downloads.append(d); });
            ClickElement(game, QStringLiteral("slow"));
            // It has started; its second half comes later.
            QVERIFY(Waited([&] { return downloads.size() == 1 && downloads[0]; }));
            QObject::disconnect(seen);
            ClickElement(game, QStringLiteral("fast"));
            QVERIFY2(Waited([&] {
                         return files() == QStringList{QStringLiteral("save (1).dat"),
                                                       QStringLiteral("save.dat")};
                     }),
                     qPrintable(files().join(u'|')));
            QCOMPARE(bytesOf(dir.filePath(QStringLiteral("save.dat"))),
                     bytesOf(QStringLiteral(VARNEL_DEMO_DIR "/game/notes.txt")));
            QCOMPARE(bytesOf(dir.filePath(QStringLiteral("save (1).dat"))),
                     bytesOf(QStringLiteral(VARNEL_DEMO_DIR "/game/emblem.png")));

            QFile another(dir.filePath(QStringLiteral("other.dat.download")));
            QVERIFY(another.open(QIODevice::WriteOnly));
            another.write("another copy's download\n");
            another.close();
            ClickElement(game, QStringLiteral("other"));
            QVERIFY2(Waited([&] { return files().contains(QStringLiteral("other (1).dat")); }),
                     qPrintable(files().join(u'|')));
            QCOMPARE(bytesOf(dir.filePath(QStringLiteral("other (1).dat"))),
                     bytesOf(QStringLiteral(VARNEL_DEMO_DIR "/game/tone.wav")));
            QCOMPARE(bytesOf(another.fileName()), QByteArray("another copy's download\n"));
            // A name that would show as another ("photoexe.png") lands without its override.
            ClickElement(game, QStringLiteral("bidi"));
            QVERIFY2(Waited([&] { return files().contains(QStringLiteral("photognp.exe")); }),
                     qPrintable(files().join(u'|')));
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("DownloadNotice"))
                    w->close();
        });
        qunsetenv("XDG_DOWNLOAD_DIR");
        inDefault.remove();
        QCOMPARE(status, 0);
    }

    // A page saves one download for each press of the player's on it, more only as the player
    // allows, asked once until the page is loaded again: five downloads from script alone save
    // nothing and ask once; refused, none is saved. Loaded again, the same five from a click save
    // one and ask for the rest; allowed, all five land, told in one notice.
    void downloadsOneAPressMoreAsThePlayerAllows() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        qputenv("XDG_DOWNLOAD_DIR", folder.path().toUtf8());
        const auto files = [&] { return dir.entryList(QDir::Files, QDir::Name); };
        const int status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            int asked = 0;
            bool allow = false;
            QTimer answer;
            connect(&answer, &QTimer::timeout, [&] {
                for (auto* d : Game()->findChildren<QDialog*>(QStringLiteral("PageDialog")))
                    if (d->isVisible()) {
                        ++asked;
                        allow ? d->accept() : d->reject();
                    }
            });
            answer.start(50);
            const auto addFive = [&] {
                Evaluate(game, QStringLiteral(R"(window.five = () => {
  for (let i = 1; i <= 5; ++i) {
    const a = document.createElement('a');
    a.href = '/game/notes.txt?n=' + i; a.download = 'n' + i + '.txt'; a.click();
  }
};
{ const b = document.createElement('button');
  b.id = 'five'; b.textContent = 'five'; b.onclick = five; document.body.prepend(b); } 0)"));
            };
            addFive();
            Evaluate(game, QStringLiteral("five(); 0"));
            QVERIFY(Waited([&] { return asked == 1; }));
            RunFor(2000); // time for the other four to come and go
            QCOMPARE(asked, 1);
            QCOMPARE(files(), QStringList());

            Game()->RefreshGame();
            QVERIFY(Waited([&] {
                return Evaluate(game, QStringLiteral("!window.five && !!window.soundState"))
                    .toBool();
            }));
            addFive();
            allow = true;
            ClickElement(game, QStringLiteral("five"));
            QVERIFY2(Waited([&] { return files().size() == 5; }), qPrintable(files().join(u'|')));
            QCOMPARE(asked, 2);
            int notices = 0;
            QMessageBox* box = nullptr;
            QVERIFY(Waited([&] {
                notices = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QStringLiteral("DownloadNotice") && w->isVisible()) {
                        ++notices;
                        box = qobject_cast<QMessageBox*>(w);
                    }
                return box && box->text().count(QStringLiteral(".txt")) == 5;
            }));
            QCOMPARE(notices, 1);
            box->close();
        });
        qunsetenv("XDG_DOWNLOAD_DIR");
        QCOMPARE(status, 0);
    }

    // A page that starts a download every half second, the player playing on: its first is
    // asked as one file; 禁止, pressed with the keyboard, gives the page nothing, and neither do
    // the player's ten keys and a click on the page after it, until the page is loaded again.
    // A press on the program's own alert over the page gives it nothing either.
    void refusedDownloadsStayRefusedWhateverThePlayerPresses() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        qputenv("XDG_DOWNLOAD_DIR", folder.path().toUtf8());
        const auto files = [&] { return QDir(folder.path()).entryList(QDir::Files); };
        const int status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            QStringList headings;
            QTimer answer;
            connect(&answer, &QTimer::timeout, [&] {
                for (auto* d : Game()->findChildren<QDialog*>(QStringLiteral("PageDialog")))
                    if (d->isVisible() && d->focusWidget()) {
                        headings << d->findChildren<QLabel*>().value(0)->text();
                        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // 禁止, 确定
                    }
            });
            answer.start(100);
            Evaluate(game, QStringLiteral(R"(window.tries = 0; setInterval(() => {
  const a = document.createElement('a');
  a.href = '/game/notes.txt?try=' + ++tries; a.download = 'try.txt'; a.click();
}, 500); 0)"));
            QVERIFY(Waited([&] { return headings.size() == 1; }));
            QVERIFY2(headings[0].endsWith(QStringLiteral(" 想下载文件")), qPrintable(headings[0]));
            // The page's own alert, answered with the keyboard.
            Evaluate(game, QStringLiteral("setTimeout(() => alert('注意'), 0); 0"));
            QVERIFY(Waited([&] { return headings.size() == 2; }));
            QWidget* page = PageWidget(game);
            for (int key = 0; key < 10; ++key) {
                QTest::keyClick(page, Qt::Key_A);
                RunFor(300);
            }
            QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(20, 20));
            const int triesBefore = Evaluate(game, QStringLiteral("tries")).toInt();
            QVERIFY(Waited([&] {
                return Evaluate(game, QStringLiteral("tries")).toInt() >= triesBefore + 4;
            }));
            QCOMPARE(files(), QStringList());
            QCOMPARE(headings.size(), 2); // asked once
        });
        qunsetenv("XDG_DOWNLOAD_DIR");
        QCOMPARE(status, 0);
    }

    // A click on the program's own question over the page is the player's answer to the
    // program, not a press on the page: the page's download right after it is asked about, not
    // saved as if the player had pressed on the page.
    void aPressOnTheProgramsQuestionGivesThePageNoDownload() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        qputenv("XDG_DOWNLOAD_DIR", folder.path().toUtf8());
        QFile::remove(browser::PermissionsFileOf(browser::SharedProfile()));
        const auto questions = [] {
            QList<QDialog*> up;
            for (auto* d : Game()->findChildren<QDialog*>(QStringLiteral("PageDialog")))
                if (d->isVisible())
                    up.append(d);
            return up;
        };
        const int status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            Evaluate(game, QStringLiteral("navigator.mediaDevices.getUserMedia({audio: true})"
                                          ".catch(() => 0); 0"));
            QVERIFY(Waited([&] { return questions().size() == 1; }));
            for (auto* b : questions().first()->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("禁止"))
                    QTest::mouseClick(b, Qt::LeftButton);
            QVERIFY(Waited([&] { return questions().isEmpty(); }));
            // The downloads question waits in an event loop of its own: answered from a timer.
            QString asked;
            QTimer answer;
            connect(&answer, &QTimer::timeout, [&] {
                for (QDialog* d : questions()) {
                    asked = d->findChildren<QLabel*>().value(0)->text();
                    d->reject();
                }
            });
            answer.start(50);
            Evaluate(game, QStringLiteral("(a => { a.href = '/game/notes.txt?after=question'; "
                                          "a.download = 'after.txt'; a.click(); })("
                                          "document.createElement('a')); 0"));
            QVERIFY(Waited([&] { return !asked.isEmpty(); })); // asked, not saved
            QVERIFY2(asked.endsWith(QStringLiteral(" 想下载文件")), qPrintable(asked));
            RunFor(500);
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        });
        qunsetenv("XDG_DOWNLOAD_DIR");
        QCOMPARE(status, 0);
    }

    // A page opens windows only from a user's gesture, and one a gesture: five window.open
    // calls from script open nothing, a click that makes the same five opens one.
    void windowsOpenFromAGestureOnlyOneAGesture() {
        const int status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            QCOMPARE(Evaluate(game, QStringLiteral("[1, 2, 3, 4, 5].map(i => window.open("
                                                   "'/game/notes.txt?page=' + i)).filter(w => w)"
                                                   ".length")),
                     QVariant(0));
            ClickElement(game, QStringLiteral("burst"));
            QVERIFY(Waited([&] { return m_opened.size() == 1; }));
            RunFor(1000); // time enough for any other to come
            QCOMPARE(m_opened,
                     QStringList{m_site->Origin() + QStringLiteral("/game/notes.txt?page=1")});
            QVERIFY(PopupWindows().isEmpty());
        });
        QCOMPARE(status, 0);
    }

    // A login dialog that the game opens with a size opens in a window of the client's own, on
    // the same profile: it sets its cookie, tells its opener, and closes itself.
    void aSizedPopupOpensInTheClientAndAnswersItsOpener() {
        const int status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            ClickElement(game, QStringLiteral("login"));
            QVERIFY(Waited([] { return PopupWindows().size() == 1; }));
            QCOMPARE(PopupWindows().first()->size(), QSize(420, 360));
            QVERIFY(Waited([&] {
                return Evaluate(game, QStringLiteral("JSON.stringify(popupMessages)")) ==
                       QStringLiteral(R"([{"login":"done","cookie":true}])");
            }));
            QVERIFY(Evaluate(game, QStringLiteral("document.cookie"))
                        .toString()
                        .contains(QStringLiteral("varnel-popup-login=done")));
            QVERIFY(Waited([] { return PopupWindows().isEmpty(); })); // window.close()
            QVERIFY(m_opened.isEmpty());
        });
        QCOMPARE(status, 0);
    }

    // A popup window goes when the game returns to the launcher, and the next one opens a step
    // beside it; opened again by its name, the first comes to the front; a page opened for a
    // window that never goes anywhere is let go within seconds.
    void popupsGoWithTheirGame() {
        const int status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            ClickElement(game, QStringLiteral("empty"));
            QVERIFY(Waited([] { return HeldPages() == 1; }));
            QVERIFY(Waited([] { return HeldPages() == 0; }));
            QVERIFY(m_opened.isEmpty());

            ClickElement(game, QStringLiteral("pay"));
            QVERIFY(Waited([] { return PopupWindows().size() == 1; }));
            // It names its site before its own title, and belongs to the game window, which
            // the window system keeps it above.
            QWidget* pay = PopupWindows().first();
            QVERIFY(Waited([&] {
                return pay->windowTitle() == m_site->Origin() + QStringLiteral(" - Varnel 登录");
            }));
            QCOMPARE(pay->windowType(), Qt::Dialog);
            QCOMPARE(pay->windowHandle()->transientParent(), Game()->windowHandle());
            RunFor(2000); // it stays while its game runs
            QCOMPARE(PopupWindows().size(), 1);
            // A second one, opened by another click, does not cover the first.
            Evaluate(game, QStringLiteral(R"(const b = document.createElement('button');
b.id = 'second'; b.textContent = 'second'; document.body.prepend(b);
b.onclick = () => window.open('/game/notes.txt', 'second', 'width=400,height=300');
0)"));
            ClickElement(game, QStringLiteral("second"));
            QVERIFY(Waited([] { return PopupWindows().size() == 2; }));
            QWidget* second = PopupWindows().at(PopupWindows().indexOf(pay) == 0 ? 1 : 0);
            QVERIFY(Waited([&] { return second->size() == pay->size(); }));
            QCOMPARE(second->pos() - pay->pos(),
                     QPoint(browser::PopupPlace::Step, browser::PopupPlace::Step));
            // Where the two overlap the later one shows (a white text page), until the game
            // opens the first again by its name: it comes to the front, with its dark page.
            const QPoint overlap = second->geometry().topLeft() + QPoint(60, 60);
            const auto shownThere = [&] {
                return QGuiApplication::primaryScreen()
                    ->grabWindow(0, overlap.x(), overlap.y(), 1, 1)
                    .toImage()
                    .pixelColor(0, 0);
            };
            QVERIFY(Waited([&] { return shownThere() == QColor(Qt::white); }));
            ClickElement(game, QStringLiteral("pay"));
            QVERIFY(Waited([&] { return shownThere() == QColor(0x1d, 0x12, 0x0b); }));
            QCOMPARE(QApplication::activeWindow(), pay);
            QCOMPARE(PopupWindows().size(), 2);
            Game()->GraphicButton6Click(); // back to the servers
            QVERIFY(Waited([] { return PopupWindows().isEmpty(); }));
        });
        QCOMPARE(status, 0);
    }

    // A game drawn with WebGL, on the drawing path the tests share with the program's own
    // commands (a virtual display's software OpenGL): WebGL 1 and 2 in the game window, what
    // they draw reads back, and the game's own frames go on.
    void webGlDrawsInTheGameWindow() {
        const int status = Run([&] {
            StartWebGlGame();
            browser::WebBrowser* game = Game()->WebBrowser1();
            QCOMPARE(Evaluate(game, QStringLiteral("game.api")),
                     QVariant(QStringLiteral("WebGL 2")));
            QCOMPARE(Evaluate(game, QStringLiteral(R"((() => {
  const drawn = kind => {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 4;
    const gl = canvas.getContext(kind);
    if (!gl) return kind + ' none';
    gl.clearColor(1, 0.6, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    const pixel = new Uint8Array(4);
    gl.readPixels(2, 2, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return kind + ' ' + pixel.join(',');
  };
  return drawn('webgl') + '; ' + drawn('webgl2');
})())")),
                     QVariant(QStringLiteral("webgl 255,153,0,255; webgl2 255,153,0,255")));
            const int frames = Evaluate(game, QStringLiteral("game.frames")).toInt();
            QVERIFY(Waited([&] {
                return Evaluate(game, QStringLiteral("game.frames")).toInt() > frames + 10;
            }));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // An aiming game locks the mouse on a click; Esc gives it back, as in a browser, in full
    // screen too.
    void pointerLockOnAClickEscGivesItBack() {
        const int status = Run([&] {
            StartWebGlGame();
            browser::WebBrowser* game = Game()->WebBrowser1();
            // The engine locks the mouse only for a page that has the focus.
            Game()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Game()));
            const auto locked = [&] {
                return Evaluate(game, QStringLiteral("game.locked")).toBool();
            };
            ClickElement(game, QStringLiteral("stage"));
            QVERIFY(Waited(locked));
            QTest::keyClick(PageWidget(game), Qt::Key_Escape);
            QVERIFY(Waited([&] { return !locked(); }));
            // In full screen, one Esc gives the mouse back and leaves the full screen. (A page
            // that the user took the mouse back from may lock it again after a second or so.)
            RunFor(1500);
            QTest::keyClick(PageWidget(game), Qt::Key_F);
            QVERIFY(Waited([] { return Game()->FullScreen(); }));
            ClickElement(game, QStringLiteral("stage"));
            QVERIFY(Waited(locked));
            QTest::keyClick(PageWidget(game), Qt::Key_Escape);
            QVERIFY(Waited([&] { return !locked() && !Game()->FullScreen(); }));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // A popup of the game shows another site (a payment or a sign-in site), which the player
    // allows to notify: its notification's balloon names that site, so that it cannot pass for
    // the game's own.
    void anotherSitesNotificationNamesItsSite() {
        QFile::remove(browser::PermissionsFileOf(browser::SharedProfile()));
        QUrl foreign(m_site->Origin() + QStringLiteral("/game/features.html"));
        foreign.setHost(QStringLiteral("localhost"));
        const int status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            Evaluate(game, QStringLiteral("(b => { b.id = 'pay'; b.textContent = '充值'; "
                                          "b.onclick = () => window.open(%1, 'pay', "
                                          "'width=400,height=300'); document.body.prepend(b); })("
                                          "document.createElement('button')); 0")
                               .arg(browser::JsStringLiteral(foreign.toString())));
            ClickElement(game, QStringLiteral("pay"));
            QVERIFY(Waited([] { return PopupWindows().size() == 1; }));
            QWidget* window = PopupWindows().first();
            QWebEnginePage* popup = window->findChild<QWebEngineView*>()->page();
            const auto value = [popup](const QString& script) {
                return PageValue(popup, script).value_or(QVariant()).toString();
            };
            QVERIFY(Waited([&] {
                return value(QStringLiteral("document.readyState + !!window.soundState")) ==
                       QStringLiteral("completetrue");
            }));
            value(QStringLiteral("window.notify = 'waiting';"
                                 "Notification.requestPermission().then(p => notify = p); 0"));
            QDialog* question = nullptr;
            QVERIFY(Waited([&] {
                for (auto* d : window->findChildren<QDialog*>(QStringLiteral("PageDialog")))
                    if (d->isVisible())
                        question = d;
                return question != nullptr;
            }));
            for (auto* b : question->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("允许"))
                    QTest::mouseClick(b, Qt::LeftButton);
            QVERIFY(Waited([&] { return value(QStringLiteral("notify")) == "granted"; }));
            QStringList balloons;
            connect(&Game()->TrayIcon1, &TrayIcon::BalloonShown, this,
                    [&](const QString& title, const QString& text) {
                        balloons << title + QLatin1Char('|') + text;
                    });
            value(QStringLiteral("new Notification('账号异常', {body: '请点击重新登录'}); 0"));
            QVERIFY(Waited([&] { return !balloons.isEmpty(); }));
            QCOMPARE(balloons, QStringList(QStringLiteral("http://localhost:%1 的通知：账号异常|"
                                                          "请点击重新登录")
                                               .arg(foreign.port())));
            window->close();
        });
        QCOMPARE(status, 0);
    }

    // What the game's own site asks for (the microphone for voice chat, notifications) is the
    // player's to grant, in a question over the page that names the site; the answers chosen
    // are kept for the site, so the next start asks nothing. A foreign site in the same window
    // is refused at once, unasked.
    void permissionsAreThePlayersToGrantToTheGamesSite() {
        const QString file = browser::PermissionsFileOf(browser::SharedProfile());
        QFile::remove(file);
        const auto questions = [] {
            QList<QDialog*> up;
            for (auto* d : Game()->findChildren<QDialog*>(QStringLiteral("PageDialog")))
                if (d->isVisible())
                    up.append(d);
            return up;
        };
        const auto press = [](QDialog* question, const QString& button) {
            for (auto* b : question->findChildren<QPushButton*>())
                if (b->text() == button) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return true;
                }
            return false;
        };
        const QString askForVoice = QStringLiteral(
            "window.voice = 'waiting';"
            "navigator.mediaDevices.getUserMedia({audio: true}).then("
            "  s => voice = s.getAudioTracks()[0].readyState, e => voice = e.name); 0");
        const QString askToNotify =
            QStringLiteral("window.notify = 'waiting';"
                           "Notification.requestPermission().then(p => notify = p); 0");
        const QString askWhere =
            QStringLiteral("window.where = 'waiting';"
                           "navigator.geolocation.getCurrentPosition("
                           "  () => where = 'granted', e => where = String(e.code)); 0");
        const auto value = [](browser::WebBrowser* b, const char* name) {
            return Evaluate(b, QLatin1String(name)).toString();
        };

        int status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            const QString site = QUrl(m_site->Origin()).host() + QLatin1Char(':') +
                                 QString::number(QUrl(m_site->Origin()).port());
            Evaluate(game, askForVoice);
            QVERIFY(Waited([&] { return questions().size() == 1; }));
            QDialog* question = questions().first();
            QVERIFY2(question->findChildren<QLabel*>().first()->text().contains(
                         QStringLiteral("想使用你的麦克风")),
                     qPrintable(question->findChildren<QLabel*>().first()->text()));
            QVERIFY(question->findChildren<QLabel*>().first()->text().contains(site));
            QCOMPARE(value(game, "voice"), QStringLiteral("waiting")); // the page goes on
            QVERIFY(press(question, QStringLiteral("允许")));
            QVERIFY(Waited([&] { return value(game, "voice") != QStringLiteral("waiting"); }));
            QCOMPARE(value(game, "voice"), QStringLiteral("live"));

            // Allowed to notify, the page's notification is a balloon at the tray icon.
            Evaluate(game, askToNotify);
            QVERIFY(Waited([&] { return questions().size() == 1; }));
            QVERIFY(questions().first()->findChildren<QLabel*>().first()->text().contains(
                QStringLiteral("想向你发送通知")));
            QVERIFY(press(questions().first(), QStringLiteral("允许")));
            QVERIFY(Waited([&] { return value(game, "notify") == QStringLiteral("granted"); }));
            QStringList balloons;
            connect(&Game()->TrayIcon1, &TrayIcon::BalloonShown, this,
                    [&](const QString& title, const QString& text) {
                        balloons << title + QLatin1Char('|') + text;
                    });
            Evaluate(game, QStringLiteral("new Notification('公会战', {body: '八点开始'}); 0"));
            QVERIFY(Waited([&] { return !balloons.isEmpty(); }));
            QCOMPARE(balloons, QStringList(QStringLiteral("公会战|八点开始")));
            QCOMPARE(Game()->TrayIcon1.BalloonTitle(), QString()); // the page's own stays

            // Refused the location, the page hears so.
            Evaluate(game, askWhere);
            QVERIFY(Waited([&] { return questions().size() == 1; }));
            QVERIFY(questions().first()->findChildren<QLabel*>().first()->text().contains(
                QStringLiteral("想知道你的位置")));
            QVERIFY(press(questions().first(), QStringLiteral("禁止")));
            QVERIFY(Waited([&] { return value(game, "where") == QStringLiteral("1"); }));
        });
        QCOMPARE(status, 0);

        // The next start: the answers stand, and nobody is asked.
        status = RunInFeaturesGame([&](browser::WebBrowser* game) {
            Evaluate(game, askForVoice);
            Evaluate(game, askToNotify);
            Evaluate(game, askWhere);
            QVERIFY(Waited([&] {
                return value(game, "voice") != QStringLiteral("waiting") &&
                       value(game, "notify") != QStringLiteral("waiting") &&
                       value(game, "where") != QStringLiteral("waiting");
            }));
            QCOMPARE(value(game, "voice"), QStringLiteral("live"));
            QCOMPARE(value(game, "notify"), QStringLiteral("granted"));
            QCOMPARE(value(game, "where"), QStringLiteral("1")); // PERMISSION_DENIED
            QVERIFY(questions().isEmpty());

            // Another site (another host name for the same server) in the game window.
            QUrl foreign(m_site->Origin() + QStringLiteral("/game/features.html"));
            foreign.setHost(QStringLiteral("localhost"));
            game->Navigate(foreign.toString().toStdU16String());
            QVERIFY(Waited([&] {
                return Evaluate(game, QStringLiteral("location.host + '|' + !!window.soundState"))
                           .toString() ==
                       QStringLiteral("localhost:%1|true").arg(QUrl(m_site->Origin()).port());
            }));
            Evaluate(game, askForVoice);
            Evaluate(game, askWhere);
            QVERIFY(Waited([&] {
                return value(game, "voice") != QStringLiteral("waiting") &&
                       value(game, "where") != QStringLiteral("waiting");
            }));
            QCOMPARE(value(game, "voice"), QStringLiteral("NotAllowedError"));
            QCOMPARE(value(game, "where"), QStringLiteral("1")); // PERMISSION_DENIED
            QVERIFY(questions().isEmpty());
        });
        QCOMPARE(status, 0);
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray text = kept.readAll();
        QVERIFY2(text.contains("microphone=allow") && text.contains("notifications=allow") &&
                     text.contains("location=deny") && !text.contains("localhost"),
                 text.constData());
    }
};

int main(int argc, char** argv) {
    // A microphone and a camera of the engine's own, since the test machine has none.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --use-fake-device-for-media-stream");
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    GamePageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GamePageTest.moc"
