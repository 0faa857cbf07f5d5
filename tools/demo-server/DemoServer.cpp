#include "DemoServer.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

DemoServer::DemoServer(QDir root, QObject* parent)
    : QObject(parent), m_root(std::move(root)), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            // The socket deletes itself on disconnect, which also drops timers that use it as
            // their context.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
        }
    });
}

bool DemoServer::Listen(quint16 port) {
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 DemoServer::Port() const {
    return m_server->serverPort();
}

QString DemoServer::Origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(Port());
}

void DemoServer::Answer(QTcpSocket* socket) {
    // Requests are small and carry no body; wait for the whole head before answering.
    QByteArray buffered = socket->property("buffered").toByteArray() + socket->readAll();
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffered", buffered);
        return;
    }
    socket->setProperty("buffered", buffered.mid(end + 4));
    const QList<QByteArray> head = buffered.left(end).split('\n');
    const QList<QByteArray> requestLine = head.value(0).trimmed().split(' ');
    QString cookie;
    for (const QByteArray& line : head.mid(1))
        if (line.toLower().startsWith("cookie:"))
            cookie = QString::fromLatin1(line.mid(7).trimmed());
    m_cookies.append(cookie);
    const QByteArray method = requestLine.value(0);
    const QString path = QUrl::fromPercentEncoding(requestLine.value(1).split('?').value(0));
    m_requests.append(path);
    m_targets.append(QString::fromUtf8(requestLine.value(1)));
    emit Served(path);

    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray type = "text/plain";
    QByteArray caching = "no-cache";
    const QString clean = QDir::cleanPath(path);
    QString file = m_root.filePath(clean.mid(1));
    if (QFileInfo(file).isDir())
        file = QDir(file).filePath(QStringLiteral("index.html"));
    QFile f(file);
    if (method != "GET" && method != "HEAD") {
        status = "405 Method Not Allowed";
    } else if (!clean.startsWith(QLatin1Char('/')) || clean.contains(QLatin1String("/..")) ||
               !f.open(QIODevice::ReadOnly)) {
        status = "404 Not Found";
        body = "not found\n";
    } else {
        body = f.readAll();
        type = QMimeDatabase().mimeTypeForFile(file).name().toLatin1();
        if (type.startsWith("text/"))
            type += "; charset=utf-8";
        // Pages are looked at afresh each time, the files they use are kept for a while.
        if (!file.endsWith(QLatin1String(".html")))
            caching = "max-age=600";
    }
    // "?status=<code>" answers with that status, as a server in trouble does: with the page
    // asked for as its own word to the players, or with nothing at all where "empty" is there too.
    const QUrlQuery query(QUrl(QString::fromUtf8(requestLine.value(1))));
    if (const int code = query.queryItemValue("status").toInt(); code >= 100 && code < 600) {
        status = QByteArray::number(code) + " Status";
        if (query.hasQueryItem("empty"))
            body.clear();
    }
    QByteArray reply = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                       "\r\nContent-Length: " + QByteArray::number(body.size()) +
                       "\r\nCache-Control: " + caching + "\r\nConnection: keep-alive\r\n\r\n";
    if (method != "HEAD")
        reply += body;
    // "?delay=<ms>" holds the answer back, as a slow network would; "?slow=<ms>" sends the
    // headers and the first half of the body at once and the rest that much later, as a slow
    // download arrives.
    const int delay = std::max(query.queryItemValue("delay").toInt(), m_heldBack.value(path));
    const int slow = query.queryItemValue("slow").toInt();
    const qsizetype bodySent = method != "HEAD" ? body.size() : 0;
    const qsizetype now = slow > 0 ? reply.size() - bodySent / 2 : reply.size();
    const auto send = [socket, reply, now, slow] {
        socket->write(reply.left(now));
        if (now < reply.size())
            QTimer::singleShot(slow, socket,
                               [socket, rest = reply.mid(now)] { socket->write(rest); });
    };
    if (delay > 0)
        QTimer::singleShot(delay, socket, send);
    else
        send();
}
