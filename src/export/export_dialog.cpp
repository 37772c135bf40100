/*
 * Shows an export choice as a form and reads the form back as a choice, writing no file itself.
 * The constructor fills the controls from the initial choice and only then connects them, after
 * which the file name, format and quality follow one another. A change of format, whether made in
 * the list or by browse(), goes through onFormatChanged(), which adjusts the quality and the
 * name's extension. The caller takes the result from choice() once the dialog is accepted.
 */
#include "export/export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

ExportDialog::ExportDialog(const ExportChoice& initial, QWidget* parent)
    : QDialog(parent)
    , fileName(new QLineEdit(this))
    , format(new QComboBox(this))
    , quality(new QSpinBox(this))
    , lrc(new QCheckBox(QStringLiteral("LRC"), this))
    , srt(new QCheckBox(QStringLiteral("SRT"), this))
    , vtt(new QCheckBox(QStringLiteral("WebVTT"), this))
    , split(new QCheckBox(QStringLiteral("Делить на части не длиннее"), this))
    , splitMinutes(new QSpinBox(this))
    , fromCaret(new QRadioButton(QStringLiteral("С позиции курсора"), this))
    , wholeText(new QRadioButton(QStringLiteral("Весь текст"), this)) {
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Сохранить в аудиофайл"));
    fileName->setObjectName(QStringLiteral("fileName"));
    format->setObjectName(QStringLiteral("format"));
    quality->setObjectName(QStringLiteral("quality"));
    splitMinutes->setObjectName(QStringLiteral("splitMinutes"));
    // The fields whose label names a row of several controls say what they are themselves.
    fileName->setAccessibleName(QStringLiteral("Файл"));
    quality->setAccessibleName(QStringLiteral("Качество"));
    splitMinutes->setAccessibleName(QStringLiteral("Наибольшая длина части"));

    auto* browseButton = new QPushButton(QStringLiteral("Обзор…"), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileName, 1);
    fileRow->addWidget(browseButton);

    // The list shows the filter's text up to " (", so "Name (*.ext)" appears as "Name". The enum
    // value is kept as the item's data, and later lookups go by that rather than by position.
    for (AudioFormat kind : AudioFormats::all())
        format->addItem(AudioFormats::filter(kind).section(QStringLiteral(" ("), 0, 0), int(kind));
    quality->setRange(AudioFormats::MinQuality, AudioFormats::MaxQuality);
    quality->setSuffix(QStringLiteral(" из 10"));
    quality->setToolTip(QStringLiteral("1 — файл меньше, 10 — звук лучше"));

    auto* subtitles = new QHBoxLayout;
    subtitles->addWidget(lrc);
    subtitles->addWidget(srt);
    subtitles->addWidget(vtt);
    subtitles->addStretch();

    // A part can last from one minute to a whole day, 1440 minutes.
    splitMinutes->setRange(1, 24 * 60);
    splitMinutes->setSuffix(QStringLiteral(" мин"));
    auto* parts = new QHBoxLayout;
    parts->addWidget(split);
    parts->addWidget(splitMinutes);
    parts->addStretch();

    // Both radio buttons are children of the dialog, which is what makes them exclude each other;
    // no button group is needed.
    auto* range = new QHBoxLayout;
    range->addWidget(fromCaret);
    range->addWidget(wholeText);
    range->addStretch();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Файл:"), fileRow);
    form->addRow(QStringLiteral("Формат:"), format);
    form->addRow(QStringLiteral("Качество:"), quality);
    form->addRow(QStringLiteral("Субтитры:"), subtitles);
    form->addRow(QStringLiteral("Части:"), parts);
    form->addRow(QStringLiteral("Читать:"), range);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Сохранить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    fileName->setText(initial.target);
    // The folder is kept apart from the field, because the user may replace the whole path with a
    // bare name.
    folder_ = QFileInfo(initial.target).absolutePath();
    fileName->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    // findData gives -1 for a format that is not in the list, and the first entry is then chosen.
    format->setCurrentIndex(qMax(0, format->findData(int(initial.format))));
    quality->setValue(initial.quality > 0 ? initial.quality : AudioFormats::defaultQuality(initial.format));
    lrc->setChecked(initial.subtitles.contains(SubtitleFormat::Lrc));
    srt->setChecked(initial.subtitles.contains(SubtitleFormat::Srt));
    vtt->setChecked(initial.subtitles.contains(SubtitleFormat::WebVtt));
    split->setChecked(initial.splitMinutes > 0);
    // With no splitting the disabled box still offers 60 as a starting value. The range set above
    // clamps larger ones: 2000 would show as 1440.
    splitMinutes->setValue(initial.splitMinutes > 0 ? initial.splitMinutes : 60);
    // The toggled signal is not connected yet, so the first enabled state has to be set by hand;
    // the same goes for the quality below.
    splitMinutes->setEnabled(split->isChecked());
    (initial.fromCaret ? fromCaret : wholeText)->setChecked(true);
    quality->setEnabled(AudioFormats::hasQuality(initial.format));

    // Connecting after the fields are filled matters: otherwise selecting the initial format would
    // run onFormatChanged(), which could rewrite the file name the caller passed in.
    connect(format, &QComboBox::currentIndexChanged, this, &ExportDialog::onFormatChanged);
    connect(split, &QCheckBox::toggled, splitMinutes, &QWidget::setEnabled);
    connect(browseButton, &QPushButton::clicked, this, &ExportDialog::browse);
    // With a blank name the Save button does nothing and the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!fileName->text().trimmed().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Turns the number stored as the item's data back into the format.
AudioFormat ExportDialog::chosenFormat() const {
    return AudioFormat(format->currentData().toInt());
}

void ExportDialog::onFormatChanged() {
    const AudioFormat kind = chosenFormat();
    quality->setEnabled(AudioFormats::hasQuality(kind));
    // Each change of format replaces a quality the user had set with the new format's default. A
    // format without quality leaves the number as it was, only disabled.
    if (AudioFormats::hasQuality(kind))
        quality->setValue(AudioFormats::defaultQuality(kind));
    // The name follows the format, unless it has an extension of its own that is no sound format's.
    const QString name = fileName->text().trimmed();
    if (name.isEmpty())
        return;
    // A name such as "book.v2" is left alone, since "v2" is no sound format's extension.
    const QFileInfo info(name);
    if (!info.suffix().isEmpty() && !AudioFormats::fromFileName(name))
        return;
    // The extra 1 is the dot: "book.mp3" has 8 characters and a suffix of 3, so the first 4
    // remain, "book". A name without a suffix is kept whole.
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    fileName->setText(base + u'.' + AudioFormats::extension(kind));
}

void ExportDialog::browse() {
    QStringList filters;
    for (AudioFormat kind : AudioFormats::all())
        filters << AudioFormats::filter(kind);
    // This goes in as the filter to preselect and comes back as the one the user picked.
    QString selected = AudioFormats::filter(chosenFormat());
    // The replace question comes once, for every file the export writes, when it starts.
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в аудиофайл"),
                                                        fileName->text(), filters.join(QStringLiteral(";;")),
                                                        &selected, QFileDialog::DontConfirmOverwrite);
    // An empty answer means the user cancelled, and the form stays as it was.
    if (chosen.isEmpty())
        return;
    // The filter's format is applied first, so that a name without a sound extension gets that
    // format's one below.
    for (AudioFormat kind : AudioFormats::all()) {
        if (AudioFormats::filter(kind) == selected)
            format->setCurrentIndex(format->findData(int(kind)));
    }
    QString name = chosen;
    // A recognised extension in the name overrules the filter, because it is applied last. Other
    // names are extended, not cut: "story.v2" keeps its "v2" and gets the format's extension after
    // it.
    if (!AudioFormats::fromFileName(name))
        name += u'.' + AudioFormats::extension(chosenFormat());
    else if (const auto named = AudioFormats::fromFileName(name))
        format->setCurrentIndex(format->findData(int(*named)));
    // The name is set last because changing the format above runs onFormatChanged(), which edits
    // the name still in the field; this puts the chosen path over it.
    fileName->setText(name);
}

ExportChoice ExportDialog::choice() const {
    ExportChoice choice;
    // A bare name goes into the folder the dialog opened with.
    const QString typed = fileName->text().trimmed();
    // With "/music" as the folder, "a.mp3" becomes "/music/a.mp3", while an absolute path is kept.
    // An empty name stays empty rather than becoming the folder itself, and ExportCommand::run()
    // treats it as a cancel.
    choice.target = typed.isEmpty() || QFileInfo(typed).isAbsolute() ? typed : QDir(folder_).filePath(typed);
    choice.format = chosenFormat();
    // The quality is handed over even when its box is disabled for the format.
    choice.quality = quality->value();
    if (lrc->isChecked())
        choice.subtitles << SubtitleFormat::Lrc;
    if (srt->isChecked())
        choice.subtitles << SubtitleFormat::Srt;
    if (vtt->isChecked())
        choice.subtitles << SubtitleFormat::WebVtt;
    // Zero stands for a single file, so the number left in the disabled box is not passed on.
    choice.splitMinutes = split->isChecked() ? splitMinutes->value() : 0;
    choice.fromCaret = fromCaret->isChecked();
    return choice;
}
