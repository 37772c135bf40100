// "Сохранить в аудиофайл…" in the main window: the export says what reading aloud would say, runs
// beside the window (reading aloud keeps working), asks before it replaces a file, and its progress
// window's Cancel leaves no file.
#include "document/text_view.h"
#include "export/chunk_feed.h"
#include "export/export_command.h"
#include "export/export_dialog.h"
#include "export/export_progress_window.h"
#include "export/export_test_fixture.h"
#include "export/exporter.h"
#include "export/power_off_after_export.h"
#include "reading/agent/request_segments.h"
#include "reading/voice_controls.h"
#include "support/loaded_form.h"
#include "support/program_folder.h"
#include "support/wait_for_text.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSpinBox>
#include <atomic>

namespace {

// Holds a word hyphenated across a line break and a last line without a full stop. The carets in
// the data rows are offsets into this text, so changing it shifts what they point at.
const QString kText =
    QStringLiteral("Первое предложение. Второе пере-\r\nнесённое Слово.\r\nТретья строка, без точки");

// The engine segments of a reading's requests, less their bookmarks.
QList<QList<EngineSegment>> segmentsOf(const QStringList& requests, const SpeakingVoice& voice) {
    QList<QList<EngineSegment>> all;
    for (const QString& request : requests) {
        // Each request starts from its own copy of the voice, so a change made while one request
        // is parsed does not reach the next.
        SpeakingVoice state = voice;
        QList<EngineSegment> segments;
        for (const EngineSegment& segment : requestSegments(request, state)) {
            // Marks are left out because the export's segments, with which the result is compared,
            // have none.
            if (!segment.isMark)
                segments << segment;
        }
        all << segments;
    }
    return all;
}

// Holds the export after a chunk until the test lets it go on, or it is cancelled.
struct Gate {
    // Starts with no permits, so the export stays held until the test releases one.
    QSemaphore open;
    // Atomic because the export sets it in its own thread while the test polls it.
    std::atomic<bool> reached{false};
    // Must be called before the export is started, since the exporter is only reachable through
    // the starting signal. The connections keep a pointer to this gate, so it has to outlive the
    // export.
    void attach(ExportCommand& command, int atChunk) {
        QObject::connect(&command, &ExportCommand::starting, [this, atChunk](ExportSession& session) {
            Exporter* exporter = &session.exporter();
            // The direct connection runs the handler in the thread that emits chunkWritten, so
            // waiting here stops the export itself and leaves the window's event loop free.
            QObject::connect(
                exporter, &Exporter::chunkWritten, exporter,
                [this, exporter, atChunk](int index) {
                    if (index != atChunk)
                        return;
                    // Set before the wait begins: once the test sees it, chunk atChunk has been
                    // written and the export goes no further by itself.
                    reached = true;
                    // Waits in steps of 10 ms, so that a cancel is noticed without a release. A
                    // release is used up by the one chunk that waits.
                    while (!exporter->cancelRequested() && !open.tryAcquire(1, 10)) {
                    }
                },
                Qt::DirectConnection);
        });
    }
};

// The window's export command with the questions double: LoadedForm has no export questions of its own.
ExportCommandWiring wiringWith(LoadedForm& form, ExportQuestions& questions) {
    ExportCommandWiring wiring;
    wiring.view = form->RTB1;
    // The voice is asked for through a call, not stored, so the export gets the one current when
    // it asks. The lambda keeps the form's address, so the form must outlive the command.
    wiring.voice = [view = &form] {
        return (*view)->AgentChar->currentVoice();
    };
    wiring.questions = &questions;
    return wiring;
}

} // namespace

// There are two set-ups. Tests of the menu and of switching off build a Form1 whose platform
// carries the scripted questions, and use its own command; most others take a LoadedForm and put a
// separate ExportCommand beside it through wiringWith.
class TestExportWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void menuItemInTheFileMenu();
    void saveDialogGivesWhatWasChosen();
    void dialogsNameEveryControl();
    void savesWhatReadingSays_data();
    void savesWhatReadingSays();
    void savesThroughTheMenuAndRemembersTheChoice();
    void asksBeforeReplacing();
    void readingWorksWhileSaving();
    void cancelInTheProgressWindowLeavesNoFile();
    void closingTheWindowCancelsTheExport();
    void powerOffWaitsForTheExport_data();
    void powerOffWaitsForTheExport();

