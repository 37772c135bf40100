// Files read in the background: the document built off the window's thread holds what the view would
// hold given the text, the first screen shows the text at the caret, and while the whole text is still
// coming the window's commands wait for it, give it up or leave it be.

#include "document/background_load.h"
#include "document/load_gate.h"
#include "document/status_bar.h"
#include "document/text_arrival.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "document/view_document.h"
#include "mainwindow/form1.h"
#include "mainwindow/settings_store.h"
#include "reading/agent/agent.h"
#include "reading/reading_chain.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"
#include "support/wait_for_text.h"

#include "document/cp1251.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");

// Numbered lines, so that any place of the text tells where it is.
QString numberedLines(int lines, const QString& lineBreak = QStringLiteral("\r\n")) {
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("Строка номер %1 из книги.").arg(i, 6, 10, QLatin1Char('0')) + lineBreak;
    return text;
}

QString writeBook(const QTemporaryDir& folder, const QString& text) {
    const QString path = folder.filePath(QStringLiteral("книга.txt"));
    QFile file(path);
    const QByteArray bytes = cp1251Encode(text);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestBackgroundLoad : public QObject {
    Q_OBJECT
private slots:
    void builtDocumentHoldsWhatTheViewWould_data();
    void builtDocumentHoldsWhatTheViewWould();
    void firstScreenShowsTheCaretsPlace_data();
    void firstScreenShowsTheCaretsPlace();
    void arrivingTextEqualsTheFile_data();
    void arrivingTextEqualsTheFile();
    void startupGoesOnWhileTheTextComes();
    void speakWaitsForTheWholeText_data();
    void speakWaitsForTheWholeText();
    void pasteOrOpenGiveTheTextUp_data();
    void pasteOrOpenGiveTheTextUp();
    void closingWhileTheTextComesKeepsThePlace();
    void heldReading_data();
    void heldReading();
};

void TestBackgroundLoad::builtDocumentHoldsWhatTheViewWould_data() {
    QTest::addColumn<QString>("text");
    // Pieces go in 256 K characters at a time: a CR LF or a surrogate pair across that edge.
    const int edge = 256 * 1024;
    QTest::newRow("empty") << QString();
    QTest::newRow("CR LF") << numberedLines(50);
    QTest::newRow("lone LF and CR") << QStringLiteral("один\nдва\rтри\r\nчетыре\n\n\r\r\n");
    QTest::newRow("CR LF across a piece's edge")
        << QString(edge - 1, QChar(u'ж')) + QStringLiteral("\r\nконец");
    QTest::newRow("surrogate pair across a piece's edge")
        << QString(edge - 1, QChar(u'ж')) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("конец");
    QTest::newRow("several pieces") << numberedLines(30000, QStringLiteral("\n"));
}

void TestBackgroundLoad::builtDocumentHoldsWhatTheViewWould() {
    QFETCH(QString, text);
    TextView given;
    given.setText(text);
    TextView adopted;
    QTextCharFormat look;
    look.setFontWeight(QFont::Bold);
    look.setForeground(QColor(0x12, 0x34, 0x56));
    adopted.adoptDocument(buildViewDocument(text, look, adopted.documentDefaults()), false, look);
    QCOMPARE(adopted.textLength(), given.textLength());
    QVERIFY(adopted.Text() == given.Text());
    QCOMPARE(adopted.document()->blockCount(), given.document()->blockCount());
    // Every character wears the look, as if it had been set on the whole text selected.
    adopted.setSelStart(0);
    adopted.setSelLength(adopted.textLength());
    QVERIFY(adopted.SelBold());
    QCOMPARE(adopted.SelColor(), quint32(0x563412));
    // What is typed next takes it too.
    adopted.setSelStart(0);
    QTest::keyClicks(&adopted, "x");
    adopted.setSelStart(0);
    adopted.setSelLength(1);
    QCOMPARE(adopted.SelText(), QStringLiteral("x"));
    QVERIFY(adopted.SelBold());
}

void TestBackgroundLoad::firstScreenShowsTheCaretsPlace_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QVariant>("caret"); // none: no Zkl stored
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("expectedCaret"); // in the whole text
    QTest::addColumn<bool>("wholeSelected");
    const int length = numberedLines(20000).size();
    QTest::newRow("in the middle") << 20000 << QVariant(length / 2 + 7) << "WIN" << length / 2 + 7 << false;
    QTest::newRow("at the start") << 20000 << QVariant(0) << "WIN" << 0 << false;
    QTest::newRow("beyond the end") << 20000 << QVariant(length + 500) << "WIN" << length << false;
    QTest::newRow("short text") << 3 << QVariant(40) << "WIN" << 40 << false;
    QTest::newRow("none: all selected") << 20000 << QVariant() << "WIN" << length << true;
    QTest::newRow("none, DOS: at the start") << 20000 << QVariant() << "DOS" << 0 << false;
}

