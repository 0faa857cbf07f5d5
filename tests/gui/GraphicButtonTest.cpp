/*
 * Drives a TGraphicButton with hand-made events and checks the skin that reaches the screen and
 * the clicks it reports. Around each test, init shows a new host window with one skinned button,
 * and cleanup deletes the host together with that child. Helpers send enter, press and release
 * events straight to the widget, so no real pointer is needed. The result is then read back as a
 * colour through Shown, or as a count of OnClick signals.
 */
#include "TGraphicBtn.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// One flat colour throughout, so a single pixel is enough to tell which picture was drawn.
QPixmap Filled(int w, int h, QColor colour) {
    QPixmap p(w, h);
    p.fill(colour);
    return p;
}

// The three skins of the fixture, told apart by their colour.
const QColor Normal(Qt::red);
const QColor Over(Qt::green);
const QColor Down(Qt::blue);

// What the screen shows at a point of the button now: the window's own pixels, which keep the
// last skin drawn until something repaints it.
QColor Shown(const QWidget* button, QPoint at = QPoint(1, 1)) {
    // The point is turned into window coordinates because the grab is made by the window's id:
    // with the fixture's button at (10, 10), the default (1, 1) reads window pixel (11, 11).
    // Grabbing the widget instead would render it anew and hide a missing repaint.
    const QWidget* window = button->window();
    const QPoint p = button->mapTo(window, at);
    return window->screen()
        ->grabWindow(window->winId(), p.x(), p.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

// Mouse events at exact positions (QTest reads (0, 0) as "the centre").
void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    // An event's buttons are those held after it: a press includes its own button, a release no
    // longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    // Sent rather than posted, so the handler has finished when this returns and a test can check
    // its effect on the next line.
    QCoreApplication::sendEvent(w, &event);
}
void Press(QWidget* w, Qt::MouseButton b, QPoint at) {
    Send(w, QEvent::MouseButtonPress, b, at);
}
// The point may lie outside the widget, even at negative coordinates, as after a drag: the event
// goes to w wherever it points.
void Release(QWidget* w, Qt::MouseButton b, QPoint at) {
    Send(w, QEvent::MouseButtonRelease, b, at);
}
void Click(QWidget* w, QPoint at) {
    Press(w, Qt::LeftButton, at);
    Release(w, Qt::LeftButton, at);
}

} // namespace

class GraphicButtonTest : public QObject {
    Q_OBJECT

    QWidget* m_host = nullptr;
    TGraphicButton* m_button = nullptr;

    // One point serves as local, scene and global position alike; the tests need the hover itself,
    // not where it happened.
    void Enter() {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(m_button, &enter);
    }

private slots:
    void init() {
        m_host = new QWidget;
        m_host->resize(200, 200);
        m_button = new TGraphicButton(m_host);
        // These pictures die at the end of init although the setters take their addresses; that
        // works because the button keeps copies.
        const QPixmap normal = Filled(40, 30, Normal);
        const QPixmap over = Filled(40, 30, Over);
        const QPixmap down = Filled(40, 30, Down);
        m_button->SetSkinNormal(&normal);
        m_button->SetSkinOver(&over);
        m_button->SetSkinDown(&down);
        // The same size as the skins, so the edges of skin and button coincide until a test
        // resizes the button.
        m_button->setGeometry(10, 10, 40, 30);
        m_host->show();
        // Shown reads the real screen, so nothing can be checked before the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
    }
    void cleanup() { delete m_host; }

