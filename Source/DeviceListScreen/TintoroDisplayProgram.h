#pragma once

// The calibration program from start to end: builds every long-lived object on the GUI thread,
// shows the main window with the display wizard started, runs the event loop and takes
// everything down again. Returns the process exit code.
int execute(int argc, char *argv[]);
