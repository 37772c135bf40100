#include "dialogs/qt_dialog_backend.h"

#include "core/ole_color.h"
#include "dialogs/text_colour_box.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

#include <cstdlib>
#include <limits>

namespace {

// Modal to the owner's window when there is an owner, else to the whole program: the object's records
// are shared, so no second dialog of it may start while one is open.
void makeModal(QDialog& dialog, QWidget* owner) {
    dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
}

int runFileDialog(OpenFileRecord& record, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(record.owner);
    makeModal(dialog, record.owner);
    dialog.setAcceptMode(mode);
    // Without "file must exist" the open dialog accepts any name typed.
    const bool mustExist = mode == QFileDialog::AcceptOpen && (record.flags & OpenFileRecord::FileMustExist);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave && !(record.flags & OpenFileRecord::OverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!record.title.isEmpty())
        dialog.setWindowTitle(record.title);
    dialog.setDefaultSuffix(record.defaultExt);
    dialog.setDirectory(record.initialDir);
    const QString name = textUpToNul(record.file).value_or(QString());
    if (!name.isEmpty())
        dialog.selectFile(name);
    const QStringList filters = nameFiltersOf(record.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (record.filterIndex >= 1 && record.filterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(record.filterIndex - 1));
    }
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const QString path = QDir::cleanPath(dialog.selectedFiles().value(0));
    // A path too long for the buffer cannot be handed back: the dialog fails, naming it.
    if (path.isEmpty() || !putChosenFile(record, path))
        return 0;
    // A confirmed choice moves the current folder to the file's folder: the open command remembers the
    // current folder as the place to start next time.
    if (!(record.flags & OpenFileRecord::NoChangeDir))
        QDir::setCurrent(QFileInfo(path).absolutePath());
    return 1;
}

// tenthsOfPoint, when positive, is the exact size; otherwise the height of the record gives it.
QFont fontOf(const LogFont& logFont, int tenthsOfPoint, int dpi) {
    QFont font;
    if (!logFont.faceName.isEmpty())
        font.setFamily(logFont.faceName);
    if (tenthsOfPoint > 0)
        font.setPointSizeF(tenthsOfPoint / 10.0);
    else if (logFont.height != 0 && dpi > 0)
        font.setPointSizeF(std::abs(logFont.height) * 72.0 / dpi);
    if (logFont.weight > 0)
        font.setWeight(QFont::Weight(qBound(1, logFont.weight, 1000)));
    font.setItalic(logFont.italic != 0);
    font.setUnderline(logFont.underline != 0);
    font.setStrikeOut(logFont.strikeOut != 0);
    return font;
}

// The family's style closest to weight and italic, plain before condensed or other variants (the shorter
// name). The font dialog needs a real style name: one it does not know ("Normal" for a family whose
// regular style is "Book") makes it start with the family's first style, which may well be italic.
QString closestStyle(const QString& family, int weight, bool italic) {
    QString best;
    qint64 bestScore = std::numeric_limits<qint64>::max();
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont font = QFontDatabase::font(family, style, 12);
        const qint64 score = qint64(font.italic() != italic) * 1000000 +
                             std::abs(font.weight() - weight) * 1000 + style.size();
        if (score < bestScore) {
            bestScore = score;
            best = style;
        }
    }
    return best;
}

// The effects box of the font dialog is the group that holds its check boxes; the colour list goes there.
QGroupBox* effectsBoxOf(QFontDialog& dialog) {
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        if (!box->findChildren<QCheckBox*>().isEmpty() && box->layout())
            return box;
    }
    return nullptr;
}

TextColourBox* addColourList(QFontDialog& dialog, quint32 colour) {
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Цвет:"), row);
    auto* colours = new TextColourBox(row);
    colours->setObjectName(QStringLiteral("textColour"));
    colours->setColour(colour);
    label->setBuddy(colours);
    rowLayout->addWidget(label);
    rowLayout->addWidget(colours, 1);
    // The sample shows the text in the colour chosen.
    if (auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
        const auto showColour = [sample, colours] {
            QPalette palette = sample->palette();
            palette.setColor(QPalette::Text, OleColor::rgb(colours->colour()));
            sample->setPalette(palette);
        };
        QObject::connect(colours, &QComboBox::currentIndexChanged, sample, showColour);
        showColour();
    }
    if (QGroupBox* effects = effectsBoxOf(dialog))
        effects->layout()->addWidget(row);
    else
        dialog.layout()->addWidget(row);
    return colours;
}

} // namespace

