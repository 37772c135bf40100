#pragma once

#include <QString>

class CdlgEx;
class QWidget;
class ReadingPlace;
class TextView;

// The background-colour and font commands. Both store what the dialog object holds afterwards, on a
// cancel too; their failures are not contained (the caller's guard shows them). The font command has
// the whole text selected while its dialog is open; place keeps the user's caret as the reading position
// meanwhile.
void backgroundColourCommand(TextView& view, CdlgEx& dialog, QWidget* owner, const QString& app,
                             const QString& section);
void fontCommand(TextView& view, CdlgEx& dialog, QWidget* owner, const QString& app, const QString& section,
                 ReadingPlace& place);
