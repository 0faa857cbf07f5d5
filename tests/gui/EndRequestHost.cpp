// A process that asks to be told of requests to end, for the tests of what a request from outside
// does to a program whose window thread is busy.
//
//   end_request_host idle|busy|stuck
//
// Prints "ready" once the requests are watched. The first request read prints "ending" and the
// process returns 0. busy: the window thread sleeps for two seconds first, so no request is read
// until then; stuck: for eight.
#include "ProcessSetup.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int sleepSeconds = argc < 2                              ? 0
                             : std::strcmp(argv[1], "busy") == 0  ? 2
                             : std::strcmp(argv[1], "stuck") == 0 ? 8
                                                                  : 0;
    OnEndRequest(&app, [] {
        std::puts("ending");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, [sleepSeconds] {
        std::puts("ready");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(sleepSeconds));
    });
    return app.exec();
}
