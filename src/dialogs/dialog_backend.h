#pragma once

#include "dialogs/dialog_records.h"

#include <QIcon>
#include <QString>

#include <optional>

class QWidget;

// Turns a record into a dialog and the user's answer back into the record. Each dialog call blocks
// until the dialog closes and returns non-zero when the user confirmed (the record then holds the
// choice) and 0 when the user cancelled or the dialog failed (the record's outputs are then unspecified).
class DialogBackend {
public:
    virtual ~DialogBackend() = default;

    virtual int getOpenFileName(OpenFileRecord& record) = 0;
    virtual int getSaveFileName(OpenFileRecord& record) = 0;
    virtual int chooseColor(ColorRecord& record) = 0;
    virtual int chooseFont(FontRecord& record) = 0;

    // Vertical resolution, in dots per inch, of the screen the owner is on (the primary screen without
    // an owner).
    virtual int dotsPerInchY(QWidget* owner) = 0;
    // The face name that a font made from font really gets on the owner's screen; nothing when no such
    // font can be made.
    virtual std::optional<QString> textFace(QWidget* owner, const LogFont& font) = 0;

    // The folder chosen under root, or nothing when cancelled.
    virtual std::optional<QString> browseForFolder(QWidget* owner, const QString& root,
                                                   const QString& prompt) = 0;
    // Opens the help file; non-zero when it could be handed to a viewer.
    virtual int showHelp(QWidget* owner, const QString& helpFile, int command, int key) = 0;
    // A modal about box; non-zero when it was shown.
    virtual int showAbout(QWidget* owner, const QString& appName, const QString& text, const QIcon& icon) = 0;
};
