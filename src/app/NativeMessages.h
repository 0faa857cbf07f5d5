#pragma once

class TApplication;

// Feeds the window system's own messages that have no Qt event (WM_SYSCOMMAND on Windows) to
// the application's message filter. One implementation per platform.
void InstallNativeMessageFeed(TApplication& app);
