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
// the process dying on the spot. After the first request, SIGTERM and SIGINT end the process at
// once and further hang-ups are ignored.
void OnEndRequest(QObject* context, std::function<void()> onRequest);