private:
    // One folder for the whole run, removed with the test object, so chunks kept by one test may
    // still be there for the next.
    QTemporaryDir cache_;
};

// QtTest calls this before each test function and each data row, so the variable is set before any
// export starts.
void TestExportWindow::init() {
    // The chunks of cancelled exports stay in the cache: this test's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
}

void TestExportWindow::menuItemInTheFileMenu() {
    LoadedForm form;
    QVERIFY(form.loaded);
    auto* file = form->findChild<QMenu*>(QStringLiteral("Mnufile"));
    QVERIFY(file);
    const QList<QAction*> items = file->actions();
    const qsizetype find = items.indexOf(form->mnuFind);
    // indexOf gives -1 for an item that is not in the menu; checking this and the upper bound
    // keeps the next index valid.
    QVERIFY(find >= 0 && find + 1 < items.size());
    QCOMPARE(items[find + 1], form->mnuExport);
    QCOMPARE(form->mnuExport->text(), QStringLiteral("Сохранить в аудиофайл…"));
    QCOMPARE(form->mnuExport->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
}

// Looks at each control a screen reader's user can land on, in both windows, and collects those
// without an accessible name, so that a failure lists them together.
void TestExportWindow::dialogsNameEveryControl() {
    ExportChoice initial;
    initial.target = QStringLiteral("/books/b.mp3");
    ExportDialog dialog(initial);
    ExportProgressWindow progress(initial.target);
    for (QWidget* window : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&progress)}) {
        QStringList nameless;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // Anything that takes focus counts, and the progress bar too, though it takes none.
            // The windows are not shown here, so isHidden is the right test: it is true only for
            // what was hidden on purpose, whereas isVisible would be false for all.
            const bool meets = control->focusPolicy() != Qt::NoFocus || qobject_cast<QProgressBar*>(control);
            if (!meets || control->isHidden() || control->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
            if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
                nameless << QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') +
                                control->objectName();
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
    }
    // A combo box is named by its item; its label comes as a relation.
    const auto labels = QAccessible::queryAccessibleInterface(dialog.format)->relations(QAccessible::Label);
    // The list must not be empty before first() is called; each entry pairs the related object
    // with the kind of relation.
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Формат:"));
}

// First the dialog must give back what it was opened with, then each change must show up in the
// choice.
void TestExportWindow::saveDialogGivesWhatWasChosen() {
    ExportChoice initial;
    initial.target = QStringLiteral("/books/Война и мир.mp3");
    initial.format = AudioFormat::Mp3;
    initial.quality = 6;
    initial.subtitles = {SubtitleFormat::Lrc};
    initial.splitMinutes = 0;
    initial.fromCaret = false;
    ExportDialog dialog(initial);
    QCOMPARE(dialog.choice().target, initial.target);
    QCOMPARE(dialog.choice().quality, 6);
    QCOMPARE(dialog.choice().subtitles, initial.subtitles);
    QCOMPARE(dialog.choice().fromCaret, false);
    // Zero minutes opens the dialog with splitting off, and the minutes cannot be edited until it
    // is ticked.
    QVERIFY(!dialog.splitMinutes->isEnabled());

    // The name follows the format; a lossless format has no quality.
    dialog.format->setCurrentIndex(dialog.format->findData(int(AudioFormat::Flac)));
    QCOMPARE(dialog.fileName->text(), QStringLiteral("/books/Война и мир.flac"));
    QVERIFY(!dialog.quality->isEnabled());
    dialog.format->setCurrentIndex(dialog.format->findData(int(AudioFormat::Opus)));
    QCOMPARE(dialog.fileName->text(), QStringLiteral("/books/Война и мир.opus"));
    QVERIFY(dialog.quality->isEnabled());
    // The 6 chosen for MP3 is not carried over: a change of format sets that format's own default.
    QCOMPARE(dialog.quality->value(), AudioFormats::defaultQuality(AudioFormat::Opus));

    dialog.split->setChecked(true);
    QVERIFY(dialog.splitMinutes->isEnabled());
    dialog.splitMinutes->setValue(45);
    dialog.vtt->setChecked(true);
    dialog.fromCaret->setChecked(true);
    // A bare name goes where the dialog opened.
    dialog.fileName->setText(QStringLiteral("Том 1.opus"));
    const ExportChoice chosen = dialog.choice();
    QCOMPARE(chosen.target, QStringLiteral("/books/Том 1.opus"));
    QCOMPARE(chosen.format, AudioFormat::Opus);
    QCOMPARE(chosen.splitMinutes, 45);
    // LRC was ticked from the start and WebVTT has been added; the order of the list is part of
    // the comparison.
    QCOMPARE(chosen.subtitles, (QList<SubtitleFormat>{SubtitleFormat::Lrc, SubtitleFormat::WebVtt}));
    QCOMPARE(chosen.fromCaret, true);
}

