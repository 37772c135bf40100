/*
 * Answers dialogs without showing a window: a call is logged, the incoming record saved, and an
 * answer popped from the queue for its kind. Open and save draw on one queue, so their answers go
 * out in the order the two are called. Help, about and the font queries have no queue and answer
 * from plain fields or constants.
 */
#include "dialogs/scripted_dialog_backend.h"

namespace {

// Takes the next answer; false for a cancel.
template <class T> bool next(std::deque<std::optional<T>>& script, T& answer) {
    if (script.empty())
        return false;
    const bool chosen = script.front().has_value();
    if (chosen)
        answer = *script.front();
    // Popped only after the copy, since front() refers into the element being removed. An empty
    // optional is used up too: {nullopt, x} cancels once, then gives x.
    script.pop_front();
    return chosen;
}

} // namespace

int ScriptedDialogBackend::getOpenFileName(OpenFileRecord& record) {
    calls.append(QStringLiteral("open"));
    return playFile(record);
}

int ScriptedDialogBackend::getSaveFileName(OpenFileRecord& record) {
    calls.append(QStringLiteral("save"));
    return playFile(record);
}

int ScriptedDialogBackend::playFile(OpenFileRecord& record) {
    fileRecords.push_back(record);
    QString path;
    // putChosenFile runs only when there is an answer; if it returns false the caller sees 0, as
    // for a cancel, yet the answer is spent.
    return next(files, path) && putChosenFile(record, path) ? 1 : 0;
}

int ScriptedDialogBackend::chooseColor(ColorRecord& record) {
    calls.append(QStringLiteral("colour"));
    colourRecords.push_back(record);
    quint32 colour = 0;
    if (!next(colours, colour))
        return 0;
    record.rgbResult = colour;
    record.customColors[0] = colour;
    return 1;
}

int ScriptedDialogBackend::chooseFont(FontRecord& record) {
    calls.append(QStringLiteral("font"));
    fontRecords.push_back(record);
    FontChoice choice;
    if (!next(fonts, choice))
        return 0;
    record.logFont.faceName = choice.faceName;
    record.logFont.weight = choice.weight;
    record.logFont.italic = choice.italic ? 1 : 0;
    record.logFont.underline = choice.underline ? 1 : 0;
    record.logFont.strikeOut = choice.strikeOut ? 1 : 0;
    record.pointSize = choice.pointSize;
    record.colors = choice.colour;
    // Taken from boldType, not from weight: weight 700 with boldType false still reports
    // RegularType.
    record.fontType =
        FontRecord::ScreenType | (choice.boldType ? FontRecord::BoldType : FontRecord::RegularType);
    return 1;
}

int ScriptedDialogBackend::dotsPerInchY(QWidget* owner) {
    dpiOwners.push_back(owner);
    return dpi;
}

std::optional<QString> ScriptedDialogBackend::textFace(QWidget*, const LogFont& font) {
    if (fontCreationFails)
        return std::nullopt;
    return realFace.isEmpty() ? font.faceName : realFace;
}

std::optional<QString> ScriptedDialogBackend::browseForFolder(QWidget*, const QString&, const QString&) {
    calls.append(QStringLiteral("folder"));
    QString folder;
    if (!next(folders, folder))
        return std::nullopt;
    return folder;
}

int ScriptedDialogBackend::showHelp(QWidget*, const QString&, int, int) {
    calls.append(QStringLiteral("help"));
    return helpResult;
}

int ScriptedDialogBackend::showAbout(QWidget*, const QString&, const QString&, const QIcon&) {
    calls.append(QStringLiteral("about"));
    return 1;
}
