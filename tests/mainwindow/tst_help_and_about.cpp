/*
 * Tests the help command and the about box with doubles that record what would have been opened or
 * shown, and checks the help document itself. showHelp gets a folder, a starter and a message box;
 * the tests cover a successful start, a failure at once and a failure reported after the call has
 * returned. Two further tests read the real HTML next to the test program for required terms and
 * for a table of contents that matches its headings.
 */
#include "mainwindow/help_and_about.h"
#include "platform/message_box.h"
#include "platform/program_starter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestHelpAndAbout : public QObject {
    Q_OBJECT
private slots:
    void helpOpensTheDocument_data();
    void helpOpensTheDocument();
    void helpFailures_data();
    void helpFailures();
    void noProgramCanShowTheHelp();
    void helpDocumentInProgramFolder();
    void tableOfContentsListsEverySection();
    void about();

private:
    // Shared by the rows of helpOpensTheDocument; each row makes its own subfolder, so their files
    // do not collide.
    QTemporaryDir dir_;
};

// The path has to reach the starter as one unchanged string, so the folder names hold what a shell
// or a careless split would alter: doubled spaces, quotes, a semicolon, a substitution and
// non-ASCII letters.
void TestHelpAndAbout::helpOpensTheDocument_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("Vocalibrum");
    QTest::newRow("spaces") << QStringLiteral("My Programs/Voc  alibrum 2");
    QTest::newRow("shell characters") << QStringLiteral("a;b $(x) 'c' \"d\"");
    QTest::newRow("Cyrillic") << QStringLiteral("Мои программы");
}

void TestHelpAndAbout::helpOpensTheDocument() {
    QFETCH(QString, folder);
    const QString programFolder = dir_.filePath(folder);
    // mkpath also creates the parent, which the "My Programs/..." row needs.
    QVERIFY(QDir().mkpath(programFolder));
    QFile help(programFolder + QStringLiteral("/vocalibrum.html"));
    QVERIFY(help.open(QIODevice::WriteOnly));
    // An empty file is enough, as these tests look at the path that is opened and not at its
    // content.
    help.close();

    RecordingProgramStarter starter;
    RecordingMessageBox messages;
    showHelp(starter, messages, programFolder);

    QCOMPARE(starter.opened, QStringList{programFolder + QStringLiteral("/vocalibrum.html")});
    QVERIFY(messages.shown.empty());
}

void TestHelpAndAbout::helpFailures_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("starterFailure");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<int>("startsTried");

    QTest::newRow("viewer does not start")
        << true << 53 << QStringLiteral("Ошибка 53: Не удалось запустить xdg-open") << 1;
    // No start is tried here, which shows that the file is looked for before the starter is
    // called; the failure number 0 is therefore not used.
    QTest::newRow("help file missing") << false << 0 << QStringLiteral("Файл справки не найден") << 0;
}

void TestHelpAndAbout::helpFailures() {
    QFETCH(bool, fileExists);
    QFETCH(int, starterFailure);
    QFETCH(QString, messagePart);
    QFETCH(int, startsTried);

    // A new folder for each row, so the "missing" row cannot find a file left by the other one.
    QTemporaryDir programFolder;
    if (fileExists) {
        QFile help(programFolder.filePath(QStringLiteral("vocalibrum.html")));
        QVERIFY(help.open(QIODevice::WriteOnly));
    }
    RecordingProgramStarter starter;
    starter.failNumber = starterFailure;
    starter.failDescription = QStringLiteral("Не удалось запустить xdg-open");
    RecordingMessageBox messages;

    showHelp(starter, messages, programFolder.path()); // must not throw: the program goes on

    QCOMPARE(starter.opened.size(), startsTried);
    // Checked before the element is read: a failed comparison leaves the function, so shown[0] is
    // not touched on an empty list.
    QCOMPARE(messages.shown.size(), size_t(1));
    QVERIFY2(messages.shown[0].text.contains(messagePart), qPrintable(messages.shown[0].text));
    QCOMPARE(messages.shown[0].icon, MessageBox::Critical);
}