void TestExportWindow::savesWhatReadingSays_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byLines");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("chunks");
    QTest::newRow("sentences, whole text") << kText << false << 0 << 70 << 3;
    // Offset 5 lies inside the first word, yet all three lines are expected.
    QTest::newRow("lines, from the caret") << kText << true << 5 << 70 << 3;
    // Offset 20 is the first letter of the second sentence, which leaves two of the three chunks.
    QTest::newRow("another speed") << kText << false << 20 << 150 << 2;
    // The speak command says a lone "." as it is, a bookmark as a space.
    QTest::newRow("from inside an ellipsis") << QStringLiteral("Ну... Да.") << false << 3 << 70 << 4;
}

// Compares what the engine is asked to say in both cases: the requests recorded from a real
// reading, and the segments that the feed makes from the export job. No sound file is made.
void TestExportWindow::savesWhatReadingSays() {
    QFETCH(QString, text);
    QFETCH(bool, byLines);
    QFETCH(int, caret);
    QFETCH(int, speed);
    QFETCH(int, chunks);
    LoadedForm form;
    QVERIFY(form.loaded);
    if (byLines)
        form->mnuline->trigger();
    form->voice().HScroll1->setValue(speed);
    form->RTB1->setText(text);
    form->RTB1->setSelStart(caret);

    ExportChoice choice;
    // Reading starts at the caret, so the export has to as well for the two to match.
    choice.fromCaret = true;
    // The job only goes to a ChunkFeed and no exporter runs, so this folder need not exist.
    choice.target = QStringLiteral("/nowhere/book.wav");
    // The job and the voice are taken before the reading starts, while the text, caret and speed
    // are just as set above.
    const ExportJob job = form->exportCommand().jobFor(choice);
    const SpeakingVoice voice = form->AgentChar->currentVoice();

    // Drops whatever was requested earlier, so that only this reading is counted and compared.
    form.requests.clear();
    form.click(2);
    QVERIFY(form.waitForEndOfText());
    QCOMPARE(form.requests.size(), chunks);

    ChunkFeed feed(job);
    QList<QList<EngineSegment>> exported;
    while (!feed.atEnd())
        exported << feed.next().segments;
    // The lists are nested by chunk, so the boundaries between chunks must agree and not only the
    // words.
    QCOMPARE(exported, segmentsOf(form.requests, voice));
}

