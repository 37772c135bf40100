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
#include <QLineEdit>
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

// The file name field of a file dialog, once the dialog is the active window and the field has the
// focus. The offscreen platform activates a dialog some time after it shows, and activation moves the
// focus into that field; from then on selectFile() no longer writes the field, so a choice is typed
// into it, as a user makes it.
QLineEdit* focusedFileNameField(QFileDialog* shown) {
    auto* field = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field || !QTest::qWaitFor([&] { return shown->isActiveWindow() && field->hasFocus(); }, 10000))
        return nullptr;
    return field;
}

void typeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestQtDialogBackend : public QObject {
    Q_OBJECT

private slots:
    void colourDialogTakesAndGivesRedInTheLowByte();
    void fontDialogStartsFromTheRecordAndGivesTheChoiceBack();
    void fileDialogStartsInInitDirAndGivesThePath_data();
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

void TestQtDialogBackend::fileDialogStartsInInitDirAndGivesThePath_data() {
    QTest::addColumn<int>("depth"); // folders of 100 letters each under the test's folder
    QTest::newRow("short path") << 0;
    QTest::newRow("path over 254 characters") << 3;
}

void TestQtDialogBackend::fileDialogStartsInInitDirAndGivesThePath() {
    QFETCH(int, depth);
    QTemporaryDir top;
    QString folderPath = QDir(top.path()).absolutePath();
    for (int i = 0; i < depth; ++i)
        folderPath += QStringLiteral("/") + QString(100, QChar(u'к' + i));
    QVERIFY(QDir().mkpath(folderPath));
    const QDir folder(folderPath);
    const QString name = QStringLiteral("Война и мир.txt");
    const QString path = folder.absoluteFilePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString previousCurrent = QDir::currentPath();
    CdlgEx dialog;
    dialog.setInitDir(folder.path());

    // First use: the dialog starts in InitDir with an empty name; the user types the name and confirms.
    QString startFolder;
    QString startName = QStringLiteral("not read");
    bool typed = false;
    whenModal<QFileDialog>([&](QFileDialog* shown) {
        startFolder = shown->directory().absolutePath();
        QLineEdit* field = focusedFileNameField(shown);
        if (!field)
            return;
        startName = field->text();
        typeInto(field, name);
        typed = field->text() == name;
        QMetaObject::invokeMethod(shown, "accept");
    });
    dialog.ShowOpen();
    const QString current = QDir::currentPath();
    QDir::setCurrent(previousCurrent);
    QCOMPARE(startFolder, folder.absolutePath());
    QCOMPARE(startName, QString());
    QVERIFY(typed);
    QCOMPARE(dialog.LastResult(), 1);
    QCOMPARE(dialog.FileName(), path);
    QCOMPARE(dialog.FileTitle(), name);
    QCOMPARE(current, folder.absolutePath());

    // The next dialog opens with that name filled in; confirmed as it is, it gives the same path.
    dialog.setFileTitle(QString());
    QString shownName;
    whenModal<QFileDialog>([&](QFileDialog* shown) {
        if (QLineEdit* field = focusedFileNameField(shown))
            shownName = field->text();
        QMetaObject::invokeMethod(shown, "accept");
    });
    dialog.ShowOpen();
    QDir::setCurrent(previousCurrent);
    QCOMPARE(shownName, name);
    QCOMPARE(dialog.LastResult(), 1);
    QCOMPARE(dialog.FileName(), path);
    QCOMPARE(dialog.FileTitle(), name);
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