void TestBackgroundLoad::firstScreenShowsTheCaretsPlace() {
    QFETCH(int, lines);
    QFETCH(QVariant, caret);
    QFETCH(QString, tag);
    QFETCH(int, expectedCaret);
    QFETCH(bool, wholeSelected);
    const QString text = numberedLines(lines);
    const auto reader = [&](const QString&) {
        return BackgroundLoad::FileText{text, false, tag};
    };
    const BackgroundLoad::CaretPlace place =
        caret.isValid() ? BackgroundLoad::CaretPlace(caret.toInt()) : BackgroundLoad::CaretPlace();
    TextView view;
    BackgroundLoad load(QStringLiteral("книга"), reader, QTextCharFormat(), view.documentDefaults(), place);
    QSignalSpy done(&load, &BackgroundLoad::finished);
    QVERIFY(done.wait(60000));
    BackgroundLoad::Result result = load.takeResult();
    BackgroundLoad::Preview& preview = result.preview;
    QVERIFY(preview.document);
    QCOMPARE(result.tag, tag);
    view.adoptDocument(std::move(preview.document), false, QTextCharFormat());
    QVERIFY(view.textLength() <= 64 * 1024);
    // The piece is whole lines of the text, and its caret stands where the whole text's will.
    const QString piece = view.Text();
    const int pieceAt = int(text.indexOf(piece));
    QVERIFY(pieceAt >= 0);
    QVERIFY(pieceAt == 0 || text.at(pieceAt - 1) == u'\n');
    QCOMPARE(text.mid(preview.from, preview.to - preview.from), piece);
    if (wholeSelected) {
        QCOMPARE(preview.selLength, view.textLength());
        QCOMPARE(pieceAt + view.textLength(), text.size());
    } else {
        QCOMPARE(preview.textSelStart, expectedCaret);
        QCOMPARE(pieceAt + preview.selStart, expectedCaret);
        QCOMPARE(preview.selLength, 0);
    }
    // The rest goes in around the piece; the caret moves with the piece's text.
    view.setSelStart(preview.selStart);
    TextArrival arrival(view, std::move(result.text), preview.from, preview.to, QTextCharFormat());
    QSignalSpy arrived(&arrival, &TextArrival::finished);
    QVERIFY(arrived.wait(60000));
    QCOMPARE(view.document()->blockCount(), lines + 1);
    QVERIFY(view.Text() == text);
    if (!wholeSelected)
        QCOMPARE(view.SelStart(), expectedCaret);
}

