#pragma once

class Form1;

// The Unload event: geometry, the pasted text with its place, the caret, then the find dialog. A
// failing step does not stop the others, so one unwritable file never costs the reading position; once
// all have run, the failures are shown together in one message, each cause once (a settings file that
// cannot be written fails every step that writes it).
void RunUnload(Form1& form);
