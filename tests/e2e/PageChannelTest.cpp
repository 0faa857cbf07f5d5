// The page's channel to the client in the real browser engine: what the demo game page does
// with it, that it answers as the bridge's connections are answered, and who does not get it.
#include "DebugOutput.h"
#include "InProcessProgram.h"

#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <mutex>

namespace {

QString Hex(const std::string& bytes) {
    return QString::fromLatin1(QByteArray::fromStdString(bytes).toHex());
}

// What the page gets from varnelBridge.send(`message`), a script expression: "reply <hex>",
// with " closed" when the connection would close, or "error <message>".
QString SendFromPage(browser::WebBrowser* b, const QString& message) {
    Evaluate(b, QStringLiteral(R"(window.answer = undefined;
varnelBridge.send(%1).then(
  a => answer = 'reply ' + Array.from(a.bytes, x => x.toString(16).padStart(2, '0')).join('') +
                (a.closed ? ' closed' : ''),
  e => answer = 'error ' + e.message); 0)")
                    .arg(message));
    QString answer;
    Waited([&] {
        answer = Evaluate(b, QStringLiteral("window.answer")).toString();
        return !answer.isEmpty();
    });
    return answer;
}

// What the web channel's transport answers a message sent through it directly, past the
// page's own script, as a page of another site could try it: "answer <json>", or "no transport".
QString SendThroughTransport(browser::WebBrowser* b, const QString& message) {
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!client.open(QIODevice::ReadOnly))
        return QStringLiteral("no client script");
    Evaluate(b, QString::fromUtf8(client.readAll()) + QStringLiteral(R"(;
window.raw = undefined;
if (!window.qt || !qt.webChannelTransport)
  raw = 'no transport';
else
  new QWebChannel(qt.webChannelTransport, channel =>
    channel.objects.bridge.send(%1, [], a => raw = 'answer ' + JSON.stringify(a))); 0)")
                                                          .arg(message));
    QString answer;
    Waited([&] {
        answer = Evaluate(b, QStringLiteral("window.raw")).toString();
        return !answer.isEmpty();
    });
    return answer;
}

// What a connection gets for the same bytes.
QString SendOverTcp(std::uint16_t port, const std::string& message) {
    LoopbackClient peer;
    if (!peer.Connect(port) || !peer.Send(message))
        return QStringLiteral("refused");
    const std::string reply = peer.Receive(1 << 16, 1000);
    return QStringLiteral("reply ") + Hex(reply) +
           (peer.WaitClosed(200) ? QStringLiteral(" closed") : QString());
}

// Debug lines written while it runs.
class DebugLines {
public:
    DebugLines() {
        m_previous = text::SetDebugSink([this](std::u16string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.append(QString::fromStdU16String(std::u16string(line)));
        });
    }
    ~DebugLines() { text::SetDebugSink(m_previous); }
    QStringList Lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    QStringList m_lines;
    text::DebugSink m_previous;
};

struct Balloon {
    QString title, text;
    bridge::BalloonIcon icon;
};

} // namespace

class PageChannelTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;

    int Run(const std::function<void()>& script) {
        return RunProgram(DemoSiteOptions(*m_site), script);
    }
    // Starts the demo game from the start page's first server and waits for its page.
    bool GameShown() {
        Evaluate(Launcher()->WebBrowser1(),
                 QStringLiteral("document.getElementById('server1').click()"));
        return Waited([] {
            return Game()->isVisible() &&
                   Evaluate(Game()->WebBrowser1(),
                            QStringLiteral("location.pathname + ' ' + document.readyState")) ==
                       QStringLiteral("/game/demo.html complete");
        });
    }

    // Runs `body` on the demo game's page, then ends the program; its exit status.
    int RunInGame(const std::function<void(browser::WebBrowser* page)>& body) {
        return Run([&] {
            QVERIFY(StartPageShown());
            QVERIFY(GameShown());
            body(Game()->WebBrowser1());
            Launcher()->GraphicButton5Click();
        });
    }
    // Keeps every balloon that the game window shows from now on in `balloons`.
    void RecordBalloons(QList<Balloon>& balloons) {
        connect(&Game()->TrayIcon1, &TrayIcon::BalloonShown, this,
                [&balloons](const QString& title, const QString& text, bridge::BalloonIcon icon) {
                    balloons.append({title, text, icon});
                });
    }

