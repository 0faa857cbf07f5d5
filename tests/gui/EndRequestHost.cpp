// A process that asks to be told of requests to end, for the tests of what a request from outside
// does to a program whose window thread is busy.
//
//   end_request_host idle|busy
//
// Prints "ready" once the requests are watched. The first request read prints "ending" and the
// process returns 0. busy: the window thread sleeps for two seconds first, so no request is read
// until then.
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
            std::this_thread::sleep_for(std::chrono::seconds(2));
    });
    return app.exec();
}
