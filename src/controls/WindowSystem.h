#pragma once

// What the window system does with this program's windows.

// Whether it composites them: draws each into a picture of its own and blends them onto the
// screen by their alpha. Every Wayland session does; on X11 a compositing manager does when one
// runs as the program starts. Windows' own (region-cut) windows are taken as not composited.
bool WindowsComposited();

// Whether a window may place itself: X11 and Windows take a window's position from the program
// (a Wayland compositor's X server too); a Wayland compositor places its own windows and ignores
// the position asked for.
bool WindowsPlacedByProgram();

// Whether a window that is to fill the work area asks the window system for its maximised state
// rather than take the work area's geometry: where the program cannot know the work area. A
// Wayland compositor keeps its panels' strips to itself; its X server's window manager may not
// announce them (no work area on the root window, as under weston and sway), where it maximises.
bool WindowsMaximisedBySystem();

// Whether the window system moves a window by the pointer's travel from the moment the move is
// asked for, and overrides what the program moved meanwhile: every Wayland compositor, for its X
// server's windows too. There a move is asked for at the press, so that the window keeps up with
// the pointer from the start.
bool WindowsMovedFromRequest();
