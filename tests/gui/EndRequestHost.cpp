// A process that asks to be told of requests to end, for the tests of what a request from outside
// does to a program whose window thread is busy.
//
//   end_request_host idle|busy
//
// Prints "ready" once the requests are watched. idle: the first request prints "ending" and the
// process returns 0. busy: the window thread sleeps for a minute first, so no request is read.
#include "ProcessSetup.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool busy = argc > 1 && std::strcmp(argv[1], "busy") == 0;
    OnEndRequest(&app, [] {
        std::puts("ending");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, [busy] {
        std::puts("ready");
        std::fflush(stdout);
        if (busy)
            std::this_thread::sleep_for(std::chrono::minutes(1));
    });
    return app.exec();
}
