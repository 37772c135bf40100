#pragma once

class Form1;

// Waits until the file that the window is reading in (at startup, or for the open command) is in the
// view or has failed; false on time-out.
bool waitForText(Form1& form, int timeoutMs = 60000);
