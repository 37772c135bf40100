#pragma once

class Form1;

// The Unload event: geometry, the pasted text with its place, the caret, then the find dialog. A
// failing step is shown and the remaining steps still run, so one unwritable file never costs the
// reading position.
void RunUnload(Form1& form);
