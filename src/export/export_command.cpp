/*
 * Runs one export of the window's text at a time, from the question to the finished summary. The
 * stored settings become the dialog's first choice, the answer is written back to them and turned
 * into a job, and a session carries the job out while a progress window follows it through
 * signals. The session is owned here until it reports its end. The progress window can go earlier,
 * when the user closes it, so it is held by a pointer that clears itself and is tested before use.
 */
#include "export/export_command.h"

#include "core/containment.h"
#include "document/text_view.h"
#include "export/export_output.h"
#include "export/export_progress_window.h"
#include "export/export_session.h"
#include "reading/pronunciation_dictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kFolder = QStringLiteral("Folder");
const QString kFormat = QStringLiteral("Format");
const QString kQuality = QStringLiteral("Quality");
const QString kSubtitles = QStringLiteral("Subtitles");
const QString kSplit = QStringLiteral("Split");
const QString kFromCaret = QStringLiteral("FromCaret");

} // namespace

ExportCommand::ExportCommand(ExportCommandWiring wiring, QObject* parent)
    : QObject(parent)
    , wiring_(std::move(wiring)) {
    // Questions passed in through the wiring stay the caller's and must outlive this object; only
    // the dialogs made here are owned.
    if (!wiring_.questions)
        ownQuestions_ = std::make_unique<DialogExportQuestions>(wiring_.window);
    questions_ = wiring_.questions ? wiring_.questions : ownQuestions_.get();
}

ExportCommand::~ExportCommand() {
    // A running export is cancelled and waited for: no half file stays behind the window.
    session_.reset();
    // The window goes after the session, whose progress signal is connected to it. If the user has
    // already closed it, the pointer is null and the delete does nothing.
    delete window_.data();
}

ExportProgressWindow* ExportCommand::progressWindow() const {
    return window_.data();
}

bool ExportCommand::running() const {
    return session_ && session_->running();
}

// A notice is dropped when the progress window has been closed. Unlike run(), this does not ask
// for the window to be activated.
void ExportCommand::tell(const QString& notice) {
    if (!window_)
        return;
    window_->showNotice(notice);
    window_->show();
    window_->raise();
}

// This only passes the request on; session_ is let go in onFinished, not here.
void ExportCommand::cancel() {
    if (session_)
        session_->cancel();
}

// Each stored value is checked by itself, so a missing or damaged one falls back to its default
// without spoiling the others. Without a reader every key reads as empty, which gives the same
// defaults.
ExportChoice ExportCommand::initialChoice() const {
    const auto read = [this](const QString& key) {
        return wiring_.readSetting ? wiring_.readSetting(key) : QString();
    };
    ExportChoice choice;
    choice.format = AudioFormats::fromName(read(kFormat)).value_or(AudioFormat::Mp3);
    bool ok = false;
    const int quality = read(kQuality).toInt(&ok);
    // A stored quality that is no number or lies outside the range gives way to the default of the
    // format just read, so the format has to be settled first.
    choice.quality = ok && quality >= AudioFormats::MinQuality && quality <= AudioFormats::MaxQuality
                         ? quality
                         : AudioFormats::defaultQuality(choice.format);
    // The list is stored joined with commas. Empty parts are skipped and names that are not
    // recognised are dropped.
    for (const QString& name : read(kSubtitles).split(u',', Qt::SkipEmptyParts)) {
        if (const auto format = SubtitleFormats::fromName(name))
            choice.subtitles << *format;
    }
    const int minutes = read(kSplit).toInt(&ok);
    choice.splitMinutes = ok && minutes > 0 ? minutes : 0;
    // Only the exact word "False" turns this off, so a setting not yet written means from the
    // caret.
    choice.fromCaret = read(kFromCaret) != QStringLiteral("False");

    const QString shown = wiring_.currentFile ? wiring_.currentFile() : QString();
    QString folder = read(kFolder);
    // The remembered folder may have been removed since, so it must still exist. Next come the
    // folder of the file shown, or the music folder when there is none, and at last the home
    // folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = !shown.isEmpty() ? QFileInfo(shown).absolutePath()
                                  : QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // Only the last suffix is cut: "book.v2.txt" gives "book.v2".
    const QString base = !shown.isEmpty() ? QFileInfo(shown).completeBaseName() : QStringLiteral("Текст");
    choice.target = QDir(folder).filePath(base + u'.' + AudioFormats::extension(choice.format));
    return choice;
}