void TestBackgroundLoad::arrivingTextEqualsTheFile_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    // Text goes in 16 K characters at a time; the piece shown first holds 16 K before the caret.
    const int edge = 16 * 1024;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("lone LF and CR, at the start")
        << QStringLiteral("один\nдва\rтри\r\nчетыре\n\n\r\r\n").repeated(4000) << 0;
    QTest::newRow("lone LF and CR, in the middle")
        << QStringLiteral("один\nдва\rтри\r\nчетыре\n\n\r\r\n").repeated(8000) << 70001;
    // Lines of 127 characters from the first screen's end on: one of them ends across a piece's edge.
    QTest::newRow("CR LF across a piece's edge, after the first screen")
        << (QString(125, QChar(u'ж')) + QStringLiteral("\r\n")).repeated(1000) << 0;
    QTest::newRow("CR LF across a piece's edge, before the first screen")
        << QString(edge - 1, QChar(u'ж')) + QStringLiteral("\r\n") + numberedLines(4000) << 70001;
    QTest::newRow("surrogate pair across a piece's edge")
        << QString(40000, QChar(u'а')) + QStringLiteral("\n") + QString(edge - 2, QChar(u'ж')) +
               QString::fromUcs4(U"\U0001F600") + QStringLiteral("конец")
        << 0;
    // The first screen reaches back 16 K and on 32 K from the caret, to a line's end: here those fall
    // between the halves of a CR LF, which must not become two breaks.
    const int before = 100;
    const int caret = before + 1 + edge;
    const int between = caret + 2 * edge - (before + 2) - 1;
    QTest::newRow("first screen's edges inside CR LF")
        << QString(before, QChar(u'x')) + QStringLiteral("\r\n") + QString(between, QChar(u'y')) +
               QStringLiteral("\r\n") + QString(edge, QChar(u'z'))
        << caret;
    QTest::newRow("whole lines, caret at the end")
        << numberedLines(30000, QStringLiteral("\n")) << 0x7fffffff;
}

void TestBackgroundLoad::arrivingTextEqualsTheFile() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    TextView given;
    given.setText(text);
    TextView view;
    view.resize(400, 300);
    view.show();
    QTextCharFormat look;
    look.setFontWeight(QFont::Bold);
    const auto reader = [&](const QString&) {
        return BackgroundLoad::FileText{text, false, QStringLiteral("WIN")};
    };
    BackgroundLoad load(QStringLiteral("книга"), reader, look, view.documentDefaults(),
                        BackgroundLoad::CaretPlace(caret));
    QSignalSpy done(&load, &BackgroundLoad::finished);
    QVERIFY(done.wait(60000));
    BackgroundLoad::Result result = load.takeResult();
    view.adoptDocument(std::move(result.preview.document), false, look);
    view.setSelStart(result.preview.selStart);
    view.ensureCursorVisible();
    const QString onScreen = view.cursorForPosition(QPoint(8, 8)).block().text();
    TextArrival arrival(view, std::move(result.text), result.preview.from, result.preview.to, look);
    QSignalSpy arrived(&arrival, &TextArrival::finished);
    QVERIFY(arrived.wait(60000));
    QCOMPARE(arrival.permille(), 1000);
    QCOMPARE(view.document()->blockCount(), given.document()->blockCount());
    QVERIFY(view.Text() == given.Text());
    QCOMPARE(view.SelStart(), qMin(caret, given.textLength()));
    // What was on screen stays there, though text went in above it.
    QCOMPARE(view.cursorForPosition(QPoint(8, 8)).block().text(), onScreen);
    // All of it wears the look, and nothing of it is for undo.
    view.setSelStart(0);
    view.setSelLength(view.textLength());
    QVERIFY(view.SelBold() || text.isEmpty());
    QVERIFY(!view.document()->isUndoAvailable());
    QVERIFY(!view.document()->isModified());
}

