// Readings that cannot go on, driven through the main window's commands with the real text view and
// the real engine host (or a host that cannot serve): the window comes back to idle with a message
// naming what failed, and the computer is never switched off after a reading that was not heard.
#include "controls/brisko_cool_button.h"
#include "document/text_view.h"
#include "platform/registry_backend.h"
#include "reading/agent/agent_notices.h"
#include "reading/end_of_text.h"
#include "reading/pronunciation_dictionary.h"
#include "reading/reading_chain.h"
#include "support/program_folder.h"
#include "support/temporary_config.h"

#include "mainwindow/form1.h"
#include "platform/message_box.h"
#include "platform/power_off.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// This plain text aborts the installed engine ("stack smashing detected").
const QString Crashing = QStringLiteral("а . ").repeated(60);

// A main window on the build's program folder, or on one with the given dictionary, whose agent options
// the test adjusts; no greeting (the registry holds no names), mnuEnd checked, so that a power-off
// that should not come would show.
class FailureForm {
public:
    explicit FailureForm(const std::function<void(AgentOptions&, const QString& configFolder)>& adjust = {},
                         const QByteArray& dictionary = {}) {
        Form1Platform platform;
        platform.messageBox = &messages;
        platform.powerOff = &powerOff;
        platform.registry = &registry;
        platform.agentOptions.output = AgentOptions::Output::Null;
        platform.agentOptions.nullPace = 25.0;
        platform.agentOptions.settingsFile = config.path() + QStringLiteral("/agent.ini");
        // The power-off request marks the end: at once, without the countdown that lets a user cancel.
        platform.powerOffCountdownSeconds = 0;
        if (adjust)
            adjust(platform.agentOptions, config.path());
        if (!dictionary.isEmpty()) {
            QFile file(folder.filePath(QStringLiteral("glukdig.txt")));
            if (file.open(QIODevice::WriteOnly))
                file.write(dictionary);
            platform.programFolder = folder.path();
        }
        form = std::make_unique<Form1>(platform);
        loaded = form->Load();
        if (!loaded)
            return;
        form->mnuEnd->trigger();
        QObject::connect(form->AgentChar, &AgentCharacter::requestAccepted,
                         [this](const QString& text) { requests << text; });
    }

    Form1* operator->() { return form.get(); }
    bool idle() {
        for (int index = 0; index < 7; ++index) {
            if (!form->CB1(index)->isEnabled())
                return false;
        }
        return form->Mnuopen->isEnabled() && form->mnuPaste->isEnabled() && form->mnuFind->isEnabled() &&
               !form->chain().reading();
    }

    TemporaryConfig config;
    ProgramFolder folder;
    RecordingMessageBox messages;
    RecordingPowerOff powerOff;
    MemoryRegistryBackend registry;
    std::unique_ptr<Form1> form;
    bool loaded = false;
    QStringList requests;
};

enum class Fault { HostMissing, RequestTooLong, HostDiesBeforeReady };

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestReadingFailures : public QObject {
    Q_OBJECT
private slots:
    void failedSpeakReturnsToIdle_data();
    void failedSpeakReturnsToIdle();
    void crashOnEveryChunkStopsTheReading();
    void unheardEndDoesNotSwitchOff();
    void dictionaryGrowthIsBounded();
    void dictionaryCannotMakeTags();
};

void TestReadingFailures::failedSpeakReturnsToIdle_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("engine host missing") << Fault::HostMissing << QStringLiteral("no-such-host");
    QTest::newRow("request over the size limit")
        << Fault::RequestTooLong << QStringLiteral("слишком длинный");
    QTest::newRow("host dies before it is ready") << Fault::HostDiesBeforeReady << AgentNotices::EngineFailed;
}

