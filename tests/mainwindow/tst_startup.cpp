/*
 * Runs the main window's loading step in this process against a temporary program folder and
 * settings store, and checks the state it ends in. A test first prepares what loading will read,
 * such as files, stored settings or registry values, then calls load() on a StartedForm and
 * compares sliders, text, geometry and messages. Preparation has to come before load(), because
 * the values are read there. The cases cover missing program files, empty and damaged settings, a
 * second start after a close, reopening the last text and the spoken greeting.
 */
#include "document/status_bar.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "mainwindow/settings_store.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "platform/registry_backend.h"
#include "reading/pronunciation_dictionary.h"
#include "reading/voice_controls.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

namespace {

// Together with Section this names the place that SaveSetting and GetSetting use. It matches the
// file in iniPath() and the [Options] header written by hand in unusableSettings().
const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");

// Russian letters in the two single-byte code pages, for writing fixtures; other characters as Latin-1.
QByteArray encode(const QString& text, bool dos) {
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The range holds the 64 letters from А to я. Ё and ё lie outside it and would be cut to a
        // wrong byte below, so fixtures must not use them.
        if (u >= u'А' && u <= u'я') {
            // For р the index is 48, which gives 0xF0 for Windows and 0xE0 for DOS. The letter
            // before it, п, has 47 and gives 0xEF and 0xAF. The DOS page puts other signs between
            // 0xB0 and 0xDF, hence the two steps.
            const int i = u - u'А'; // 0..63: А..Я then а..я
            if (!dos)
                bytes.append(char(0xC0 + i));
            else if (i < 48)
                bytes.append(char(0x80 + i)); // А..Я, а..п
            else
                bytes.append(char(0xE0 + i - 48)); // р..я
        } else {
            // Keeps the low byte, which is right for ASCII such as the dots, the equals sign and
            // the line ends in the fixtures.
            bytes.append(char(u));
        }
    }
    return bytes;
}

// Creates missing folders first, as the settings file lies in one that a fresh configuration may
// not have yet. A failed check marks the test as failed but returns from this helper alone.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString iniPath(const TemporaryConfig& config) {
    return config.path() + QStringLiteral("/Vocalibrum/Vocalibrum.ini");
}

// Stored and expected geometry is in twips: an inch has 1440 of them, so a pixel at 96 dots per
// inch has 15. A top edge at 150 pixels becomes 2250.
QRect twips(const QRect& pixels) {
    return QRect(pixels.x() * 15, pixels.y() * 15, pixels.width() * 15, pixels.height() * 15);
}

} // namespace

// Every test, and every row of a test with data, gets its own configuration from init(), so
// settings saved by one cannot reach the next. Only the starting folder is kept for the whole run.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failureEndsLoad_data();
    void failureEndsLoad();
    void emptyStore();
    void unusableSettings_data();
    void unusableSettings();
    void restartKeepsVoice();
    void restartKeepsGeometry();
    void reopening_data();
    void reopening();
    void greeting_data();
    void greeting();

private:
    std::unique_ptr<TemporaryConfig> config_;
    QString startFolder_;
};

void TestStartup::initTestCase() {
    startFolder_ = QDir::currentPath();
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // The geometry cases count 15 twips to the pixel.
    QCOMPARE(screen->logicalDotsPerInchX(), 96.0);
    QCOMPARE(screen->logicalDotsPerInchY(), 96.0);
}

void TestStartup::init() {
    config_ = std::make_unique<TemporaryConfig>();
}

void TestStartup::cleanup() {
    // Startup makes the program folder current; the temporary one is about to go.
    QDir::setCurrent(startFolder_);
    config_.reset();
}

void TestStartup::failureEndsLoad_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("dictionary"); // written as glukdig.txt when not null
    QTest::addColumn<QStringList>("named");     // what the message must name

    // files lists what the program folder does contain, so the missing one is what the message has
    // to name.
    QTest::newRow("no character file") << QStringList{QStringLiteral("glukdig.txt")} << QByteArray()
                                       << QStringList{QStringLiteral("invisible.acs")};
    QTest::newRow("no dictionary") << QStringList{QStringLiteral("invisible.acs")} << QByteArray()
                                   << QStringList{QStringLiteral("glukdig.txt")};
    // The second of three lines is empty, and the message must give both the file and the line
    // number 2. The entries around it are well formed, so the empty line is what ends the loading.
    QTest::newRow("empty middle line")
        << QStringList{QStringLiteral("invisible.acs")}
        << encode(QStringLiteral("т.е.=то есть\r\n\r\nт.к.=так как\r\n"), false)
        << QStringList{QStringLiteral("glukdig.txt"), QStringLiteral("2")};
}

