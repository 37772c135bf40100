#pragma once

#include <functional>

class TextView;
class StatusBar;

// The paste command: the clipboard's plain text replaces the whole document. Every step is contained.
// CurrentFile and CodePageTag stay as they were and nothing is stored: the file label "Clipboard" is the
// only record that the text was pasted.
void pasteFromClipboard(TextView& view, StatusBar& status, const std::function<void()>& applySavedAppearance);
