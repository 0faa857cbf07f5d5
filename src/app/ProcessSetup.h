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