void TestHelpAndAbout::noProgramCanShowTheHelp() {
    QTemporaryDir programFolder;
    QFile help(programFolder.filePath(QStringLiteral("vocalibrum.html")));
    QVERIFY(help.open(QIODevice::WriteOnly));
    RecordingProgramStarter starter;
    RecordingMessageBox messages;
    {
        // A plain QObject is enough for the window, since showHelp needs it for its lifetime. The
        // block ends that lifetime before the second late failure.
        QObject window;
        showHelp(starter, messages, programFolder.path(), &window);
        QVERIFY(messages.shown.empty());

        // The desktop's opener answers later that it found nothing to show the document with.
        starter.failLater(QStringLiteral("Не найдено программы, которая может показать файл"));
        QCOMPARE(messages.shown.size(), size_t(1));
        QVERIFY2(messages.shown[0].text.startsWith(QStringLiteral("Справку не удалось показать. Не найдено")),
                 qPrintable(messages.shown[0].text));
        QCOMPARE(messages.shown[0].title, QStringLiteral("Vocalibrum"));
    }
    // A window that has gone shows nothing.
    starter.failLater(QStringLiteral("поздно"));
    // Still 1 and not 2: the late failure after the window's destruction adds no box.
    QCOMPARE(messages.shown.size(), size_t(1));
}

void TestHelpAndAbout::helpDocumentInProgramFolder() {
    // The build copies the document next to the executables; it must tell about the files a user edits
    // or looks for.
    QFile help(helpFilePath(QCoreApplication::applicationDirPath()));
    QVERIFY2(help.open(QIODevice::ReadOnly), qPrintable(help.fileName()));
    const QString text = QString::fromUtf8(help.readAll());
    // The terms are searched in the raw HTML, so markup inside one of them, such as a tag in the
    // middle of a phrase, would make it count as absent.
    for (const char* needed : {"glukdig.txt", "Vocalibrum.ini", "Clipboard.txt", "Выключить PC по окончании",
                               "CP866", "Windows-1251", "UTF-8", "По строкам", "По предложениям", "«WIN»",
                               "«DOS»", "«UTF-8»", "Шрифт и цвета", "Клавиши"})
        QVERIFY2(text.contains(QString::fromUtf8(needed)), needed);
}

void TestHelpAndAbout::tableOfContentsListsEverySection() {
    QFile help(helpFilePath(QCoreApplication::applicationDirPath()));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());

    // Every section but the table itself, in the order of the document.
    QStringList sections;
    QStringList titles;
    // Matches only headings whose sole attribute is the id and whose title holds no nested markup,
    // so new sections have to keep that form to be compared.
    const QRegularExpression heading(QStringLiteral("<h2 id=\"([^\"]+)\">([^<]+)</h2>"));
    for (const QRegularExpressionMatch& m : heading.globalMatch(text)) {
        if (m.captured(1) != QLatin1String("contents")) {
            sections << m.captured(1);
            titles << m.captured(2);
        }
    }
    // Without this, a pattern that matches nothing would leave empty lists, and two empty lists
    // compare as equal.
    QVERIFY(sections.size() > 5);

    // Only the piece from the contents heading to the first closing list tag is searched, so links
    // elsewhere do not count. A nested list would cut the piece short.
    const int start = text.indexOf(QStringLiteral("<h2 id=\"contents\">"));
    const int end = text.indexOf(QStringLiteral("</ul>"), start);
    QVERIFY(start >= 0 && end > start);
    QStringList listed;
    QStringList listedTitles;
    const QRegularExpression link(QStringLiteral("<li><a href=\"#([^\"]+)\">([^<]+)</a></li>"));
    for (const QRegularExpressionMatch& m : link.globalMatch(text.mid(start, end - start))) {
        listed << m.captured(1);
        listedTitles << m.captured(2);
    }
    // List comparison covers the order as well: an entry that is moved, missing or retitled fails
    // here or on the next line.
    QCOMPARE(listed, sections);
    QCOMPARE(listedTitles, titles);
}

void TestHelpAndAbout::about() {
    RecordingMessageBox messages;
    showAbout(messages);

    QCOMPARE(messages.shown.size(), size_t(1));
    // Compared as a whole, including the CR LF line ends and, below, the leading spaces of the
    // title.
    QCOMPARE(messages.shown[0].text, QStringLiteral("Vocalibrum v2.0\r\n2025-2026\r\nКоманда Vocalibrum\r\n"
                                                    "team@vocalibrum.example\r\nhelp@vocalibrum.example\r\n"
                                                    "https://vocalibrum.example"));
    QCOMPARE(messages.shown[0].title, QStringLiteral("                About Vocalibrum"));
    QCOMPARE(messages.shown[0].icon, MessageBox::Information);
}

// No GUI application is created, so the tests here cannot make widgets; the application object is
// still needed for applicationDirPath().
QTEST_GUILESS_MAIN(TestHelpAndAbout)
#include "tst_help_and_about.moc"
