#pragma once

// Whether the window system composites this program's windows: draws each into a picture of its
// own and blends them onto the screen by their alpha. Every Wayland session does; on X11 a
// compositing manager does when one runs as the program starts. Windows' own (region-cut)
// windows are taken as not composited.
bool WindowsComposited();
