/*
 * Checks how the interface language is chosen, how translation files are recognised and what
 * loading them changes in Qt's own dialogs. The choice runs against a fixed list of languages and
 * the recognition against a temporary folder, so neither depends on what the system has installed.
 * The dialog test does need Qt's real catalogues: it installs them into the running application
 * first, and then reads button texts, a window title and a formatted number from objects made
 * afterwards.
 */
#include "mainwindow/qt_translations.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void language_data();
    void language();
    void availableInTheFolder_data();
    void availableInTheFolder();
    void russianDialogTexts();
    void nothingToLoad();
};

void TestQtTranslations::language_data() {
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("language");

    QTest::newRow("Russian") << QStringList{"ru-RU", "ru"} << "ru";
    QTest::newRow("German") << QStringList{"de-DE", "de"} << "de";
    QTest::newRow("Brazilian before Portuguese") << QStringList{"pt-BR", "pt"} << "pt_BR";
    QTest::newRow("region without its own file") << QStringList{"uk-UA"} << "uk";
    // The script between language and region is passed over: zh-Hans-CN has to reach zh_CN, as the
    // list holds no plain zh.
    QTest::newRow("script part") << QStringList{"zh-Hans-CN"} << "zh_CN";
    // The interface is Russian: Qt's English is no better a match than Russian is.
    QTest::newRow("English") << QStringList{"en-US", "en"} << "ru";
    QTest::newRow("C locale") << QStringList{"C"} << "ru";
    QTest::newRow("nothing") << QStringList{} << "ru";
    QTest::newRow("no translation for the language") << QStringList{"eo"} << "ru";
    // de-AT has no entry of its own and falls back to "de", which wins over the default "ru".
    QTest::newRow("English first, then German") << QStringList{"en-GB", "de-AT"} << "de";
}

void TestQtTranslations::language() {
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, language);
    // With "en" in the list, the English rows show that English is passed over by rule and not for
    // want of a file.
    const QStringList available{"de", "en", "pt_BR", "ru", "uk", "zh_CN", "zh_TW"};
    QCOMPARE(QtTranslations::languageFor(
                 uiLanguages, [&](const QString& candidate) { return available.contains(candidate); }),
             language);
}

void TestQtTranslations::availableInTheFolder_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("available");

    QTest::newRow("qtbase and qt catalogue") << "ru" << true;
    QTest::newRow("qt catalogue with a region") << "pt_BR" << true;
    QTest::newRow("qtbase catalogue only") << "de" << true;
    QTest::newRow("another module's catalogue only") << "fr" << false;
    // Joining "qt_", this name and ".qm" gives a file that does exist, so a bare existence check
    // would wrongly answer yes.
    QTest::newRow("not a language: qt_help_de.qm") << "help_de" << false;
    QTest::newRow("a folder by the name") << "es" << false;
    QTest::newRow("letter case of the file name") << "it" << false;
    QTest::newRow("region in small letters") << "pt_br" << false;
    QTest::newRow("no file") << "uk" << false;
    QTest::newRow("empty") << "" << false;
}

void TestQtTranslations::availableInTheFolder() {
    QFETCH(QString, language);
    QFETCH(bool, available);
    QTemporaryDir folder;
    // The files stay empty, so the answer has to come from their names alone.
    for (const char* name : {"qtbase_ru.qm", "qt_ru.qm", "qt_pt_BR.qm", "qt_help_de.qm", "qtbase_de.qm",
                             "qtmultimedia_fr.qm", "QT_IT.QM", "notes.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder with a fitting name, so that finding an entry is not enough: it must be a file.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("qt_es.qm")));
    QCOMPARE(QtTranslations::hasTranslation(folder.path(), language), available);
}

void TestQtTranslations::russianDialogTexts() {
    // The translations the set-up installs, as the program loads them on a system with no Russian.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QVERIFY2(QFile::exists(folder + QStringLiteral("/qtbase_ru.qm")), qPrintable(folder));
    QCOMPARE(QtTranslations::install(*qApp, {QStringLiteral("C")}, folder), QStringLiteral("ru"));

    // Made after the install, because the standard buttons take their texts when they are created.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    QCOMPARE(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Открыть"));
    QColorDialog colours;
    QCOMPARE(colours.windowTitle(), QStringLiteral("Выбор цвета"));
    // The test runs in the C locale: the file dialog's dates and sizes follow its Russian words.
    QCOMPARE(QLocale().language(), QLocale::Russian);
    QCOMPARE(QLocale().toString(1.5), QStringLiteral("1,5"));
}

void TestQtTranslations::nothingToLoad() {
    QTemporaryDir empty;
    // The language is one that could be served, but the folder has no catalogue, and the empty
    // result tells the caller so.
    QCOMPARE(QtTranslations::install(*qApp, {QStringLiteral("ru-RU")}, empty.path()), QString());
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
