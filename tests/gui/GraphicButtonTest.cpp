#include "TGraphicBtn.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

using Skin = TGraphicButton::Skin;

namespace {

QPixmap Filled(int w, int h, QColor colour) {
    QPixmap p(w, h);
    p.fill(colour);
    return p;
}

// Mouse events at exact positions (QTest reads (0, 0) as "the centre").
void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}
void Press(QWidget* w, Qt::MouseButton b, QPoint at) {
    Send(w, QEvent::MouseButtonPress, b, at);
}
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

    void Enter() {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(m_button, &enter);
    }

private slots:
    void init() {
        m_host = new QWidget;
        m_host->resize(200, 200);
        m_button = new TGraphicButton(m_host);
        const QPixmap normal = Filled(40, 30, Qt::red);
        const QPixmap over = Filled(40, 30, Qt::green);
        const QPixmap down = Filled(40, 30, Qt::blue);
        m_button->SetSkinNormal(&normal);
        m_button->SetSkinOver(&over);
        m_button->SetSkinDown(&down);
        m_button->setGeometry(10, 10, 40, 30);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
    }
    void cleanup() { delete m_host; }

    void newButtonIs50By50AtOriginAndShowsNothing() {
        QWidget host;
        TGraphicButton button(&host);
        QCOMPARE(button.geometry(), QRect(0, 0, 50, 50));
        QVERIFY(button.SkinNormal().isNull());
        QCOMPARE(button.ShownSkin(), Skin::None);
    }

    void leftPressAndReleaseInsideClicksOnceAfterOverIsDrawn() {
        Skin atClick = Skin::None;
        QList<TGraphicButton*> senders;
        connect(m_button, &TGraphicButton::OnClick, this, [&](TGraphicButton* sender) {
            senders.append(sender);
            atClick = m_button->ShownSkin();
        });
        Press(m_button, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(m_button->ShownSkin(), Skin::Down);
        Release(m_button, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(senders, QList<TGraphicButton*>{m_button});
        QCOMPARE(atClick, Skin::Over);
    }

    void enterAndLeaveDrawOverThenNormal() {
        Enter();
        QCOMPARE(m_button->ShownSkin(), Skin::Over);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_button, &leave);
        QCOMPARE(m_button->ShownSkin(), Skin::Normal);
    }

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
        QTest::newRow("right button") << int(Qt::RightButton) << QPoint(5, 5) << 0;
        QTest::newRow("middle button") << int(Qt::MiddleButton) << QPoint(5, 5) << 0;
    }
    void releaseRule() {
        QFETCH(int, button);
        QFETCH(QPoint, release);
        QFETCH(int, clicks);
        QSignalSpy spy(m_button, &TGraphicButton::OnClick);
        Enter();
        const auto mouseButton = static_cast<Qt::MouseButton>(button);
        Press(m_button, mouseButton, QPoint(5, 5));
        // Only the left button draws the pressed skin; the others draw nothing.
        QCOMPARE(m_button->ShownSkin(), mouseButton == Qt::LeftButton ? Skin::Down : Skin::Over);
        Release(m_button, mouseButton, release);
        QCOMPARE(m_button->ShownSkin(), Skin::Over); // whatever the button and place
        QCOMPARE(spy.count(), clicks);
    }

    void doubleClickCallsTheHandlerTwice() {
        QSignalSpy spy(m_button, &TGraphicButton::OnClick);
        // What the window system delivers: press, release, double click, release.
        Click(m_button, QPoint(5, 5));
        Send(m_button, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(m_button->ShownSkin(), Skin::Down);
        Release(m_button, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(spy.count(), 2);
    }

    void largerButtonThanSkinClicksOnlyOverTheSkin() {
        m_button->resize(100, 80);
        QSignalSpy spy(m_button, &TGraphicButton::OnClick);
        Click(m_button, QPoint(60, 10));
        Click(m_button, QPoint(10, 60));
        QCOMPARE(spy.count(), 0);
        Click(m_button, QPoint(40, 30));
        QCOMPARE(spy.count(), 1);
    }

    void emptyNormalSkinClicksOnlyAtTheOrigin() {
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
        QCOMPARE(m_button->ShownSkin(), Skin::Over);
        const QPixmap other = Filled(40, 30, Qt::cyan);
        m_button->SetSkinOver(&other);
        m_button->SetSkinDown(&other);
        QCoreApplication::processEvents();
        QCOMPARE(m_button->ShownSkin(), Skin::Over);
        m_button->SetSkinNormal(&other);
        QTRY_COMPARE(m_button->ShownSkin(), Skin::Normal);
    }

    void skinIsStretchedOverTheButton() {
        m_button->resize(80, 60);
        const QImage shot = m_button->grab().toImage();
        QCOMPARE(shot.pixelColor(79, 59), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::red));
    }
};

QTEST_MAIN(GraphicButtonTest)
#include "GraphicButtonTest.moc"