QStringList nameFiltersOf(const QString& filterList) {
    QStringList filters;
    const QStringList items = filterList.split(QChar(u'\0'));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QString& description = items.at(i);
        const QString& patterns = items.at(i + 1);
        if (description.isEmpty() || patterns.isEmpty())
            break;
        filters.append(
            QStringLiteral("%1 (%2)").arg(description, QString(patterns).replace(QChar(u';'), QChar(u' '))));
    }
    return filters;
}

int QtDialogBackend::getOpenFileName(OpenFileRecord& record) {
    return runFileDialog(record, QFileDialog::AcceptOpen);
}

int QtDialogBackend::getSaveFileName(OpenFileRecord& record) {
    return runFileDialog(record, QFileDialog::AcceptSave);
}

int QtDialogBackend::chooseColor(ColorRecord& record) {
    // Qt keeps one set of custom colours for the whole program; the record's block replaces it.
    const int customCount = qMin(QColorDialog::customCount(), int(record.customColors.size()));
    for (int i = 0; i < customCount; ++i)
        QColorDialog::setCustomColor(i, OleColor::rgb(record.customColors[i]));
    QColorDialog dialog(record.owner);
    makeModal(dialog, record.owner);
    // The colour dialog always shows its full form and has no help button.
    if (record.flags & ColorRecord::RgbInit)
        dialog.setCurrentColor(OleColor::rgb(record.rgbResult));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    record.rgbResult = OleColor::fromColor(dialog.selectedColor());
    for (int i = 0; i < customCount; ++i)
        record.customColors[i] = OleColor::fromColor(QColorDialog::customColor(i));
    return 1;
}

int QtDialogBackend::chooseFont(FontRecord& record) {
    const int dpi = dotsPerInchY(record.owner);
    QFontDialog dialog(record.owner);
    makeModal(dialog, record.owner);
    // Our own widget, so that the colour list can be added.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // The exact size when the record has one: a size rounded to whole pixels and back would drift, and a
    // dialog confirmed without a change must give the size it was given.
    QFont initial = fontOf(record.logFont, record.pointSize, dpi);
    const QString style = closestStyle(QFontInfo(initial).family(), initial.weight(), initial.italic());
    if (!style.isEmpty())
        initial.setStyleName(style);
    dialog.setCurrentFont(initial);
    TextColourBox* colours = nullptr;
    if (record.flags & FontRecord::Effects)
        colours = addColourList(dialog, record.colors);
    if (dialog.exec() != QDialog::Accepted)
        return 0;

    const QFont chosen = dialog.selectedFont();
    double points = chosen.pointSizeF();
    if (points <= 0)
        points = QFontInfo(chosen).pointSizeF();
    record.logFont.faceName = chosen.family();
    record.logFont.height = qRound(points * dpi / 72.0);
    record.logFont.weight = chosen.weight();
    record.logFont.italic = chosen.italic() ? 1 : 0;
    record.logFont.underline = chosen.underline() ? 1 : 0;
    record.logFont.strikeOut = chosen.strikeOut() ? 1 : 0;
    record.pointSize = qRound(points * 10);
    record.fontType = FontRecord::ScreenType |
                      (chosen.bold() ? FontRecord::BoldType : FontRecord::RegularType) |
                      (chosen.italic() ? quint32(FontRecord::ItalicType) : 0u);
    if (colours)
        record.colors = colours->colour();
    return 1;
}

int QtDialogBackend::dotsPerInchY(QWidget* owner) {
    if (owner)
        return owner->logicalDpiY();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

std::optional<QString> QtDialogBackend::textFace(QWidget* owner, const LogFont& font) {
    // The font matcher always finds some face; its family is the one the text really gets.
    return QFontInfo(fontOf(font, 0, dotsPerInchY(owner))).family();
}

std::optional<QString> QtDialogBackend::browseForFolder(QWidget* owner, const QString& root,
                                                        const QString& prompt) {
    // The folder dialog starts at root; the user may leave it.
    const QString folder = QFileDialog::getExistingDirectory(owner, prompt, root);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

int QtDialogBackend::showHelp(QWidget* owner, const QString& helpFile, int command, int key) {
    // The system's viewer shows the whole file: there is no topic to open or viewer to close.
    Q_UNUSED(owner);
    Q_UNUSED(command);
    Q_UNUSED(key);
    if (helpFile.isEmpty())
        return 0;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile)) ? 1 : 0;
}

int QtDialogBackend::showAbout(QWidget* owner, const QString& appName, const QString& text,
                               const QIcon& icon) {
    if (icon.isNull()) {
        QMessageBox::about(owner, appName, text);
        return 1;
    }
    QMessageBox box(owner);
    box.setWindowTitle(appName);
    box.setText(text);
    box.setIconPixmap(icon.pixmap(64));
    box.exec();
    return 1;
}