ExportJob ExportCommand::jobFor(const ExportChoice& choice) const {
    ExportJob job;
    TextView& view = *wiring_.view;
    // The text runs from the start of the selection to the end of the book; where the selection
    // ends plays no part.
    const int start = choice.fromCaret ? view.SelStart() : 0;
    job.text = BookText(view.textBetween(start, view.textLength()));
    job.mode = wiring_.lineMode && wiring_.lineMode() ? ReadingMode::Lines : ReadingMode::Sentences;
    if (wiring_.dictionary) {
        // A copy: the export runs on its own thread.
        const PronunciationDictionary dictionary = wiring_.dictionary();
        job.applyDictionary = [dictionary](const QString& text, bool& cut, SpokenTextMap&) {
            // Where the words came from matters to the window's word mark only.
            return dictionary.apply(text, &cut);
        };
    }
    if (wiring_.speedTag)
        job.speedTag = wiring_.speedTag();
    if (wiring_.pitchTag)
        job.pitchTag = wiring_.pitchTag();
    if (wiring_.voice)
        job.voice = wiring_.voice();
    job.output.target = QFileInfo(choice.target).absoluteFilePath();
    job.output.format = choice.format;
    job.output.quality = choice.quality;
    job.output.subtitles = choice.subtitles;
    job.output.splitMinutes = choice.splitMinutes;
    const QString shown = wiring_.currentFile ? wiring_.currentFile() : QString();
    // A pasted text has no file to be named after, so the title is then taken from the target's
    // name.
    job.output.title = QFileInfo(shown.isEmpty() ? choice.target : shown).completeBaseName();
    job.jobs = wiring_.jobs;
    job.engineHostPath = wiring_.engineHostPath;
    job.cacheRoot = wiring_.cacheRoot;
    job.lowPriority = true;
    return job;
}

// The values are written in the form initialChoice() reads back, so a change to one side needs the
// same change to the other.
void ExportCommand::remember(const ExportChoice& choice) {
    if (!wiring_.writeSetting)
        return;
    QStringList subtitles;
    for (SubtitleFormat format : choice.subtitles)
        subtitles << SubtitleFormats::nameOf(format);
    const QList<std::pair<QString, QString>> values = {
        {kFolder, QFileInfo(choice.target).absolutePath()},
        {kFormat, AudioFormats::nameOf(choice.format)},
        {kQuality, QString::number(choice.quality)},
        {kSubtitles, subtitles.join(u',')},
        {kSplit, QString::number(choice.splitMinutes)},
        {kFromCaret, choice.fromCaret ? QStringLiteral("True") : QStringLiteral("False")},
    };
    // Each write is wrapped on its own, so that a failing one does not keep the rest from being
    // tried.
    for (const auto& setting : values)
        contained([&] { wiring_.writeSetting(setting.first, setting.second); });
}

void ExportCommand::run() {
    if (running()) {
        if (window_) {
            window_->show();
            window_->raise();
            window_->activateWindow();
        }
        return;
    }
    const std::optional<ExportChoice> choice = questions_->ask(initialChoice());
    if (!choice || choice->target.isEmpty())
        return;
    // The choice is stored before the replace question, so it is remembered even if the user then
    // declines to replace files.
    remember(*choice);
    ExportJob job = jobFor(*choice);
    const QStringList existing = ExportOutput::existingFiles(job.output);
    if (!existing.isEmpty()) {
        if (!questions_->confirmReplace(existing))
            return;
        job.replaceExisting = true;
    }
    // The window of the previous export may still be open with its result; the new one takes its
    // place.
    delete window_.data();
    // The target is read here because the job is moved into the session below.
    window_ = new ExportProgressWindow(job.output.target, wiring_.window);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    session_ = std::make_unique<ExportSession>(std::move(job));
    connect(window_, &ExportProgressWindow::cancelRequested, session_.get(), &ExportSession::cancel);
    connect(session_.get(), &ExportSession::progress, window_, &ExportProgressWindow::showProgress);
    connect(session_.get(), &ExportSession::finished, this, &ExportCommand::onFinished);
    window_->show();
    // Listeners get the session before it starts, so that their connections are in place for its
    // first signals.
    emit starting(*session_);
    session_->start();
}

void ExportCommand::onFinished(const ExportSummary& summary) {
    if (window_)
        window_->finished(summary);
    // The session is the sender: it goes once its signal has returned.
    session_.release()->deleteLater();
    // session_ is already empty here, so running() answers false to whoever receives this signal.
    emit finished(summary);
}
