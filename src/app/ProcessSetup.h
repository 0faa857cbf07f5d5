#pragma once

#include <functional>

class QObject;

// What the process settles with the system it runs on: how many files it may hold open, and
// how it answers a request to end from outside.

// Raises the process's limit of open files to the most the system allows it: the browser
// engine and the bridge servers draw on the one limit.
void RaiseDescriptorLimit();

// Calls `onRequest` on the window thread, as an event of `context`, when the session or the
// user asks the process to end from outside (on POSIX: SIGTERM, SIGHUP and SIGINT), in place of
// the process dying on the spot, once however many requests come. A request that comes 5 s or
// more after the first, the end still under way, ends the process at once.
void OnEndRequest(QObject* context, std::function<void()> onRequest);

// Calls `endNow` where the system ends the process as soon as the program has answered it: on
// Windows, at WM_ENDSESSION (the user logs off, the system shuts down), when the windows have
// been told to close but nothing after the message loop would run. Everything the program does
// at its end has to be done by the time `endNow` returns, which it need not: the message loop is
// then told to quit.
// Once, while `context` lives. Nothing on POSIX, where the session's end comes as a signal.
void OnSessionEnd(QObject* context, std::function<void()> endNow);