void TestStartup::failureEndsLoad() {
    QFETCH(QStringList, files);
    QFETCH(QByteArray, dictionary);
    QFETCH(QStringList, named);

    ProgramFolder folder(files);
    // A null array means that no file is written. An empty but non-null one would create an empty
    // dictionary.
    if (!dictionary.isNull())
        writeFile(folder.filePath(QStringLiteral("glukdig.txt")), dictionary);
    // Values that the later steps would restore, had they run.
    SaveSetting(App, Section, QStringLiteral("Speed"), QStringLiteral("150"));
    // Both values differ from the sliders' design value, so a restore that ran in spite of the
    // failure would show in the checks below.
    SaveSetting(App, Section, QStringLiteral("Pit"), QStringLiteral("120"));

    StartedForm form(folder.path());
    QVERIFY(!form.load());
    // One message exactly: loading stops at the first failure and does not go on to report others.
    QCOMPARE(form.messages.shown.size(), size_t(1));
    const QString message = form.messages.shown.front().text;
    for (const QString& part : named)
        QVERIFY2(message.contains(part), qPrintable(message));
    QCOMPARE(form.messages.shown.front().icon, MessageBox::Critical);
    QVERIFY(!form->isVisible());
    // In the row with the empty line a valid entry comes first, yet no word may be left from the
    // half-read dictionary.
    QVERIFY(form->dictionary().DictWords.isEmpty());
    QCOMPARE(form->voice().HScroll1->value(), VoiceControls::DesignValue);
    QCOMPARE(form->voice().HScroll2->value(), VoiceControls::DesignValue);
    // Frun becomes true in a load that succeeds, as emptyStore() checks, so false shows that the
    // end was not reached.
    QVERIFY(!form->voice().Frun);
}

void TestStartup::emptyStore() {
    ProgramFolder folder;
    StartedForm form(folder.path());
    QVERIFY(form.load());
    QVERIFY(form.messages.shown.empty());

    VoiceControls& voice = form->voice();
    // With nothing stored, the speed falls back to 70 and the pitch to 80. The labels and the
    // speech tags below must follow the sliders.
    QCOMPARE(voice.HScroll1->value(), 70);
    QCOMPARE(voice.HScroll2->value(), 80);
    QCOMPARE(voice.Speed, QStringLiteral("\\Spd=70\\"));
    QCOMPARE(voice.Pitch, QStringLiteral("\\Pit=80\\"));
    QCOMPARE(voice.Text2->text(), QStringLiteral("Скорость 70"));
    QCOMPARE(voice.Text3->text(), QStringLiteral("Тембр 80"));
    QVERIFY(voice.Frun);
    // Speed moved from its design value 80 to 70 while Frun was false: nothing was written back.
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Speed")), QString());
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Pit")), QString());

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The fallback is the top left corner and half the screen each way. A screen 800 pixels wide
    // gives 800 * 15 / 2 = 6000 twips, which is 400 pixels.
    QCOMPARE(twips(form->frameGeometry()), QRect(0, 0, screen.width() * 15 / 2, screen.height() * 15 / 2));

    QCOMPARE(form->RTB1->Text(), QString());
    QCOMPARE(form->files().CodePageTag, QStringLiteral("WIN"));
    // The two lists belong together by index, so a difference in length would pair words with the
    // wrong replacements.
    QCOMPARE(form->dictionary().DictWords.size(), form->dictionary().DictReplacements.size());
    QVERIFY(!form->dictionary().DictWords.isEmpty());
}

void TestStartup::unusableSettings_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<bool>("topKept"); // the top edge stays where the window was before Load

    QByteArray noise;
    // A fixed seed makes the noise the same in every run, so a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits by definition, and the top byte is used because the low
    // bits of such a generator repeat quickly.
    quint32 state = 12345;
    for (int i = 0; i < 8192; ++i) {
        state = state * 1103515245u + 12345u;
        noise.append(char(state >> 24));
    }
    // Nothing usable is found in the noise, so the sliders take the defaults for an empty value,
    // and the top edge goes to 0 with the rest.
    QTest::newRow("random bytes") << noise << 70 << 80 << false;
    // A speed of 50 is outside the slider's range and a pitch "x" no number: both sliders keep their
    // design value 80, not the defaults for an empty value.
    QTest::newRow("wrong-form values") << QByteArray("[Options]\nTop=abc\nSpeed=50\nPit=x\nFontSize=0\n"
                                                     "Color=0\nZkl=zz\n")
                                       << 80 << 80 << true;
}

