#include "ProcessSetup.h"

// Windows counts no open files per process that the program could raise, and asks a program's
// windows to close when the session ends (WM_QUERYENDSESSION, WM_CLOSE), which the windows
// answer themselves.

void RaiseDescriptorLimit() {}

void OnEndRequest(QObject*, std::function<void()>) {}
