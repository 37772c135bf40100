#pragma once

#include "export/export_choice.h"
#include "export/export_job.h"
#include "export/export_progress.h"
#include "reading/agent/request_segments.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ExportProgressWindow;
class ExportSession;
class PronunciationDictionary;
class TextView;
class QWidget;

// What the window's export command reads of the window: the same state reading aloud speaks from.
struct ExportCommandWiring {
    TextView* view = nullptr;
    std::function<bool()> lineMode;
    std::function<const PronunciationDictionary&()> dictionary;
    std::function<QString()> speedTag;
    std::function<QString()> pitchTag;
    // The speech character's voice and volume.
    std::function<SpeakingVoice()> voice;
    // The file shown ("" for a pasted text): the default name and the title.
    std::function<QString()> currentFile;
    // The command's own remembered choices; a failing write is passed over.
    std::function<QString(const QString& key)> readSetting;
    std::function<void(const QString& key, const QString& value)> writeSetting;
    QWidget* window = nullptr;
    // Null: the real dialogs.
    ExportQuestions* questions = nullptr;
    // The speech engine host the window's agent runs; empty: beside the executable.
    QString engineHostPath;
    // Machinery, for tests: empty and 0 mean the defaults.
    QString cacheRoot;
    int jobs = 0;
};

// "Сохранить в аудиофайл…": asks for the file and format, then saves the text (from the caret or
// whole) as speech, exactly as reading aloud would speak it, while the window stays usable; reading
// aloud meanwhile works (the export's engines run below normal priority). One export at a time: the
// command shows the running one's progress window.
class ExportCommand : public QObject {
    Q_OBJECT
public:
    explicit ExportCommand(ExportCommandWiring wiring, QObject* parent = nullptr);
    ~ExportCommand() override;

    void run();
    bool running() const;
    void cancel();
    ExportProgressWindow* progressWindow() const;
    // A notice about the running export, shown in its progress window (brought forward).
    void tell(const QString& notice);

    // The choice the dialog opens with: the last one, for the file shown.
    ExportChoice initialChoice() const;
    // The export of the window's text as it stands, for this choice.
    ExportJob jobFor(const ExportChoice& choice) const;

signals:
    // The export is about to begin: the place for a connection to its exporter.
    void starting(ExportSession& session);
    void finished(const ExportSummary& summary);

private:
    void remember(const ExportChoice& choice);
    void onFinished(const ExportSummary& summary);

    ExportCommandWiring wiring_;
    std::unique_ptr<ExportQuestions> ownQuestions_;
    ExportQuestions* questions_;
    std::unique_ptr<ExportSession> session_;
    QPointer<ExportProgressWindow> window_;
};