void TestStartup::unusableSettings() {
    QFETCH(QByteArray, ini);
    QFETCH(int, speed);
    QFETCH(int, pitch);
    QFETCH(bool, topKept);

    ProgramFolder folder;
    const QString text = QStringLiteral("Первая строка.\r\nВторая строка.");
    const QString textFile = folder.filePath(QStringLiteral("text.txt"));
    writeFile(textFile, encode(text, false));
    // The line break in front ends whatever unfinished line the bytes leave, so that the header
    // stands on a line of its own. Full is added after the damage to show that a good value is
    // still found behind it.
    writeFile(iniPath(*config_), ini + "\n[Options]\nFull=" + textFile.toUtf8() + "\n");

    StartedForm form(folder.path());
    // A position other than the fallback makes a kept edge visible: the top stays at 150 pixels,
    // while the left edge goes from 200 to 0.
    form->move(200, 150);
    QVERIFY(form.load());
    QVERIFY(form.messages.shown.empty());

    VoiceControls& voice = form->voice();
    QCOMPARE(voice.HScroll1->value(), speed);
    QCOMPARE(voice.HScroll2->value(), pitch);
    QCOMPARE(voice.Speed, QStringLiteral("\\Spd=%1\\").arg(speed));
    QCOMPARE(voice.Pitch, QStringLiteral("\\Pit=%1\\").arg(pitch));
    QCOMPARE(voice.Text2->text(), QStringLiteral("Скорость %1").arg(speed));
    QCOMPARE(voice.Text3->text(), QStringLiteral("Тембр %1").arg(pitch));

    // Top that does not convert leaves that one edge; the empty others take their fallbacks.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(twips(form->frameGeometry()),
             QRect(0, topKept ? 150 * 15 : 0, screen.width() * 15 / 2, screen.height() * 15 / 2));

    // The text still comes up, in the fallback font size and colour; Zkl that is no number leaves it
    // wholly selected.
    QCOMPARE(form->RTB1->Text(), text);
    QCOMPARE(form->RTB1->SelStart(), 0);
    // The line break counts as two characters: 14 + 2 + 14 = 30.
    QCOMPARE(form->RTB1->SelLength(), text.size());
    QCOMPARE(form->RTB1->SelFontSize(), 14);
    QCOMPARE(form->RTB1->SelColor(), quint32(0xFF0000));
    QCOMPARE(form->RTB1->BackColor(), quint32(0xFFFFFF));
}

// The two forms share the program folder and the settings store but no object, so the second can
// know the values from the store alone.
void TestStartup::restartKeepsVoice() {
    ProgramFolder folder;
    {
        // The block destroys the first form before the second is created, as a real restart would.
        StartedForm first(folder.path());
        QVERIFY(first.load());
        // Both values differ from the defaults 70 and 80, so the second form cannot pass by
        // falling back.
        first->voice().HScroll1->setValue(150);
        first->voice().HScroll2->setValue(120);
        first->close();
    }
    StartedForm second(folder.path());
    QVERIFY(second.load());
    VoiceControls& voice = second->voice();
    QCOMPARE(voice.HScroll1->value(), 150);
    QCOMPARE(voice.HScroll2->value(), 120);
    QCOMPARE(voice.Text2->text(), QStringLiteral("Скорость 150"));
    QCOMPARE(voice.Text3->text(), QStringLiteral("Тембр 120"));
    QCOMPARE(voice.Speed, QStringLiteral("\\Spd=150\\"));
    QCOMPARE(voice.Pitch, QStringLiteral("\\Pit=120\\"));
}

void TestStartup::restartKeepsGeometry() {
    ProgramFolder folder;
    QRect closedAt;
    {
        StartedForm first(folder.path());
        QVERIFY(first.load());
        first->show();
        // The frame's size is known only once the window system has shown the window, and closedAt
        // is taken with the frame included.
        QVERIFY(QTest::qWaitForWindowExposed(first.form.get()));
        first->setGeometry(37, 53, 700, 420);
        closedAt = first->frameGeometry();
        first->close();
    }
    // Stored in twips and for the outer edge: without a frame, 37 pixels are stored as 555.
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Left")), QString::number(closedAt.x() * 15));
    StartedForm second(folder.path());
    QVERIFY(second.load());
    // Compared before show(), so loading alone must have placed the window.
    QCOMPARE(second->frameGeometry(), closedAt);
    // Once framed the window keeps the stored outer size instead of growing by its frame.
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second.form.get()));
    QTRY_COMPARE(second->frameGeometry().size(), closedAt.size());
    // The frame may be reported a little after the window appears. The second comparison catches a
    // window that had the right size at first and grew later.
    QTest::qWait(100);
    QCOMPARE(second->frameGeometry().size(), closedAt.size());
}

