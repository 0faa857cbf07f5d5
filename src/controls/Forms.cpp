/*
 * Defines the program-wide pointers, which are null until something assigns them.
 */
#include "Forms.h"

ApplicationObject* Application = nullptr;
LauncherForm* Form1 = nullptr;
GameForm* Form2 = nullptr;
QWidget* Form3 = nullptr;
