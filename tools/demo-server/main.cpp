// Serves the demo site on 127.0.0.1 until ended: varnel-demo-server <site folder> <port>
#include "DemoServer.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: varnel-demo-server <site folder> <port>\n");
        return 2;
    }
    DemoServer server{QDir(QString::fromLocal8Bit(argv[1]))};
    if (!server.Listen(static_cast<quint16>(QByteArray(argv[2]).toUShort()))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", argv[2]);
        return 1;
    }
    std::printf("demo site on %s\n", qPrintable(server.Origin()));
    std::fflush(stdout);
    return app.exec();
}