void TestBackgroundLoad::startupGoesOnWhileTheTextComes() {
    const TemporaryConfig config;
    const ProgramFolder folder;
    QTemporaryDir books;
    const QString text = numberedLines(20000);
    const QString path = writeBook(books, text);
    SaveSetting(App, Section, QStringLiteral("Full"), path);
    SaveSetting(App, Section, QStringLiteral("Zkl"), QStringLiteral("300007"));
    StartedForm started(folder.path());
    Form1& form = *started.form;
    // The Load event ends before the text is in: the window can be shown at once.
    QVERIFY(form.Load());
    QVERIFY(form.files().loading());
    QVERIFY(form.Mnuopen->isEnabled());
    QVERIFY(form.mnuFind->isEnabled());
    QCOMPARE(form.Picture2->Label1(0)->text(), QStringLiteral(" Загрузка…"));
    QCOMPARE(form.files().CurrentFile, path);
    // Nothing can be typed into a text that is still coming.
    QVERIFY(!form.RTB1->isEditable());
    QVERIFY(waitForText(form));
    QVERIFY(form.RTB1->isEditable());
    QVERIFY(form.RTB1->Text() == text);
    QCOMPARE(form.RTB1->SelStart(), 300007);
    QCOMPARE(form.RTB1->SelLength(), 0);
    QCOMPARE(form.files().CodePageTag, QStringLiteral("WIN"));
    QCOMPARE(form.Picture2->Label1(0)->text(), QStringLiteral(" All Lines - 20001"));
    QCOMPARE(form.Picture2->Label1(1)->text(), QStringLiteral(" Sel 300007"));
    QVERIFY(started.messages.shown.empty());
}

void TestBackgroundLoad::speakWaitsForTheWholeText_data() {
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("onFirstScreen"); // pressed once the first screen is in, the rest coming
    QTest::newRow("speak") << false << 2000 << false;
    QTest::newRow("speak, then stop before the text is in") << true << 2000 << false;
    // About 9 M characters: the rest takes many slices to go in.
    QTest::newRow("speak while the rest goes in") << false << 300000 << true;
}

void TestBackgroundLoad::speakWaitsForTheWholeText() {
    QFETCH(bool, stopped);
    QFETCH(int, lines);
    QFETCH(bool, onFirstScreen);
    const TemporaryConfig config;
    const ProgramFolder folder;
    QTemporaryDir books;
    const QString text = numberedLines(lines);
    SaveSetting(App, Section, QStringLiteral("Full"), writeBook(books, text));
    const int caret = int(text.indexOf(QStringLiteral("Строка номер 001500")));
    SaveSetting(App, Section, QStringLiteral("Zkl"), QString::number(caret));
    StartedForm started(folder.path());
    Form1& form = *started.form;
    QStringList requests;
    int lengthAtRequest = -1;
    QVERIFY(form.Load());
    QObject::connect(form.AgentChar, &AgentCharacter::requestAccepted, [&](const QString& request) {
        requests << request;
        lengthAtRequest = form.RTB1->textLength();
    });
    if (onFirstScreen)
        QTRY_VERIFY_WITH_TIMEOUT(form.RTB1->textLength() > 0, 60000);
    QVERIFY(form.files().loading());
    // Pressed twice: it waits once.
    form.CB1_CLICKED(2);
    form.CB1_CLICKED(2);
    QVERIFY(requests.isEmpty());
    if (stopped)
        form.CB1_CLICKED(3);
    QVERIFY(waitForText(form));
    if (stopped) {
        QVERIFY(requests.isEmpty());
        QVERIFY(!form.chain().reading());
        return;
    }
    // From the stored place in the whole text.
    QCOMPARE(requests.size(), 1);
    QVERIFY2(requests.at(0).contains(QStringLiteral("строка номер 001500 из книги.")),
             qPrintable(requests.at(0)));
    QCOMPARE(lengthAtRequest, int(text.size()));
    QVERIFY(form.chain().reading());
    form.CB1_CLICKED(3);
}

void TestBackgroundLoad::pasteOrOpenGiveTheTextUp_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("paste") << "paste";
    QTest::newRow("open a file") << "open";
    QTest::newRow("open a missing file") << "open missing";
}

