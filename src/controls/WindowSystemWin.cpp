#include "WindowSystem.h"

// A window's region cuts it on every Windows desktop: no alpha is needed for a colour key.
bool WindowsComposited() {
    return false;
}

bool WindowsPlacedByProgram() {
    return true;
}

bool WindowsMaximisedBySystem() {
    return false;
}

bool WindowsMovedFromRequest() {
    return false;
}
