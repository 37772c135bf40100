#pragma once

class QWidget;

// Ends the program as closing its window does, so that the Unload keeps a pasted text and the place:
// when the desktop session ends (the session manager's commitDataRequest closes the window) and when the
// process gets SIGTERM or SIGHUP (the window is closed through the event loop, then the application
// quits). A second signal of the same kind ends the process at once, should the closing hang.
//
// One window at a time: a later call takes the handling over; destroying the window gives the two
// signals back the actions they had before.
void closeOnTermination(QWidget& window);
