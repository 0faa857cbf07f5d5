// The close countdown window: its layout, its see-through colour and its ways out.
#include "ButtonNames.h"
#include "MicroShowCloseTipForm.h"
#include "TGraphicBtn.h"
#include "TestDoubles.h"

#include <QLabel>
#include <QTest>

// Builds a fresh TForm3 in each test and checks it through its child widgets, its mask and its
// timer. The global Application points at a recording double, so a request to end the process is
// only counted and the test can go on to inspect it. Both ways out, the button's click and the
// timer's last tick, are read from that same counter.
class CountdownWindowTest : public QObject {
    Q_OBJECT

    RecordingApplication m_app;

private slots:
    void init() {
        Application = &m_app;
        // Assigning in place keeps the pointer above valid and clears what the previous test
        // recorded, so the counts below can be exact.
        m_app = RecordingApplication();
    }

    void layoutAndLabels() {
        TForm3 tip;
        QCOMPARE(ButtonNames(&tip), (QMap<QString, QString>{{QStringLiteral("GraphicButton1"),
                                                             QStringLiteral("关闭")}}));
        QCOMPARE(tip.size(), QSize(350, 133));
        QVERIFY(tip.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(tip.windowFlags() & Qt::WindowStaysOnTopHint);
        auto* seconds = tip.findChild<QLabel*>(QStringLiteral("Label2"));
        auto* rest = tip.findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(seconds->text(), QStringLiteral("5"));
        QCOMPARE(rest->text(), QStringLiteral("秒之后自动关闭。"));
        QCOMPARE(rest->pos(), QPoint(141, 78));
        QCOMPARE(seconds->pos(), QPoint(128, 77));
        for (QLabel* l : {seconds, rest}) {
            QCOMPARE(l->font().pixelSize(), 13);
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        }
        auto* close = tip.findChild<TGraphicButton*>(QStringLiteral("GraphicButton1"));
        QCOMPARE(close->geometry(), QRect(0, 0, 35, 34));
        QCOMPARE(close->parentWidget()->size(), QSize(34, 34)); // the panel clips a column
        // Construction alone must not start the countdown; showing the window does.
        QVERIFY(!tip.Timer1.isActive());
    }

    void blueIsSeeThrough() {
        TForm3 tip;
        tip.show();
        const QRegion shown = tip.mask();
        // An empty mask means no mask at all in Qt, yet it contains no point, so without this
        // check the two background checks below would pass on an unmasked window.
        QVERIFY(!shown.isEmpty());
        QVERIFY(!shown.contains(QPoint(200, 5))); // background: clicks pass through
        QVERIFY(!shown.contains(QPoint(345, 128)));
        QVERIFY(shown.contains(QPoint(170, 45)));       // the banner
        QVERIFY(shown.contains(QPoint(37, 37)));        // the close button
        for (const char* name : {"Label1", "Label2"}) { // sized to their texts
            auto* label = tip.findChild<QLabel*>(QLatin1String(name));
            QCOMPARE(label->size(), label->sizeHint());
        }
    }

    void closeButtonEndsTheProcess() {
        TForm3 tip;
        tip.show();
        QTest::mouseClick(tip.findChild<TGraphicButton*>(QStringLiteral("GraphicButton1")),
                          Qt::LeftButton, {}, QPoint(17, 17));
        QCOMPARE(m_app.endProcessCalls, 1);
        QVERIFY(!m_app.destroying); // nothing else first
    }

    void countdownRunsFromShowingAndEndsOnTheEighthTick() {
        TForm3 tip;
        tip.show();
        QVERIFY(tip.Timer1.isActive());
        QCOMPARE(tip.Timer1.interval(), 1000);
        auto* seconds = tip.findChild<QLabel*>(QStringLiteral("Label2"));
        QStringList shown;
        // The handler is called directly and no event loop runs here, so the real timer adds no
        // tick. The first tick replaces the initial "5" with "7", and the seventh shows "1".
        for (int tick = 0; tick < 7; ++tick) {
            tip.Timer1Timer();
            shown.append(seconds->text());
        }
        QCOMPARE(shown, QStringList({"7", "6", "5", "4", "3", "2", "1"}));
        // Reaching "1" does not end the process; the next tick does, about eight seconds after
        // showing at 1000 ms each.
        QCOMPARE(m_app.endProcessCalls, 0);
        tip.Timer1Timer();
        QCOMPARE(m_app.endProcessCalls, 1);
    }
};

QTEST_MAIN(CountdownWindowTest)
#include "CountdownWindowTest.moc"