void TestReadingFailures::failedSpeakReturnsToIdle() {
    QFETCH(Fault, fault);
    QFETCH(QString, message);
    FailureForm form([fault](AgentOptions& options, const QString& configFolder) {
        if (fault == Fault::HostMissing)
            options.engineHostPath = configFolder + QStringLiteral("/no-such-host");
        else if (fault == Fault::RequestTooLong)
            options.requestLimitBytes = 4096;
        else
            options.engineHostPath = QStandardPaths::findExecutable(QStringLiteral("false"));
    });
    QVERIFY(form.loaded);
    // One sentence of over 4096 bytes, then a short one.
    form->RTB1->setText(QStringLiteral("Слово ").repeated(1000) + QStringLiteral(". Второе."));
    form->CB1_CLICKED(2);
    QTRY_VERIFY_WITH_TIMEOUT(form.idle(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(form.messages.shown.size(), size_t(1), 30000);
    QVERIFY2(form.messages.shown.front().text.contains(message),
             qPrintable(form.messages.shown.front().text));
    QCOMPARE(form.powerOff.requests, 0);
    // The reading stands at the chunk that failed, so a later speak command tries it again.
    QCOMPARE(form->RTB1->SelStart(), 0);
    // No bookmark of it comes later to read on.
    QTest::qWait(500);
    QVERIFY(form.idle());
    QCOMPARE(form.messages.shown.size(), size_t(1));
}

void TestReadingFailures::crashOnEveryChunkStopsTheReading() {
    FailureForm form;
    QVERIFY(form.loaded);
    form->mnuline->trigger();
    form->RTB1->setText((Crashing + QStringLiteral("\r\n")).repeated(8) +
                        QStringLiteral("Последняя строка."));
    form->CB1_CLICKED(2);
    QTRY_VERIFY_WITH_TIMEOUT(form.messages.texts().contains(AgentNotices::EngineCrashesOnEveryRequest),
                             60000);
    QTRY_VERIFY(form.idle());
    // Three chunks tried, none heard: the rest is not "read" in silence, and nothing switches off.
    QCOMPARE(form.requests.size(), 3);
    QVERIFY(!form.messages.texts().contains(EndOfText::Message));
    QCOMPARE(form.powerOff.requests, 0);
    QCOMPARE(form.messages.texts().count(AgentNotices::EngineRestarted), 1);
    // Where reading stands: the third line, which a later speak command reads again.
    QCOMPARE(form->RTB1->SelStart(), 2 * (Crashing.size() + 2));
}

void TestReadingFailures::unheardEndDoesNotSwitchOff() {
    // Fewer crashes than stop a reading, but the last chunk is one of them.
    FailureForm form;
    QVERIFY(form.loaded);
    form->mnuline->trigger();
    form->RTB1->setText(QStringLiteral("Первая строка слышна.\r\n") + Crashing);
    form->CB1_CLICKED(2);
    QTRY_VERIFY_WITH_TIMEOUT(form.messages.texts().contains(EndOfText::NotSwitchedOffMessage), 60000);
    QCOMPARE(form.requests.size(), 2);
    QCOMPARE(form.powerOff.requests, 0);
    QVERIFY(form.idle());
    QCOMPARE(form->RTB1->SelStart(), form->RTB1->textLength());
}

void TestReadingFailures::dictionaryGrowthIsBounded() {
    // Every line doubles each "а" again: unbounded, the chunk "мама мыла раму." would grow to terabytes.
    FailureForm form({}, QByteArray("\xD0\xB0=\xD0\xB0\xD0\xB0\n").repeated(40));
    QVERIFY(form.loaded);
    const QStringList sentences{QStringLiteral("Мама мыла раму."), QStringLiteral(" Ура.")};
    form->RTB1->setText(sentences.join(QString()));
    form->CB1_CLICKED(2);
    QTRY_VERIFY_WITH_TIMEOUT(form.powerOff.requests == 1, 120000);
    QCOMPARE(form.requests.size(), 3);
    const QString tags = QStringLiteral("\\Spd=70\\\\Pit=80\\");
    for (int i = 0; i < 2; ++i) {
        const QString chunk = form.requests.at(i).mid(tags.size()).chopped(ReadingChain::MoreTextMark.size());
        QCOMPARE(chunk.size(), PronunciationDictionary::lengthLimit(sentences.at(i).size()));
    }
    QVERIFY(form.requests.at(0).startsWith(tags + QStringLiteral("мааааа")));
    // Told once for the reading, although both chunks hit the limit.
    QTRY_COMPARE(form.messages.texts(), QStringList{ReadingChain::DictionaryCutNotice});
}

void TestReadingFailures::dictionaryCannotMakeTags() {
    // Obeyed, the replacement would end the reading at its first chunk.
    FailureForm form({}, QByteArray("\xD1\x80\xD0\xB0\xD0\xB7=\\mrk=2\\\n"));
    QVERIFY(form.loaded);
    form->RTB1->setText(QStringLiteral("Раз. Два."));
    form->CB1_CLICKED(2);
    QTRY_VERIFY_WITH_TIMEOUT(form.powerOff.requests == 1, 60000);
    const QString tags = QStringLiteral("\\Spd=70\\\\Pit=80\\");
    QCOMPARE(form.requests,
             (QStringList{tags + QStringLiteral(" mrk=2 .\\mrk=1\\"), tags + QStringLiteral(" два.\\mrk=1\\"),
                          tags + QStringLiteral("\\mrk=2\\")}));
}

QTEST_MAIN(TestReadingFailures)
#include "tst_reading_failures.moc"