void TestBackgroundLoad::pasteOrOpenGiveTheTextUp() {
    QFETCH(QString, command);
    const TemporaryConfig config;
    const ProgramFolder folder;
    QTemporaryDir books;
    const QString stored = writeBook(books, numberedLines(20000));
    SaveSetting(App, Section, QStringLiteral("Full"), stored);
    SaveSetting(App, Section, QStringLiteral("Zkl"), QStringLiteral("400000"));
    const QString other = books.filePath(QStringLiteral("другая.txt"));
    if (command == QStringLiteral("open")) {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cp1251Encode(QStringLiteral("Другая книга.")));
    }
    StartedForm started(folder.path());
    Form1& form = *started.form;
    QVERIFY(form.Load());
    QVERIFY(form.files().loading());
    // The piece at the caret may be in the view by now, or not yet.
    QTest::qWait(0);
    if (command == QStringLiteral("paste")) {
        started.paste(QStringLiteral("Вставленный текст."));
        QVERIFY(!form.files().loading());
    } else {
        form.openFiles({other});
        QVERIFY(waitForText(form));
    }
    QCoreApplication::processEvents();
    if (command == QStringLiteral("paste")) {
        QCOMPARE(form.RTB1->Text(), QStringLiteral("Вставленный текст."));
    } else if (command == QStringLiteral("open")) {
        QCOMPARE(form.RTB1->Text(), QStringLiteral("Другая книга."));
        QCOMPARE(form.files().CurrentFile, other);
    } else {
        // Nothing of the stored text stays: a piece of it would pass for the whole.
        QCOMPARE(form.RTB1->Text(), QString());
        QCOMPARE(started.messages.shown.size(), size_t(1));
    }
    QVERIFY(form.RTB1->isEditable());
}

void TestBackgroundLoad::closingWhileTheTextComesKeepsThePlace() {
    const TemporaryConfig config;
    const ProgramFolder folder;
    QTemporaryDir books;
    const QString stored = writeBook(books, numberedLines(20000));
    SaveSetting(App, Section, QStringLiteral("Full"), stored);
    SaveSetting(App, Section, QStringLiteral("Zkl"), QStringLiteral("400000"));
    {
        StartedForm started(folder.path());
        QVERIFY(started.form->Load());
        QVERIFY(started.form->files().loading());
        // The piece's caret is not the text's.
        QTRY_VERIFY_WITH_TIMEOUT(started.form->RTB1->textLength() > 0 || !started.form->files().loading(),
                                 60000);
        started.form->close();
    }
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Zkl")), QStringLiteral("400000"));
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Full")), stored);
}

// The startup's reading held back for the greeting: it goes once the gate opens or its bound passes,
// and a load given up while held ends at once rather than at the bound.
void TestBackgroundLoad::heldReading_data() {
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<QString>("how");
    QTest::newRow("opened") << 600000 << QStringLiteral("open");
    QTest::newRow("bound passed") << 0 << QStringLiteral("wait");
    QTest::newRow("given up while held") << 600000 << QStringLiteral("give up");
}

void TestBackgroundLoad::heldReading() {
    QFETCH(int, boundMs);
    QFETCH(QString, how);
    std::atomic<bool> read = false;
    const auto reader = [&read](const QString&) {
        read = true;
        return BackgroundLoad::FileText{QStringLiteral("текст"), false, QStringLiteral("WIN")};
    };
    const auto gate = std::make_shared<LoadGate>(std::chrono::milliseconds(boundMs));
    TextView view;
    auto load = std::make_unique<BackgroundLoad>(QStringLiteral("книга"), reader, QTextCharFormat(),
                                                 view.documentDefaults(), std::nullopt, gate);
    QSignalSpy done(load.get(), &BackgroundLoad::finished);
    if (how == QStringLiteral("give up")) {
        load.reset();
        QVERIFY(!read);
        return;
    }
    if (how == QStringLiteral("open"))
        gate->open();
    QTRY_VERIFY_WITH_TIMEOUT(done.count() == 1, 30000);
    QVERIFY(read);
    QCOMPARE(load->takeResult().text, QStringLiteral("текст"));
}

QTEST_MAIN(TestBackgroundLoad)
#include "tst_background_load.moc"