void TestStartup::reopening_data() {
    QTest::addColumn<QByteArray>("file"); // the file named by Full; null: Full names a missing file
    QTest::addColumn<QString>("zkl");     // null: no Zkl stored
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength"); // -1: the whole text
    QTest::addColumn<QString>("tag");

    const QString russian = QStringLiteral("Жили-были дед да баба.\r\nБыла у них курочка Ряба.");
    // A Windows text without a stored position comes up wholly selected, while the converted DOS
    // text in the next row has just a caret at the start.
    QTest::newRow("WIN, no Zkl: wholly selected")
        << encode(russian, false) << QString() << russian << 0 << -1 << QStringLiteral("WIN");
    QTest::newRow("DOS: converted, caret at 0")
        << encode(russian, true) << QString() << russian << 0 << 0 << QStringLiteral("DOS");
    // The first line has 22 characters and its line break two more, so the second begins at 24 and
    // position 27 lies before the last letter of "Была". Counting the break as one character would
    // move the caret.
    QTest::newRow("Zkl inside") << encode(russian, false) << QStringLiteral("27") << russian << 27 << 0
                                << QStringLiteral("WIN");
    QTest::newRow("Zkl inside a DOS text")
        << encode(russian, true) << QStringLiteral("5") << russian << 5 << 0 << QStringLiteral("DOS");
    // The position is limited to the length of the text, so 100000 becomes 48.
    QTest::newRow("Zkl beyond the end") << encode(russian, false) << QStringLiteral("100000") << russian
                                        << int(russian.size()) << 0 << QStringLiteral("WIN");
    // The check mark exists in neither single-byte page, so the text survives only if the file is
    // recognised as UTF-8.
    const QString signs = QStringLiteral("Цена 5 € — готово ✓\r\nвторая строка");
    QTest::newRow("UTF-8") << signs.toUtf8() << QStringLiteral("3") << signs << 3 << 0
                           << QStringLiteral("UTF-8");
    // The path is still kept as the current file, though the text stays empty and the tag is the
    // default one.
    QTest::newRow("file gone") << QByteArray() << QStringLiteral("3") << QString() << 0 << 0
                               << QStringLiteral("WIN");
}

void TestStartup::reopening() {
    QFETCH(QByteArray, file);
    QFETCH(QString, zkl);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, tag);

    ProgramFolder folder;
    QTemporaryDir texts;
    const QString path = texts.filePath(QStringLiteral("сказка.txt"));
    if (!file.isNull())
        writeFile(path, file);
    SaveSetting(App, Section, QStringLiteral("Full"), path);
    if (!zkl.isNull())
        SaveSetting(App, Section, QStringLiteral("Zkl"), zkl);

    StartedForm form(folder.path());
    QVERIFY(form.load());
    QVERIFY(form.messages.shown.empty());
    TextView& view = *form->RTB1;
    QCOMPARE(view.Text(), text);
    QCOMPARE(view.SelStart(), selStart);
    QCOMPARE(view.SelLength(), selLength < 0 ? int(text.size()) : selLength);
    QCOMPARE(form->files().CurrentFile, path);
    QCOMPARE(form->files().CodePageTag, tag);
    QCOMPARE(form->Picture2->Label1(3)->text(), tag);
    QCOMPARE(form->Picture2->Label1(2)->text(), path);
    // Reopening writes nothing.
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Zkl")), zkl.isNull() ? QString() : zkl);
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Pd")), QString());
}

void TestStartup::greeting_data() {
    QTest::addColumn<bool>("withOrganization");
    QTest::newRow("owner and organization") << true;
    QTest::newRow("organization missing: nothing is spoken") << false;
}

void TestStartup::greeting() {
    QFETCH(bool, withOrganization);
    ProgramFolder folder;
    StartedForm form(folder.path());
    const QString key = QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion");
    // The values go into the form's own registry object and have to be there before load(), which
    // is where the greeting begins.
    form.registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, key, QStringLiteral("RegisteredOwner"),
                            QStringLiteral("Иван"));
    if (withOrganization)
        form.registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, key,
                                QStringLiteral("RegisteredOrganization"), QStringLiteral("Ромашка"));
    QVERIFY(form.load());
    QVERIFY(form->voice().Frun);
    if (withOrganization) {
        // Speech arrives while the event loop runs, so it is waited for. More than 11025 samples
        // are required, so a short burst of sound is not enough.
        QTRY_VERIFY(form.heardSamples > 22050 / 2);
    } else {
        // Silence cannot be waited for as an event, so the test gives a greeting one second to be
        // heard and then expects no samples.
        QTest::qWait(1000);
        QCOMPARE(form.heardSamples, 0);
    }
    // A missing organization is no error: the greeting is left out without a message.
    QVERIFY(form.messages.shown.empty());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
