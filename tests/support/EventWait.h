#pragma once

#include <QEventLoop>
#include <QTimer>
#include <functional>

// Runs the event loop until `condition` holds, for at most `ms`; whether it came to hold. The
// loop never sleeps, as the program's own does not: QTest's waits sleep between their rounds,
// and the browser engine, whose work runs through the same loop, then takes several times as
// long over everything.
inline bool RunUntil(const std::function<bool()>& condition, int ms) {
    if (condition())
        return true;
    QEventLoop loop;
    bool held = false;
    // One look at a time: a condition that waits itself (for a page's answer) runs the loop too.
    QTimer poll;
    poll.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            held = true;
            loop.quit();
        } else {
            poll.start(10);
        }
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return held || condition();
}

// Runs the event loop for `ms`.
inline void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
