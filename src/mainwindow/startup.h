#pragma once

class Form1;

// The Load event of the main window: the startup sequence in its fixed order. Returns false when a
// failure that is not contained ended it (the message has been shown).
bool RunStartup(Form1& form);
