// X11 and Wayland deliver no system commands as messages of their own: nothing to feed.
#include "NativeMessages.h"

void InstallNativeMessageFeed(TApplication&) {}
