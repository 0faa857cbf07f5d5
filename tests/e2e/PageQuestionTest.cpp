// The program's questions over a game's page (a site's request, the downloads question, the
// page's own dialogs), in the real engine against the demo site: each ends with the document
// that asked it, F5 works whatever is up, and the keyboard stays with the question that waits.
#include "GameWindowPage.h"
#include "MessageBoxes.h"
#include "PageDialogs.h"
#include "PopupWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// The questions and dialogs of the program that are up over the game's page.
QList<QDialog*> Questions() {
    QList<QDialog*> up;
    for (auto* d :
         Game()->WebBrowser1()->Widget()->findChildren<QDialog*>(QStringLiteral("PageDialog")))
        if (d->isVisible())
            up.append(d);
    return up;
}

QString Heading(QDialog* question) {
    return question->findChildren<QLabel*>().value(0)->text();
}

QPushButton* Button(QDialog* question, const QString& text) {
    for (auto* b : question->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The player presses `key` where the keyboard's focus is in the game window.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = Game()->focusWidget();
    QTest::keyClick(focus ? focus : Game(), Qt::Key(key), modifiers);
}

// The text of the widget that has the game window's focus: a button's, or its class.
QString Focused() {
    QWidget* focus = Game()->focusWidget();
    if (!focus)
        return QStringLiteral("(none)");
    if (auto* button = qobject_cast<QPushButton*>(focus))
        return button->text();
    return QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') +
           focus->objectName();
}

const QString AskForVoice =
    QStringLiteral("window.voice = 'waiting';"
                   "navigator.mediaDevices.getUserMedia({audio: true}).then("
                   "  s => voice = s.getAudioTracks()[0].readyState, e => voice = e.name); 0");

} // namespace

class PageQuestionTest : public QObject {
    Q_OBJECT

    DemoServer* m_site = nullptr;

    int Run(const std::function<void()>& script) {
        return RunProgram(DemoSiteOptions(*m_site), script);
    }
    // Runs `action` once `ready` holds, from whichever event loop runs then: a page's dialog
    // waits for its answer in an event loop of its own, where the player's keys arrive.
    void When(std::function<bool()> ready, std::function<void()> action) {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this,
                [poll, ready = std::move(ready), action = std::move(action)] {
                    if (!ready())
                        return;
                    poll->stop();
                    poll->deleteLater();
                    action();
                });
        poll->start(50);
    }
    void StartFeaturesGame() {
        QVERIFY(StartPageShown());
        Evaluate(
            Launcher()->WebBrowser1(),
            QStringLiteral(
                "location.href = 'client://loadgame|' + location.origin + '/game/features.html'"));
        QVERIFY(Waited([] {
            return Game()->isVisible() &&
                   Evaluate(Game()->WebBrowser1(), QStringLiteral("!!window.soundState")).toBool();
        }));
        Game()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Game()));
    }
    // The game's page asks for the microphone: the question is up, the page waits.
    static QDialog* AskedForVoice() {
        Evaluate(Game()->WebBrowser1(), AskForVoice);
        if (!Waited([] { return Questions().size() == 1; }))
            return nullptr;
        QDialog* question = Questions().first();
        return Heading(question).contains(QStringLiteral("想使用你的麦克风")) ? question : nullptr;
    }