private slots:
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY(m_site->Listen());
    }

    void demoGamePageShowsItsBalloonAndSeesTheClient() {
        QList<Balloon> balloons;
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            QVERIFY(GameShown());
            RecordBalloons(balloons);
            browser::WebBrowser* page = Game()->WebBrowser1();
            QVERIFY(Waited([&] {
                return Evaluate(page,
                                QStringLiteral("document.getElementById('client').textContent")) ==
                       QStringLiteral("client present");
            }));
            Evaluate(page, QStringLiteral("document.getElementById('notice').click()"));
            QVERIFY(Waited([&] { return balloons.size() == 1; }));
            QCOMPARE(balloons[0].title, QStringLiteral("体力已满"));
            QCOMPARE(balloons[0].text, QStringLiteral("快回来继续冒险吧！"));
            QCOMPARE(balloons[0].icon, bridge::BalloonIcon::Info);
            // The same message over a connection: the same balloon.
            QCOMPARE(SendOverTcp(GameBridgePort,
                                 Utf16(u"showTip#\"体力已满\"#\"快回来继续冒险吧！\"#1")),
                     QStringLiteral("reply "));
            QVERIFY(Waited([&] { return balloons.size() == 2; }));
            QCOMPARE(balloons[1].title, balloons[0].title);
            QCOMPARE(balloons[1].text, balloons[0].text);
            QCOMPARE(balloons[1].icon, balloons[0].icon);
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    void aFailedMessageGivesTheSameErrorBothWays() {
        DebugLines debug;
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            QVERIFY(GameShown());
            QCOMPARE(SendFromPage(Game()->WebBrowser1(), QStringLiteral("'showTip#T#X'")),
                     QStringLiteral("error List index out of bounds (3)"));
            QCOMPARE(SendOverTcp(GameBridgePort, Utf16(u"showTip#T#X")),
                     QStringLiteral("reply  closed"));
            QVERIFY(Waited([&] {
                return !debug.Lines().filter(QStringLiteral("TCPServer异常：")).isEmpty();
            }));
            QCOMPARE(debug.Lines().filter(QStringLiteral("TCPServer异常：")),
                     QStringList{QStringLiteral("TCPServer异常：List index out of bounds (3)")});
            // A policy request as bytes: the same answer, and the close.
            QCOMPARE(SendFromPage(
                         Game()->WebBrowser1(),
                         QStringLiteral("new TextEncoder().encode('<policy-file-request/>\\0')")),
                     SendOverTcp(GameBridgePort, std::string("<policy-file-request/>\0", 23)));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    void subFramesHaveNoChannel() {
        const int status = RunInGame([&](browser::WebBrowser* page) {
            QCOMPARE(Evaluate(page, QStringLiteral("typeof varnelBridge")),
                     QStringLiteral("object"));
            Evaluate(page, QStringLiteral(R"(((f) => {
f.id = 'inner'; f.src = '/game/untitled.html'; document.body.appendChild(f); })(document.createElement('iframe')); 0)"));
            QVERIFY(Waited([&] {
                return Evaluate(page, QStringLiteral("(w => w.location.pathname + ' ' + "
                                                     "w.document.readyState)(document."
                                                     "getElementById('inner').contentWindow)")) ==
                       QStringLiteral("/game/untitled.html complete");
            }));
            QCOMPARE(Evaluate(page, QStringLiteral("typeof document.getElementById('inner')"
                                                   ".contentWindow.varnelBridge")),
                     QStringLiteral("undefined"));
        });
        QCOMPARE(status, 0);
    }

    // The game page that moves to another site (the same server under another name) has no
    // channel there, and a message that its script sends through the web channel by itself
    // goes nowhere. Back on the game's own site, the channel is there again.
    void aPageOfAnotherSiteHasNoChannel() {
        QList<Balloon> balloons;
        const int status = RunInGame([&](browser::WebBrowser* page) {
            RecordBalloons(balloons);
            const auto at = [&](const QString& host) {
                return Waited([&] {
                    return Evaluate(page, QStringLiteral("location.hostname + ' ' + "
                                                         "document.readyState")) ==
                           host + QStringLiteral(" complete");
                });
            };
            QCOMPARE(Evaluate(page, QStringLiteral("typeof varnelBridge")),
                     QStringLiteral("object"));
            Evaluate(page, QStringLiteral("location.href = location.href.replace('127.0.0.1', "
                                          "'localhost'); 0"));
            QVERIFY(at(QStringLiteral("localhost")));
            QCOMPARE(Evaluate(page, QStringLiteral("typeof varnelBridge")),
                     QStringLiteral("undefined"));
            const QString foreign =
                SendThroughTransport(page, QStringLiteral("'showTip#\"A\"#\"B\"#1'"));
            QVERIFY2(foreign == QStringLiteral("no transport") ||
                         foreign == QStringLiteral(
                                        "answer {\"error\":\"the client offers no channel here\"}"),
                     qPrintable(foreign));
            Evaluate(page, QStringLiteral("location.href = location.href.replace('localhost', "
                                          "'127.0.0.1'); 0"));
            QVERIFY(at(QStringLiteral("127.0.0.1")));
            QCOMPARE(SendFromPage(page, QStringLiteral("'check'")),
                     QStringLiteral("reply ") + Hex("count:1"));
            QVERIFY(balloons.isEmpty()); // the other site's balloon never showed
        });
        QCOMPARE(status, 0);
    }

    // The start page's own top-level document that hands over a game of another site vouches
    // for it: the game has the channel. A frame of the start page that sends itself, with no
    // click, to another site whose address carries a game-page prefix in its query starts the
    // game there, as the rules say, and that site gets no channel: a game page's hand-off
    // vouches for no site.
    void onlyTheStartPagesOwnHandOffGivesAnotherSiteTheChannel() {
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            const QString otherSite =
                QString(m_site->Origin())
                    .replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
            browser::WebBrowser* page = Game()->WebBrowser1();
            const auto shows = [&](const QString& address) {
                return Waited([&] {
                    return Game()->isVisible() &&
                           Evaluate(page, QStringLiteral("location.href + ' ' + "
                                                         "document.readyState")) ==
                               address + QStringLiteral(" complete");
                });
            };
            const QString vouched = otherSite + QStringLiteral("/game/demo.html");
            Evaluate(Launcher()->WebBrowser1(),
                     QStringLiteral("location.href = 'client://loadgame|%1'; 0").arg(vouched));
            QVERIFY(shows(vouched));
            QCOMPARE(Evaluate(page, QStringLiteral("typeof varnelBridge")),
                     QStringLiteral("object"));
            Game()->GraphicButton6Click(); // back to the launcher
            QVERIFY(StartPageShown());

            const QString foreign = otherSite + QStringLiteral("/game/demo.html?from=") +
                                    QString(m_site->Origin()).mid(1) + QStringLiteral("/playgame_");
            Launcher()->WebBrowser1()->Navigate(
                (m_site->Origin() + QStringLiteral("/portal/framed.html?frame=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(foreign)))
                    .toStdU16String());
            QVERIFY(shows(foreign));
            QCOMPARE(Evaluate(page, QStringLiteral("typeof varnelBridge")),
                     QStringLiteral("undefined"));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }

    // A message longer than one read of a connection is refused before it is read, by the
    // page's script and by the client behind it, and the program goes on.
    void anOverlongMessageIsRefused() {
        const int status = RunInGame([&](browser::WebBrowser* page) {
            const QString refused = QStringLiteral("error a message has at most 32768 bytes");
            QCOMPARE(SendFromPage(page, QStringLiteral("'x'.repeat(2 << 20)")), refused);
            QCOMPARE(SendFromPage(page, QStringLiteral("new Uint8Array(4 << 20)")), refused);
            QCOMPARE(SendFromPage(page, QStringLiteral("'check'")),
                     QStringLiteral("reply ") + Hex("count:1"));
            // Last, as it takes the web channel's transport from the page's own script.
            QCOMPARE(SendThroughTransport(page, QStringLiteral("'x'.repeat(2 << 20)")),
                     QStringLiteral("answer {\"error\":\"a message has at most 32768 bytes\"}"));
            QVERIFY(SendOverTcp(GameBridgePort, Utf16(u"check"))
                        .startsWith(QStringLiteral("reply ") + Hex("count:1")));
        });
        QCOMPARE(status, 0);
    }

    void launcherPageChecksWhileItsServerRunsAndIsRefusedAfter() {
        const int status = Run([&] {
            QVERIFY(StartPageShown());
            browser::WebBrowser* page = Launcher()->WebBrowser1();
            QCOMPARE(SendFromPage(page, QStringLiteral("'check'")),
                     QStringLiteral("reply ") + Hex("count:1"));
            Launcher()->Timer1Timer(); // its 60 s are up
            QCOMPARE(SendFromPage(page, QStringLiteral("'check'")),
                     QStringLiteral("error Connection refused"));
            Launcher()->GraphicButton5Click();
        });
        QCOMPARE(status, 0);
    }
};

int main(int argc, char** argv) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    PageChannelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PageChannelTest.moc"
