// The desktop's notifications as the program speaks to them without a tray: against a
// notification service of the test's own on a private session bus, in the same thread, so that
// a call that waited for an answer could never get one.
#include "DesktopNotifications.h"
#include "TrayHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTest>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");

struct Notice {
    QString app, icon, summary, body;
};

// org.freedesktop.Notifications as a desktop would offer it, on a connection of its own.
class NotificationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    NotificationService()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("notification-service"))) {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                             QDBusConnection::ExportAllSlots);
    }
    bool Register() { return m_bus.registerService(Service); }
    bool Unregister() { return m_bus.unregisterService(Service); }
    // Answers every notice held back so far, and from now on at once.
    void AnswerAll() {
        holdBack = false;
        for (const QDBusMessage& call : std::exchange(m_held, {}))
            m_bus.send(call.createReply(0u));
    }

    QStringList capabilities;
    QList<Notice> received;
    bool holdBack = false; // notices are left unanswered

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int) {
        received.append({app, icon, summary, body});
        if (holdBack) {
            setDelayedReply(true);
            m_held.append(message());
        }
        return static_cast<uint>(received.size());
    }

private:
    QDBusConnection m_bus;
    QList<QDBusMessage> m_held;
};

} // namespace

class NotificationsTest : public QObject {
    Q_OBJECT

    NotificationService m_service;

    static bool Notify(const QString& title, const QString& text,
                       bridge::BalloonIcon icon = bridge::BalloonIcon::Info) {
        return SystemTrayHost().notify(title, text, icon);
    }
    // Until the program sends a notice (`sent`) or, once it knows the service gone, sends none;
    // each try that sends nothing costs nothing.
    static bool Eventually(bool sent, const QString& title, const QString& text,
                           bridge::BalloonIcon icon = bridge::BalloonIcon::Info) {
        return QTest::qWaitFor([&] { return Notify(title, text, icon) == sent; }, 5000);
    }

private slots:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    // In the order a desktop session may go through: no service yet, one that shows plain
    // text, one that reads markup in the body, one that stops answering.
    void withoutAServiceNothingIsSent() {
        QTest::qWait(100); // the program has asked the bus, and heard that nobody is there
        QVERIFY(!Notify(QStringLiteral("T"), QStringLiteral("X")));
        QTest::qWait(100);
        QVERIFY(m_service.received.isEmpty());
    }

    void aPlainTextServiceGetsTheTextAsItIs() {
        m_service.capabilities = {QStringLiteral("body")};
        QVERIFY(m_service.Register());
        QVERIFY(Eventually(true, QStringLiteral("体力 <满>"), QStringLiteral("<b>HP</b> & 5"),
                           bridge::BalloonIcon::Warning));
        QTRY_COMPARE(m_service.received.size(), 1);
        const Notice notice = m_service.received.takeFirst();
        QCOMPARE(notice.app, QStringLiteral("Varnel"));
        QCOMPARE(notice.icon, QStringLiteral("dialog-warning"));
        QCOMPARE(notice.summary, QStringLiteral("体力 <满>"));
        QCOMPARE(notice.body, QStringLiteral("<b>HP</b> & 5"));
    }

    void aServiceThatReadsMarkupGetsTheTextEscaped() {
        QVERIFY(m_service.Unregister());
        QVERIFY(Eventually(false, QStringLiteral("gone"), QStringLiteral("gone")));
        m_service.capabilities = {QStringLiteral("body"), QStringLiteral("body-markup")};
        QVERIFY(m_service.Register());
        QVERIFY(Eventually(true, QStringLiteral("T"), QStringLiteral("<a href=\"x\">HP</a> & 5")));
        QTRY_COMPARE(m_service.received.size(), 1);
        QCOMPARE(m_service.received.takeFirst().body,
                 QStringLiteral("&lt;a href=&quot;x&quot;&gt;HP&lt;/a&gt; &amp; 5"));
    }

    // A service that has stopped answering keeps a bounded number of notices waiting, and
    // nothing in the program waits for it.
    void aServiceThatDoesNotAnswerGetsABoundedNumber() {
        m_service.holdBack = true;
        int sent = 0;
        for (int i = 0; i < 3 * DesktopNotifications::MostUnanswered; ++i)
            sent += Notify(QStringLiteral("T"), QString::number(i)) ? 1 : 0;
        QCOMPARE(sent, DesktopNotifications::MostUnanswered);
        QTRY_COMPARE(m_service.received.size(), DesktopNotifications::MostUnanswered);
        m_service.AnswerAll();
        QVERIFY(Eventually(true, QStringLiteral("T"), QStringLiteral("after")));
        QTRY_COMPARE(m_service.received.size(), DesktopNotifications::MostUnanswered + 1);
    }

    // A StatusNotifierItem host would hand the balloons to the same service as they are: the
    // program sends them itself where a watcher is on the bus, and knows its clicks for what
    // they are.
    void aStatusNotifierItemTraysBalloonsAreNotifications() {
        const TrayHost host = SystemTrayHost();
        QVERIFY(!host.balloonsAreNotifications());
        QVERIFY(host.reportsDoubleClicks());
        const QString name = QStringLiteral("status-notifier-watcher");
        {
            QDBusConnection watcher =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            QVERIFY(watcher.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
            QVERIFY(host.balloonsAreNotifications());
            QVERIFY(!host.reportsDoubleClicks());
        }
        QDBusConnection::disconnectFromBus(name);
        QTRY_VERIFY(!host.balloonsAreNotifications());
    }
};

QTEST_GUILESS_MAIN(NotificationsTest)
#include "NotificationsTest.moc"
