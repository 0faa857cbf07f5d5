#pragma once

#include <QDir>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// Serves the bundled demo site from a folder, on loopback only: GET and HEAD of plain files.
// "?delay=<milliseconds>" on any address holds its answer back that long; "?status=<code>"
// answers with that status (and "&empty" with no body).
class DemoServer : public QObject {
    Q_OBJECT
public:
    explicit DemoServer(QDir root, QObject* parent = nullptr);

    // Port 0 takes any free port. False when it cannot listen.
    bool Listen(quint16 port = 0);
    quint16 Port() const;
    QString Origin() const; // "http://127.0.0.1:<port>"

    // The paths requested so far, in order, and the same with their queries.
    const QStringList& Requests() const { return m_requests; }
    const QStringList& Targets() const { return m_targets; }
    // The Cookie header of each request, in the same order; empty where it had none.
    const QStringList& Cookies() const { return m_cookies; }
    // Holds back the answers to `path` for `ms` milliseconds from now on, as a slow server
    // would; 0 answers at once again.
    void HoldBack(const QString& path, int ms) { m_heldBack[path] = ms; }

signals:
    void Served(const QString& path);

private:
    void Answer(QTcpSocket* socket);

    QDir m_root;
    QTcpServer* m_server;
    QStringList m_requests;
    QStringList m_targets;
    QStringList m_cookies;
    QHash<QString, int> m_heldBack;
};