private slots:
    void initTestCase() {
        m_site = new DemoServer(QDir(QStringLiteral(VARNEL_DEMO_DIR)), this);
        QVERIFY(m_site->Listen());
    }

    // A site's question ends with the document that asked it, unanswered: when the page goes
    // on by itself, on F5, and when the player goes back to the servers and picks another game.
    // The next document that asks is asked afresh, and its answer is its own.
    void aSitesQuestionEndsWithItsDocument_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the page goes on") << QStringLiteral("page");
        QTest::newRow("F5") << QStringLiteral("F5");
        QTest::newRow("another game") << QStringLiteral("game");
    }
    void aSitesQuestionEndsWithItsDocument() {
        QFETCH(QString, how);
        const QString file = browser::PermissionsFileOf(browser::SharedProfile());
        QFile::remove(file);
        QCOMPARE(Run([&] {
                     StartFeaturesGame();
                     browser::WebBrowser* game = Game()->WebBrowser1();
                     QVERIFY(AskedForVoice());
                     Evaluate(game, QStringLiteral("window.first = 1; 0"));
                     if (how == QStringLiteral("page")) {
                         Evaluate(game, QStringLiteral("location.search = '?next'; 0"));
                     } else if (how == QStringLiteral("F5")) {
                         Press(Qt::Key_F5);
                     } else {
                         Game()->GraphicButton6Click(); // back to the servers
                         QVERIFY(StartPageShown());
                         QVERIFY(StartGameAt(QStringLiteral("/game/demo.html")));
                     }
                     QVERIFY(Waited([&] {
                         return Quick(game, QStringLiteral("document.readyState + ' ' + "
                                                           "window.first")) ==
                                QStringLiteral("complete undefined");
                     }));
                     QVERIFY(Waited([] { return Questions().isEmpty(); }));
                     RunFor(500);
                     QVERIFY(Questions().isEmpty());
                     if (how == QStringLiteral("game")) {
                         Launcher()->GraphicButton5Click();
                         return;
                     }
                     // Asked again, the new document waits for its own answer.
                     QDialog* again = AskedForVoice();
                     QVERIFY(again);
                     RunFor(500);
                     QCOMPARE(Quick(game, QStringLiteral("voice")), QStringLiteral("waiting"));
                     QTest::mouseClick(Button(again, QStringLiteral("允许")), Qt::LeftButton);
                     QVERIFY(Answers(game, QStringLiteral("voice"), QStringLiteral("live")));
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
        // Only what the player chose is kept.
        QFile kept(file);
        const QByteArray text = kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray();
        QVERIFY2(how == QStringLiteral("game") ? !text.contains("microphone")
                                               : text.contains("microphone=allow"),
                 text.constData());
    }

    // F5 while the downloads question is up: the question goes with its document, and the page
    // is loaded again at once.
    void f5EndsTheDownloadsQuestion() {
        bool asked = false, reloaded = false;
        QCOMPARE(
            Run([&] {
                StartFeaturesGame();
                browser::WebBrowser* game = Game()->WebBrowser1();
                Evaluate(game, QStringLiteral("window.first = 1; 0"));
                QString focused;
                When(
                    [] {
                        return !Questions().isEmpty() &&
                               Heading(Questions().first())
                                   .endsWith(
                                       QStringLiteral(" 想下载文件")); // the first, and only one
                    },
                    [&] {
                        asked = true;
                        focused = Focused();
                        Press(Qt::Key_F5);
                    });
                // Not the player's click: the question is asked.
                Evaluate(game, QStringLiteral("document.getElementById('download').click(); 0"));
                QVERIFY(Waited([&] { return asked; }));
                QCOMPARE(focused, QStringLiteral("禁止"));
                reloaded = RunUntil(
                    [&] {
                        return Questions().isEmpty() &&
                               Quick(game, QStringLiteral("document.readyState + ' ' + "
                                                          "window.first")) ==
                                   QStringLiteral("complete undefined");
                    },
                    5000);
                Launcher()->GraphicButton5Click();
            }),
            0);
        QVERIFY(asked);
        QVERIFY(reloaded);
    }

    // F5 while a payment window's alert is up: the game is loaded again at once, the alert
    // declined.
    void f5ReloadsTheGameWhileItsPopupsDialogIsUp() {
        bool reloaded = false;
        QCOMPARE(Run([&] {
                     StartFeaturesGame();
                     browser::WebBrowser* game = Game()->WebBrowser1();
                     Evaluate(game, QStringLiteral(R"(window.first = 1;
document.getElementById('pay').onclick = () =>
  window.open('/portal/popup-login.html?alerts', 'pay', 'width=400,height=300'); 0)"));
                     bool refreshed = false;
                     When(
                         [] {
                             const QList<QWidget*> popups = PopupWindows();
                             if (popups.isEmpty())
                                 return false;
                             for (auto* d : popups.first()->findChildren<QDialog*>())
                                 if (d->isVisible())
                                     return true;
                             return false;
                         },
                         [&] {
                             // The popup's alert waits in the engine's call: the game's page
                             // is loaded again all the same.
                             Game()->RefreshGame();
                             refreshed = true;
                         });
                     ClickElement(game, QStringLiteral("pay"));
                     QVERIFY(Waited([&] { return refreshed; }));
                     reloaded = RunUntil(
                         [&] {
                             return Quick(game, QStringLiteral("document.readyState + ' ' + "
                                                               "window.first")) ==
                                    QStringLiteral("complete undefined");
                         },
                         5000);
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
        QVERIFY(reloaded);
    }

    // Tab and Shift+Tab go round a page dialog's own buttons; F6 takes the keyboard to the title
    // bar, and Esc or F6 back to the dialog, whose Enter then answers it.
    void theKeyboardStaysWithAPageDialog() {
        QStringList seen;
        QString answer;
        QCOMPARE(Run([&] {
                     StartFeaturesGame();
                     browser::WebBrowser* game = Game()->WebBrowser1();
                     // Its own event loop runs while it waits, and so do these.
                     When([] { return !Questions().isEmpty(); },
                          [&] {
                              seen << Focused();
                              Press(Qt::Key_Tab);
                              seen << Focused();
                              Press(Qt::Key_Tab);
                              seen << Focused();
                              Press(Qt::Key_Tab, Qt::ShiftModifier);
                              seen << Focused();
                              Press(Qt::Key_F6);
                              seen << Focused();
                              Press(Qt::Key_Escape);
                              seen << Focused();
                              Press(Qt::Key_F6);
                              Press(Qt::Key_F6);
                              seen << Focused();
                              QDialog* confirm = Questions().value(0);
                              Press(Qt::Key_Return); // 取消
                              // A key that went elsewhere would leave the engine waiting for
                              // ever: answered here, the test fails on what it saw.
                              if (confirm && confirm->isVisible())
                                  confirm->done(QDialog::Accepted);
                          });
                     Evaluate(game,
                              QStringLiteral(
                                  "setTimeout(() => window.answer = confirm('确定吗？'), 0); 0"));
                     QVERIFY(Answers(game, QStringLiteral("String(window.answer)"),
                                     QStringLiteral("false")));
                     answer = Quick(game, QStringLiteral("String(window.answer)"));
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
        QCOMPARE(seen, QStringList({QStringLiteral("确定"), QStringLiteral("取消"),
                                    QStringLiteral("确定"), QStringLiteral("取消"),
                                    QStringLiteral("TGraphicButton GraphicButton6"),
                                    QStringLiteral("取消"), QStringLiteral("取消")}));
        QCOMPARE(answer, QStringLiteral("false"));
    }

    // The clear-cache button forgets what the player allowed the sites, in the running session
    // too: a page that was allowed to notify is asked again once the button is pressed, and
    // until then its notifications go on.
    void clearingTheCacheForgetsWhatTheEngineGranted() {
        QFile::remove(browser::PermissionsFileOf(browser::SharedProfile()));
        const QString askToNotify =
            QStringLiteral("window.notify = 'waiting';"
                           "Notification.requestPermission().then(p => notify = p); 0");
        QCOMPARE(Run([&] {
                     StartFeaturesGame();
                     browser::WebBrowser* game = Game()->WebBrowser1();
                     Evaluate(game, askToNotify);
                     QVERIFY(Waited([] { return Questions().size() == 1; }));
                     QTest::mouseClick(Button(Questions().first(), QStringLiteral("允许")),
                                       Qt::LeftButton);
                     QVERIFY(Answers(game, QStringLiteral("notify"), QStringLiteral("granted")));
                     AnswerNextBox(QMessageBox::Yes);
                     Launcher()->GraphicButton6Click();
                     Game()->RefreshGame();
                     QVERIFY(Waited([&] {
                         return Quick(game, QStringLiteral("document.readyState + ' ' + "
                                                           "!!window.soundState")) ==
                                QStringLiteral("complete true");
                     }));
                     QCOMPARE(Quick(game, QStringLiteral("Notification.permission")),
                              QStringLiteral("default"));
                     Evaluate(game, askToNotify);
                     QVERIFY(Waited([] { return Questions().size() == 1; })); // asked afresh
                     QTest::mouseClick(Button(Questions().first(), QStringLiteral("禁止")),
                                       Qt::LeftButton);
                     QVERIFY(Answers(game, QStringLiteral("notify"), QStringLiteral("denied")));
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
    }

    // The page's alert over its site's question has the keyboard while it is up; once it is
    // answered the question has it back, on the button that had it, and F6 then Esc returns
    // there too. Each key is pressed once what it is for is on the screen, as a player would.
    void theKeyboardGoesBackToASitesQuestionAfterAnAlertOverIt() {
        QStringList seen;
        QCOMPARE(Run([&] {
                     StartFeaturesGame();
                     browser::WebBrowser* game = Game()->WebBrowser1();
                     QVERIFY(AskedForVoice());
                     seen << Focused();
                     Press(Qt::Key_Tab);
                     seen << Focused();
                     bool alerted = false;
                     When(
                         [] {
                             const QList<QDialog*> up = Questions();
                             return up.size() == 2 && Button(up.last(), QStringLiteral("确定"));
                         },
                         [&] {
                             RunFor(300); // seen
                             seen << Focused();
                             QDialog* alert = Questions().value(1);
                             Press(Qt::Key_Return);
                             // A key that went elsewhere would leave the engine waiting for
                             // ever: answered here, the test fails on what it saw.
                             if (alert && alert->isVisible())
                                 alert->done(QDialog::Accepted);
                             alerted = true;
                         });
                     Evaluate(game, QStringLiteral("setTimeout(() => alert('注意'), 0); 0"));
                     QVERIFY(Waited([&] { return alerted && Questions().size() == 1; }));
                     RunFor(300);
                     seen << Focused();
                     Press(Qt::Key_F6);
                     seen << Focused();
                     Press(Qt::Key_Escape);
                     seen << Focused();
                     Press(Qt::Key_Return);
                     QVERIFY(Answers(game, QStringLiteral("voice"), QStringLiteral("live")));
                     Launcher()->GraphicButton5Click();
                 }),
                 0);
        QCOMPARE(seen, QStringList({QStringLiteral("禁止"), QStringLiteral("允许"),
                                    QStringLiteral("确定"), QStringLiteral("允许"),
                                    QStringLiteral("TGraphicButton GraphicButton6"),
                                    QStringLiteral("允许")}));
    }
};

int main(int argc, char** argv) {
    // A microphone of the engine's own, since the test machine has none.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --use-fake-device-for-media-stream");
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    PageQuestionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PageQuestionTest.moc"
