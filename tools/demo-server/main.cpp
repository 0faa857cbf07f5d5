// Serves the demo site on 127.0.0.1 until ended:
//   varnel-demo-server <site folder> <port> [requests file]
// With a requests file, each request's address (path and query) is added to it as a line, for
// tests that drive the real program from outside and read what its pages asked for.
#include "DemoServer.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: varnel-demo-server <site folder> <port> [requests file]\n");
        return 2;
    }
    DemoServer server{QDir(QString::fromLocal8Bit(argv[1]))};
    QFile requests(argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    if (argc == 4) {
        if (!requests.open(QIODevice::Append)) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        QObject::connect(&server, &DemoServer::Served, &requests, [&] {
            requests.write(server.Targets().constLast().toUtf8() + '\n');
            requests.flush();
        });
    }
    if (!server.Listen(static_cast<quint16>(QByteArray(argv[2]).toUShort()))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", argv[2]);
        return 1;
    }
    std::printf("demo site on %s\n", qPrintable(server.Origin()));
    std::fflush(stdout);
    return app.exec();
}
