#pragma once

#include "export/export_choice.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The save dialog of "Сохранить в аудиофайл…": the file (typed, or chosen with "Обзор…"), its format
// and quality, subtitles, parts, and whether speech starts at the caret or at the start of the text.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(const ExportChoice& initial, QWidget* parent = nullptr);

    ExportChoice choice() const;

    QLineEdit* fileName;
    QComboBox* format;
    QSpinBox* quality;
    QCheckBox* lrc;
    QCheckBox* srt;
    QCheckBox* vtt;
    QCheckBox* split;
    QSpinBox* splitMinutes;
    QRadioButton* fromCaret;
    QRadioButton* wholeText;

private:
    void onFormatChanged();
    void browse();
    AudioFormat chosenFormat() const;

    QString folder_;
};