// The whole path from the menu item to the finished file, with only the question dialog replaced
// by a scripted answer.
void TestExportWindow::savesThroughTheMenuAndRemembersTheChoice() {
    ScriptedExportQuestions questions;
    TemporaryConfig config;
    // The platform holds plain pointers to the doubles; they are declared before the form and so
    // outlive it.
    Form1Platform platform;
    RecordingMessageBox messages;
    platform.messageBox = &messages;
    platform.agentOptions.output = AgentOptions::Output::Null;
    platform.agentOptions.nullPace = 25;
    platform.exportQuestions = &questions;
    Form1 form(platform);
    QVERIFY(form.Load());
    form.RTB1->setText(fixtureBook(4));

    QTemporaryDir folder;
    ExportChoice choice;
    choice.target = folder.filePath(QStringLiteral("Книга.ogg"));
    choice.format = AudioFormat::Vorbis;
    choice.quality = 6;
    choice.subtitles = {SubtitleFormat::Srt};
    choice.fromCaret = false;
    questions.answer = choice;
    // The spy must exist before the export starts, or an early finish would be missed.
    QSignalSpy finished(&form.exportCommand(), &ExportCommand::finished);
    form.mnuExport->trigger();
    QCOMPARE(questions.asked.size(), 1);
    ExportProgressWindow* window = form.exportCommand().progressWindow();
    // The progress window is there as soon as trigger() returns; the end comes later, through the
    // event loop that wait() runs.
    QVERIFY(window && window->isVisible());
    QVERIFY(finished.wait(120000));
    const ExportSummary summary = finished.first().at(0).value<ExportSummary>();
    QCOMPARE(summary.status, ExportSummary::Status::Completed);
    QVERIFY(window->ended());
    QVERIFY2(window->summary->text().contains(QFileInfo(choice.target).absoluteFilePath()),
             qPrintable(window->summary->text()));
    QCOMPARE(window->button->text(), QStringLiteral("Закрыть"));
    const SoundFile sound(choice.target);
    QVERIFY(sound.seconds() > 5.0);
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("Книга.srt"))));
    QVERIFY(messages.shown.empty());

    // The next time the dialog opens with what was chosen, for the file shown.
    const ExportChoice next = form.exportCommand().initialChoice();
    QCOMPARE(next.format, AudioFormat::Vorbis);
    QCOMPARE(next.quality, 6);
    QCOMPARE(next.subtitles, QList<SubtitleFormat>{SubtitleFormat::Srt});
    QCOMPARE(next.fromCaret, false);
    // The folder is remembered too: the next target is offered where the last file went, with the
    // chosen format's suffix.
    QCOMPARE(QFileInfo(next.target).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    QCOMPARE(QFileInfo(next.target).suffix(), QStringLiteral("ogg"));
}

// One command is run twice over the same existing file, first with replacing refused and then with
// it allowed.
void TestExportWindow::asksBeforeReplacing() {
    ScriptedExportQuestions questions;
    LoadedForm form;
    QVERIFY(form.loaded);
    ExportCommand command(wiringWith(form, questions));
    form->RTB1->setText(fixtureBook(2));

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("book.wav"));
    {
        // The inner block closes the file, so "old" is on disk before the command looks for it.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ExportChoice choice;
    choice.target = target;
    choice.format = AudioFormat::Wav;
    questions.answer = choice;
    questions.replace = false;
    command.run();
    // Asked exactly once, with the absolute path of the one file in the way.
    QCOMPARE(questions.confirmations, QList<QStringList>{QStringList{QFileInfo(target).absoluteFilePath()}});
    // A refusal ends the run before anything starts: no export, no progress window, the old
    // contents untouched.
    QVERIFY(!command.running());
    QVERIFY(!command.progressWindow());
    QCOMPARE(readWholeFile(target), QByteArray("old"));

    // The refused run must leave the command ready to be used again.
    questions.replace = true;
    QSignalSpy finished(&command, &ExportCommand::finished);
    command.run();
    QVERIFY(finished.wait(120000));
    QCOMPARE(finished.first().at(0).value<ExportSummary>().status, ExportSummary::Status::Completed);
    QVERIFY(SoundFile(target).seconds() > 2.0);
}

