#pragma once

#include "export/audio_format.h"
#include "export/subtitle_writer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// What the user chose in the save dialog.
struct ExportChoice {
    QString target;
    AudioFormat format = AudioFormat::Mp3;
    int quality = AudioFormats::DefaultQuality(AudioFormat::Mp3);
    QList<SubtitleFormat> subtitles;
    int splitMinutes = 0; // 0: one file
    bool fromCaret = true;
};

// The user's answers to the export command's questions: the edge at which tests give their own.
class ExportQuestions {
public:
    virtual ~ExportQuestions() = default;
    // The save dialog, filled in with initial; nothing when the user cancels.
    virtual std::optional<ExportChoice> Ask(const ExportChoice& initial) = 0;
    // Whether these existing files may be replaced.
    virtual bool ConfirmReplace(const QStringList& files) = 0;
};

// The real dialogs, over parent.
class DialogExportQuestions : public ExportQuestions {
public:
    explicit DialogExportQuestions(QWidget* parent)
        : parent_(parent) {}
    std::optional<ExportChoice> Ask(const ExportChoice& initial) override;
    bool ConfirmReplace(const QStringList& files) override;

private:
    QWidget* parent_;
};

// Test double: answers as told, and remembers what it was asked.
class ScriptedExportQuestions : public ExportQuestions {
public:
    std::optional<ExportChoice> answer;
    bool replace = false;
    QList<ExportChoice> asked;
    QList<QStringList> confirmations;

    std::optional<ExportChoice> Ask(const ExportChoice& initial) override {
        asked << initial;
        return answer;
    }
    bool ConfirmReplace(const QStringList& files) override {
        confirmations << files;
        return replace;
    }
};
