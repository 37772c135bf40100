/*
 * Both commands fill a dialog object from the view, show it, put its values back on the view and
 * store them as text settings. Whether the user cancelled is not checked here, so the values
 * filled in beforehand matter: they are what an untouched dialog gives back.
 */
#include "mainwindow/appearance_commands.h"

#include "core/containment.h"
#include "core/vb_conversions.h"
#include "dialogs/cdlg_ex.h"
#include "document/text_view.h"
#include "mainwindow/reading_place.h"
#include "mainwindow/settings_store.h"

#include <QScopeGuard>

namespace {
// ApplySavedAppearance later hands these words to the view's setters as text.
QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

void backgroundColourCommand(TextView& view, CdlgEx& dialog, QWidget* owner, const QString& app,
                             const QString& section) {
    dialog.setHOwner(owner);
    dialog.setRGBResult(view.BackColor());
    dialog.ShowColor();
    view.setBackColor(dialog.RGBResult());
    // Reads the colour back from the view, so the setting matches what the view holds; it is
    // stored signed because it is read as a qint32.
    SaveSetting(app, section, QStringLiteral("BackColor"), Str(qint32(view.BackColor())));
}

void fontCommand(TextView& view, CdlgEx& dialog, QWidget* owner, const QString& app, const QString& section,
                 ReadingPlace& place) {
    view.SetFocus();
    const int caret = view.SelStart();
    // Declared before the guard below and so destroyed after it: the caret is back before the hold
    // ends.
    const ReadingPlace::Hold userCaret(place, caret);
    // A failure abandons the command; the caret still goes back where it was.
    const auto restoreCaret = qScopeGuard([&] { contained([&] { view.setSelStart(caret); }); });
    // The Sel properties act on the selection, so selecting everything applies the choice to the
    // whole text.
    view.setSelStart(0);
    view.setSelLength(view.textLength());

    dialog.setBold(view.SelBold());
    dialog.setFontName(view.SelFontName());
    dialog.setFontSize(view.SelFontSize());
    dialog.setItalic(view.SelItalic());
    dialog.setStrikeThru(view.SelStrikeThru());
    dialog.setUnderline(view.SelUnderline());
    dialog.setRGBResult(view.SelColor());
    dialog.setHOwner(owner);
    dialog.ShowFont();

    {
        const TextView::FormatBatch batch(view);
        view.setSelBold(dialog.Bold());
        view.setSelFontName(dialog.FontName());
        view.setSelFontSize(dialog.FontSize());
        view.setSelItalic(dialog.Italic());
        view.setSelStrikeThru(dialog.StrikeThru());
        view.setSelUnderline(dialog.Underline());
        view.setSelColor(dialog.RGBResult());
    }

    // Reached only when the view has taken the values; an exception above leaves the stored
    // settings as they were.
    SaveSetting(app, section, QStringLiteral("Bold"), boolText(dialog.Bold()));
    SaveSetting(app, section, QStringLiteral("FontName"), dialog.FontName());
    SaveSetting(app, section, QStringLiteral("FontSize"), Str(dialog.FontSize()));
    SaveSetting(app, section, QStringLiteral("Italic"), boolText(dialog.Italic()));
    SaveSetting(app, section, QStringLiteral("StrikeThru"), boolText(dialog.StrikeThru()));
    SaveSetting(app, section, QStringLiteral("Underline"), boolText(dialog.Underline()));
    SaveSetting(app, section, QStringLiteral("Color"), Str(qint32(dialog.RGBResult())));
}