void TestExportWindow::readingWorksWhileSaving() {
    ScriptedExportQuestions questions;
    LoadedForm form;
    QVERIFY(form.loaded);
    ExportCommand command(wiringWith(form, questions));
    Gate gate;
    // Chunk indexes start at 0, so the export stops with two chunks written and the rest still to
    // come.
    gate.attach(command, 1);
    form->RTB1->setText(fixtureBook(12));
    QTemporaryDir folder;
    ExportChoice choice;
    choice.target = folder.filePath(QStringLiteral("book.mp3"));
    choice.format = AudioFormat::Mp3;
    choice.fromCaret = false;
    questions.answer = choice;
    QSignalSpy finished(&command, &ExportCommand::finished);
    command.run();
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached, 60000);

    // The export is held in the middle; the window reads aloud meanwhile.
    QVERIFY(command.running());
    // The text is replaced while the export is held; the export must go on with the text it
    // started from.
    form->RTB1->setText(QStringLiteral("Пока идёт сохранение. Чтение работает."));
    form.click(2);
    QVERIFY(form.waitForEndOfText());
    QVERIFY(command.running());

    // One permit is enough, as the gate stops at a single chunk.
    gate.open.release();
    QVERIFY(finished.wait(120000));
    QCOMPARE(finished.first().at(0).value<ExportSummary>().status, ExportSummary::Status::Completed);
    // Far longer than the two short sentences now in the window, so the sound comes from the
    // original text.
    QVERIFY(SoundFile(choice.target).seconds() > 20.0);
}

void TestExportWindow::cancelInTheProgressWindowLeavesNoFile() {
    ScriptedExportQuestions questions;
    LoadedForm form;
    QVERIFY(form.loaded);
    ExportCommandWiring wiring = wiringWith(form, questions);
    wiring.window = form.form.get();
    ExportCommand command(wiring);
    Gate gate;
    gate.attach(command, 2);
    form->RTB1->setText(fixtureBook(12));
    QTemporaryDir folder;
    ExportChoice choice;
    choice.target = folder.filePath(QStringLiteral("book.opus"));
    choice.format = AudioFormat::Opus;
    choice.subtitles = {SubtitleFormat::Lrc};
    questions.answer = choice;
    QSignalSpy finished(&command, &ExportCommand::finished);
    command.run();
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached, 60000);
    ExportProgressWindow* window = command.progressWindow();
    QVERIFY(window);
    QCOMPARE(window->button->text(), QStringLiteral("Отмена"));
    // Nothing is released here: the gate's wait ends because the click makes cancelRequested()
    // true.
    window->button->click();
    QVERIFY(finished.wait(60000));
    const ExportSummary summary = finished.first().at(0).value<ExportSummary>();
    QCOMPARE(summary.status, ExportSummary::Status::Cancelled);
    // Held after index 2, so chunks 0, 1 and 2 are written and no further one follows the cancel.
    QCOMPARE(summary.progress.chunksWritten, 3);
    // Hidden entries are listed as well, so a leftover temporary file would also fail the test.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});
    QVERIFY(window->summary->text().startsWith(QStringLiteral("Сохранение отменено")));
    // Once the export has ended, the same button closes the window; the command may let go of it
    // only after a turn of the event loop, hence the retry.
    window->button->click();
    QTRY_VERIFY(!command.progressWindow());
}

void TestExportWindow::closingTheWindowCancelsTheExport() {
    ScriptedExportQuestions questions;
    QTemporaryDir folder;
    // Held by pointers so that the test decides the order of destruction: the command first,
    // because its wiring refers to the form.
    auto form = std::make_unique<LoadedForm>();
    QVERIFY(form->loaded);
    auto command = std::make_unique<ExportCommand>(wiringWith(*form, questions));
    Gate gate;
    // Held at the first chunk and never released, so destroying the command can only finish if it
    // cancels the export.
    gate.attach(*command, 0);
    (*form)->RTB1->setText(fixtureBook(8));
    ExportChoice choice;
    choice.target = folder.filePath(QStringLiteral("book.flac"));
    choice.format = AudioFormat::Flac;
    questions.answer = choice;
    command->run();
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached, 60000);
    // The command goes with its window: the export is cancelled and waited for.
    command.reset();
    form.reset();
    // The export has fully ended by now, so the folder can be checked at once without waiting.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});
}

