// The Qt dialogs behind CdlgEx, driven under the offscreen platform: each test lets the dialog open,
// reads what it starts with, makes a choice in it and confirms.

#include "dialogs/cdlg_ex.h"
#include "dialogs/qt_dialog_backend.h"
#include "dialogs/text_colour_box.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Once a modal dialog of type T is up, runs act on it; a dialog that never comes, or that act leaves
// open, is rejected after a few seconds so that a failing test ends.
template <class T> void whenModal(std::function<void(T*)> act) {
    auto* poll = new QTimer;
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(poll, &QTimer::timeout, [poll, elapsed, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        } else if (elapsed->elapsed() < 5000) {
            return;
        } else if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            other->reject();
            return;
        }
        poll->stop();
        poll->deleteLater();
        delete elapsed;
    });
    poll->start(10);
}

} // namespace

class TestQtDialogBackend : public QObject {
    Q_OBJECT

private slots:
    void colourDialogTakesAndGivesRedInTheLowByte();
    void fontDialogStartsFromTheRecordAndGivesTheChoiceBack();
    void fileDialogStartsInInitDirAndGivesThePath();
    void filterListBecomesNameFilters_data();
    void filterListBecomesNameFilters();
};

void TestQtDialogBackend::colourDialogTakesAndGivesRedInTheLowByte() {
    QColorDialog::setCustomColor(3, Qt::red); // a custom colour left by an earlier dialog
    CdlgEx dialog;
    dialog.setFlags(0x1); // start with RGBResult
    dialog.setRGBResult(0x00336699);
    QColor startColour;
    QList<QColor> customColours;
    whenModal<QColorDialog>([&](QColorDialog* shown) {
        startColour = shown->currentColor();
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            customColours.append(QColorDialog::customColor(i));
        shown->setCurrentColor(QColor(0x11, 0x22, 0x33));
        shown->accept();
    });
    dialog.ShowColor();
    QCOMPARE(startColour, QColor(0x99, 0x66, 0x33));
    QCOMPARE(customColours.size(), 16);
    for (const QColor& custom : customColours)
        QCOMPARE(custom, QColor(Qt::white));
    QCOMPARE(dialog.LastResult(), 1);
    QCOMPARE(dialog.RGBResult(), 0x00332211u);
}

void TestQtDialogBackend::fontDialogStartsFromTheRecordAndGivesTheChoiceBack() {
    const QStringList families = QFontDatabase::families();
    const QString family =
        families.contains(QStringLiteral("DejaVu Sans")) ? QStringLiteral("DejaVu Sans") : families.value(0);
    QVERIFY2(!family.isEmpty(), "no font installed");
    CdlgEx dialog;
    QWidget owner;
    dialog.setHOwner(&owner);
    dialog.setFontName(family);
    dialog.setFontSize(10); // a height of 13 pixels at 96 dots per inch: 9.75 points if taken from it
    dialog.setRGBResult(0x00000080);
    QFont startFont;
    quint32 startColour = 1;
    whenModal<QFontDialog>([&](QFontDialog* shown) {
        startFont = shown->currentFont();
        auto* colours = shown->findChild<TextColourBox*>(QStringLiteral("textColour"));
        if (!colours)
            return;
        startColour = colours->colour();
        colours->setColour(0x00FF0000);
        QFont chosen(family);
        chosen.setPointSize(14); // the dialog takes whole points only
        chosen.setBold(true);
        chosen.setItalic(true);
        shown->setCurrentFont(chosen);
        shown->accept();
    });
    dialog.ShowFont();
    QCOMPARE(startFont.family(), family);
    QCOMPARE(startFont.pointSizeF(), 10.0);
    // The family's regular style, not merely the first of its styles.
    QVERIFY(!startFont.bold());
    QVERIFY(!startFont.italic());
    QCOMPARE(startColour, 0x00000080u);
    QCOMPARE(dialog.LastResult(), dialog.FontName().size());
    QCOMPARE(dialog.FontName(), QFontInfo(QFont(family)).family());
    QCOMPARE(dialog.FontSize(), 14);
    QCOMPARE(dialog.Bold(), true);
    QCOMPARE(dialog.Italic(), true);
    QCOMPARE(dialog.RGBResult(), 0x00FF0000u);
}

void TestQtDialogBackend::fileDialogStartsInInitDirAndGivesThePath() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Война и мир.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString previousCurrent = QDir::currentPath();
    CdlgEx dialog;
    dialog.setInitDir(folder.path());
    QString startFolder;
    bool selectionTaken = false;
    whenModal<QFileDialog>([&](QFileDialog* shown) {
        startFolder = shown->directory().absolutePath();
        // The dialog reads its folder in the background; under load it may not hold the file yet.
        selectionTaken = QTest::qWaitFor(
            [&] {
                shown->selectFile(path);
                return shown->selectedFiles() == QStringList{QFileInfo(path).absoluteFilePath()};
            },
            5000);
        QMetaObject::invokeMethod(shown, "accept");
    });
    dialog.ShowOpen();
    const QString current = QDir::currentPath();
    QDir::setCurrent(previousCurrent);
    QCOMPARE(startFolder, QDir(folder.path()).absolutePath());
    QVERIFY(selectionTaken);
    QCOMPARE(dialog.LastResult(), 1);
    QCOMPARE(dialog.FileName(), QDir(folder.path()).absoluteFilePath(QStringLiteral("Война и мир.txt")));
    QCOMPARE(dialog.FileTitle(), QStringLiteral("Война и мир.txt"));
    QCOMPARE(current, QDir(folder.path()).absolutePath());
}

void TestQtDialogBackend::filterListBecomesNameFilters_data() {
    QTest::addColumn<QString>("filterList");
    QTest::addColumn<QStringList>("nameFilters");
    const QChar nul(u'\0');
    QTest::newRow("none") << QString(2, nul) << QStringList();
    QTest::newRow("pairs") << QStringLiteral("Тексты") + nul + "*.txt;*.doc" + nul + "Все" + nul + "*.*" +
                                  nul + nul
                           << QStringList{QStringLiteral("Тексты (*.txt *.doc)"),
                                          QStringLiteral("Все (*.*)")};
    QTest::newRow("three NULs at the end") << QStringLiteral("Тексты") + nul + "*.txt" + nul + nul + nul
                                           << QStringList{QStringLiteral("Тексты (*.txt)")};
    QTest::newRow("ends at the first empty string")
        << QStringLiteral("Тексты") + nul + "*.txt" + nul + nul + "Все" + nul + "*.*" + nul + nul
        << QStringList{QStringLiteral("Тексты (*.txt)")};
    QTest::newRow("description without a pattern") << QStringLiteral("Тексты") + nul + nul << QStringList();
}

void TestQtDialogBackend::filterListBecomesNameFilters() {
    QFETCH(QString, filterList);
    QFETCH(QStringList, nameFilters);
    QCOMPARE(nameFiltersOf(filterList), nameFilters);
}

QTEST_MAIN(TestQtDialogBackend)
#include "tst_qt_dialog_backend.moc"