    // To assistive technology: a push button with the window's name for it, whose press action
    // does what a click does, once the action has answered.
    void isAnAccessiblePushButtonThatPresses() {
        m_button->setAccessibleName(QStringLiteral("刷新"));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(m_button);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("刷新"));
        QAccessibleActionInterface* actions = face->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QSignalSpy clicks(m_button, &TGraphicButton::OnClick);
        // The action answers at once and the click follows, as Qt's own buttons do: a click
        // that opens a modal box must not keep the screen reader waiting for its answer.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks.count(), 0);
        // Runs the event loop while it waits; without that the deferred click would not arrive.
        QTRY_COMPARE(clicks.count(), 1);
        QCOMPARE(clicks.first().first().value<TGraphicButton*>(), m_button);
    }

    void newButtonIs50By50AtOriginAndShowsNothing() {
        QWidget host;
        host.resize(100, 100);
        // A painted yellow background gives the empty button something to show through: yellow at
        // its middle means that it drew nothing.
        host.setAutoFillBackground(true);
        QPalette yellow;
        yellow.setColor(QPalette::Window, Qt::yellow);
        host.setPalette(yellow);
        // Declared after its parent and so destroyed before it; the other way round, the host
        // would delete an object on the stack.
        TGraphicButton button(&host);
        QCOMPARE(button.geometry(), QRect(0, 0, 50, 50));
        QVERIFY(button.SkinNormal().isNull());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(Shown(&button, QPoint(25, 25)), QColor(Qt::yellow));
    }

    void leftPressAndReleaseInsideClicksOnceAfterOverIsDrawn() {
        // Invalid until the handler sets it, so a click that does not come fails the colour check
        // too.
        QColor atClick;
        QList<TGraphicButton*> senders;
        connect(m_button, &TGraphicButton::OnClick, this, [&](TGraphicButton* sender) {
            senders.append(sender);
            // Read inside the handler: the over skin must be on the screen before OnClick is
            // emitted, so a repaint left to the event loop would come too late.
            atClick = Shown(m_button);
        });
        Press(m_button, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(Shown(m_button), Down);
        Release(m_button, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(senders, QList<TGraphicButton*>{m_button});
        QCOMPARE(atClick, Over);
    }

    void enterAndLeaveDrawOverThenNormal() {
        Enter();
        QCOMPARE(Shown(m_button), Over);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_button, &leave);
        QCOMPARE(Shown(m_button), Normal);
    }

    // A left release clicks when 0 <= x <= 40 and 0 <= y <= 30, the skin's width and height, both
    // ends included. So x = 40, one past the last column 39, still clicks, and 41 does not.
    void releaseRule_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("clicks");
        QTest::newRow("inside") << int(Qt::LeftButton) << QPoint(20, 15) << 1;
        QTest::newRow("origin") << int(Qt::LeftButton) << QPoint(0, 0) << 1;
        QTest::newRow("x at skin width") << int(Qt::LeftButton) << QPoint(40, 5) << 1;
        QTest::newRow("y at skin height") << int(Qt::LeftButton) << QPoint(5, 30) << 1;
        QTest::newRow("corner beyond both") << int(Qt::LeftButton) << QPoint(40, 30) << 1;
        QTest::newRow("x past width") << int(Qt::LeftButton) << QPoint(41, 5) << 0;
        QTest::newRow("y past height") << int(Qt::LeftButton) << QPoint(5, 31) << 0;
        QTest::newRow("dragged off left") << int(Qt::LeftButton) << QPoint(-1, 5) << 0;
        QTest::newRow("dragged off above") << int(Qt::LeftButton) << QPoint(5, -1) << 0;
        // Both are released well inside the skin, so only the button can be the reason for no
        // click.
        QTest::newRow("right button") << int(Qt::RightButton) << QPoint(5, 5) << 0;
        QTest::newRow("middle button") << int(Qt::MiddleButton) << QPoint(5, 5) << 0;
    }
    void releaseRule() {
        QFETCH(int, button);
        QFETCH(QPoint, release);
        QFETCH(int, clicks);
        QSignalSpy spy(m_button, &TGraphicButton::OnClick);
        // With the over skin already showing, a press of another button has something to leave
        // untouched.
        Enter();
        const auto mouseButton = static_cast<Qt::MouseButton>(button);
        Press(m_button, mouseButton, QPoint(5, 5));
        // Only the left button draws the pressed skin; the others draw nothing.
        QCOMPARE(Shown(m_button), mouseButton == Qt::LeftButton ? Down : Over);
        Release(m_button, mouseButton, release);
        QCOMPARE(Shown(m_button), Over); // whatever the button and place
        QCOMPARE(spy.count(), clicks);
    }

    void doubleClickCallsTheHandlerTwice() {
        QSignalSpy spy(m_button, &TGraphicButton::OnClick);
        // What the window system delivers: press, release, double click, release.
        Click(m_button, QPoint(5, 5));
        // This event takes the place of the second press; a button that ignored it would not show
        // the down skin here.
        Send(m_button, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(Shown(m_button), Down);
        Release(m_button, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(spy.count(), 2);
    }

    void largerButtonThanSkinClicksOnlyOverTheSkin() {
        // The skin stays 40 by 30 and sets the limit: (60, 10) fails on x and (10, 60) on y,
        // though both lie inside the button, while (40, 30) is the last point that counts.
        m_button->resize(100, 80);
        QSignalSpy spy(m_button, &TGraphicButton::OnClick);
        Click(m_button, QPoint(60, 10));
        Click(m_button, QPoint(10, 60));
        QCOMPARE(spy.count(), 0);
        Click(m_button, QPoint(40, 30));
        QCOMPARE(spy.count(), 1);
    }

    void emptyNormalSkinClicksOnlyAtTheOrigin() {
        // With no skin, width and height are 0, and the inclusive rule 0 <= x <= 0 leaves a single
        // point.
        TGraphicButton button(m_host);
        button.show();
        QSignalSpy spy(&button, &TGraphicButton::OnClick);
        Click(&button, QPoint(1, 0));
        Click(&button, QPoint(0, 1));
        QCOMPARE(spy.count(), 0);
        Click(&button, QPoint(0, 0));
        QCOMPARE(spy.count(), 1);
    }

    void nullPictureLeavesSkinAndPictureIsCopied() {
        // The key identifies a pixmap's content, so an equal key afterwards means the very same
        // picture is still in place.
        const qint64 before = m_button->SkinOver().cacheKey();
        m_button->SetSkinOver(nullptr);
        QCOMPARE(m_button->SkinOver().cacheKey(), before);
        QPixmap mine = Filled(8, 8, Qt::yellow);
        m_button->SetSkinNormal(&mine);
        mine = Filled(3, 3, Qt::black); // the caller's picture changes, the skin does not
        QCOMPARE(m_button->SkinNormal().size(), QSize(8, 8));
        QCOMPARE(m_button->SkinNormal().toImage().pixelColor(0, 0), QColor(Qt::yellow));
    }

    void onlyANewNormalSkinRepaints() {
        Enter();
        QCOMPARE(Shown(m_button), Over);
        const QPixmap other = Filled(40, 30, Qt::cyan);
        m_button->SetSkinOver(&other);
        m_button->SetSkinDown(&other);
        // Gives a repaint that the setters might have scheduled its chance to run; otherwise the
        // check could pass merely because it was still waiting.
        QCoreApplication::processEvents();
        QCOMPARE(Shown(m_button), Over);
        // The over skin is cyan by now as well, so the new colour proves a repaint, not which of
        // the two skins was drawn.
        m_button->SetSkinNormal(&other);
        QTRY_COMPARE(Shown(m_button), QColor(Qt::cyan));
    }

    void skinIsStretchedOverTheButton() {
        // Four quarters: drawn at twice its size, each quarter covers a quarter of the button;
        // drawn once at its own size, or tiled, the button's quarters would not match them.
        QPixmap quarters = Filled(40, 30, Qt::red);
        {
            QPainter p(&quarters);
            p.fillRect(20, 0, 20, 15, Qt::green);
            p.fillRect(0, 15, 20, 15, Qt::blue);
            p.fillRect(20, 15, 20, 15, Qt::yellow);
        }
        m_button->SetSkinNormal(&quarters);
        m_button->resize(80, 60);
        const QImage shot = m_button->grab().toImage();
        // The points hug the seams. Doubled, the 20 by 15 quarters meet at x = 40 and y = 30, so
        // 39 and 29 are the last of one quarter; column 40 and row 30 themselves are not sampled.
        const struct {
            QPoint at;
            QColor colour;
        } expected[] = {
            {{0, 0}, Qt::red},      {{39, 29}, Qt::red},    {{41, 0}, Qt::green},
            {{79, 29}, Qt::green},  {{0, 31}, Qt::blue},    {{39, 59}, Qt::blue},
            {{41, 31}, Qt::yellow}, {{79, 59}, Qt::yellow},
        };
        for (const auto& e : expected)
            QCOMPARE(shot.pixelColor(e.at), e.colour);
    }
};

QTEST_MAIN(GraphicButtonTest)
#include "GraphicButtonTest.moc"
