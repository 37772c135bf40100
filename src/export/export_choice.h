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
    int quality = AudioFormats::defaultQuality(AudioFormat::Mp3);
    QList<SubtitleFormat> subtitles;
    int splitMinutes = 0; // 0: one file
    bool fromCaret = true;
};

// The user's answers to the export command's questions: the edge at which tests give their own.
class ExportQuestions {
public:
    virtual ~ExportQuestions() = default;
    // The save dialog, filled in with initial; nothing when the user cancels.
    virtual std::optional<ExportChoice> ask(const ExportChoice& initial) = 0;
    // Whether these existing files may be replaced.
    virtual bool confirmReplace(const QStringList& files) = 0;
};

// The real dialogs, over parent.
class DialogExportQuestions : public ExportQuestions {
public:
    explicit DialogExportQuestions(QWidget* parent)
        : parent_(parent) {}
    std::optional<ExportChoice> ask(const ExportChoice& initial) override;
    bool confirmReplace(const QStringList& files) override;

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

    std::optional<ExportChoice> ask(const ExportChoice& initial) override {
        asked << initial;
        return answer;
    }
    bool confirmReplace(const QStringList& files) override {
        confirmations << files;
        return replace;
    }
};