// What happens while the reading's end waits for the export: it runs to its end, is cancelled, or
// runs on with the menu item unticked.
enum class ExportEnding { Completed, Cancelled, PowerOffUnticked };
// Lets the enum be stored in a test data column and fetched with QFETCH.
Q_DECLARE_METATYPE(ExportEnding)

void TestExportWindow::powerOffWaitsForTheExport_data() {
    QTest::addColumn<ExportEnding>("ending");
    QTest::addColumn<int>("powerOffs");
    QTest::newRow("completed") << ExportEnding::Completed << 1;
    // Cancelling ends the export too, so the wait is over and the computer is still switched off;
    // only unticking the item prevents that.
    QTest::newRow("cancelled") << ExportEnding::Cancelled << 1;
    QTest::newRow("no longer wanted") << ExportEnding::PowerOffUnticked << 0;
}

// "Выключить PC по окончании" at the end of a reading while an export runs: the computer is switched
// off only once the export has ended, and the progress window says that it waits.
void TestExportWindow::powerOffWaitsForTheExport() {
    QFETCH(ExportEnding, ending);
    QFETCH(int, powerOffs);
    ScriptedExportQuestions questions;
    TemporaryConfig config;
    Form1Platform platform;
    RecordingMessageBox messages;
    RecordingPowerOff powerOff;
    platform.messageBox = &messages;
    platform.powerOff = &powerOff;
    // Without a countdown the request comes at once, so it can be counted as soon as the export
    // has finished.
    platform.powerOffCountdownSeconds = 0;
    platform.agentOptions.output = AgentOptions::Output::Null;
    platform.agentOptions.nullPace = 25;
    platform.exportQuestions = &questions;
    Form1 form(platform);
    QVERIFY(form.Load() && waitForText(form));
    Gate gate;
    gate.attach(form.exportCommand(), 1);
    form.RTB1->setText(fixtureBook(8));
    QTemporaryDir folder;
    ExportChoice choice;
    choice.target = folder.filePath(QStringLiteral("book.wav"));
    choice.format = AudioFormat::Wav;
    choice.fromCaret = false;
    questions.answer = choice;
    QSignalSpy finished(&form.exportCommand(), &ExportCommand::finished);
    form.mnuExport->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached, 60000);

    // Ticked only when the export is already held, so the short reading that follows is sure to
    // end while it is still running.
    form.mnuEnd->setChecked(true);
    form.RTB1->setText(QStringLiteral("Короткое чтение до конца."));
    form.RTB1->setSelStart(0);
    form.CB1_CLICKED(2);
    ExportProgressWindow* window = form.exportCommand().progressWindow();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->notice->isVisible(), 60000);
    QCOMPARE(window->notice->text(), PowerOffAfterExport::WaitingText);
    // The reading is over and the notice is up, but nothing may be requested while the export
    // runs.
    QCOMPARE(powerOff.requests, 0);
    QVERIFY(form.exportCommand().running());

    // The cancel or the untick comes before the release; the other way round, the export could end
    // first and the row would test something else.
    if (ending == ExportEnding::Cancelled)
        window->button->click();
    if (ending == ExportEnding::PowerOffUnticked)
        form.mnuEnd->setChecked(false);
    // In the cancelled row the gate may already have let go by itself, and the extra permit does
    // no harm.
    gate.open.release();
    QVERIFY(finished.wait(120000));
    const auto status = finished.first().at(0).value<ExportSummary>().status;
    QCOMPARE(status, ending == ExportEnding::Cancelled ? ExportSummary::Status::Cancelled
                                                       : ExportSummary::Status::Completed);
    QCOMPARE(powerOff.requests, powerOffs);
    // After a cancel there is no sound to measure, and for the completed row the length shows that
    // the long text was saved, not the short one read meanwhile.
    if (ending == ExportEnding::Completed)
        QVERIFY(SoundFile(choice.target).seconds() > 10.0);
}

QTEST_MAIN(TestExportWindow)
#include "tst_export_window.moc"
