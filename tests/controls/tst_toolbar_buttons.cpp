/*
 * Checks the toolbar that ToolbarButtons::create() puts on a parent widget, a ButtonArray whose
 * buttons are reached by index. Table rows give the expected properties of each button and the
 * geometry of some at two resolutions. Other tests compare the built-in pictures with the files in
 * the source tree, follow a click from a button to the array's signal, and delete and reload an
 * element. Each test that needs the array builds a fresh one on its own parent, so no state
 * carries over between them.
 */
#include "controls/pointer_driver.h"

#include "controls/brisko_cool_button.h"
#include "controls/button_array.h"
#include "controls/toolbar_buttons.h"
#include "controls/toolbar_pictures.h"
#include "core/ole_color.h"

#include <QAccessible>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TestToolbarButtons : public QObject {
    Q_OBJECT
private slots:
    void buttons_data();
    void buttons();
    void placement_data();
    void placement();
    void picturesAreTheFilesInResources();
    void clickArrivesWithTheIndex();
    void deletedButtonLeavesItsSlotEmpty();
};

void TestToolbarButtons::buttons_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<double>("fontSize");
    // The colours are raw OLE values, as the button stores them; buttons() converts them to a
    // QColor just for the pixel check.
    QTest::addColumn<quint32>("backColor");
    QTest::addColumn<quint32>("textColor");
    QTest::addColumn<QSize>("iconSize");
    QTest::addColumn<QPoint>("iconAt");

    // Icons sit 3 pixels from the left, centred in 23 pixels (halves of a pixel round up).
    const QString sans = QStringLiteral("MS Sans Serif");
    // An icon 15 pixels high leaves (23 - 15) / 2 = 4 above it, one of 16 leaves 3.5, rounded up
    // to 4, and one of 17 leaves 3.
    QTest::newRow("CB1(0)") << 0 << "Открыть" << sans << 8.25 << OleColor::ScrollBar << OleColor::Black
                            << QSize(16, 15) << QPoint(3, 4);
    QTest::newRow("CB1(1)") << 1 << "Вставить из Clipboard" << sans << 8.25 << OleColor::ScrollBar
                            << OleColor::Black << QSize(16, 16) << QPoint(3, 4);
    QTest::newRow("CB1(2)") << 2 << "Говорить" << sans << 8.25 << OleColor::ScrollBar << OleColor::Black
                            << QSize(16, 16) << QPoint(3, 4);
    // The one button whose face is buttonFace instead of ScrollBar.
    QTest::newRow("CB1(3)") << 3 << "Остановить" << sans << 8.25 << OleColor::buttonFace << OleColor::Black
                            << QSize(16, 16) << QPoint(3, 4);
    QTest::newRow("CB1(4)") << 4 << "Поиск"
                            << "MS Serif" << 6.0 << OleColor::ScrollBar << OleColor::Navy << QSize(16, 16)
                            << QPoint(3, 4);
    QTest::newRow("CB1(5)") << 5 << "Цвет фона" << sans << 8.25 << OleColor::ScrollBar << OleColor::Black
                            << QSize(17, 17) << QPoint(3, 3);
    QTest::newRow("CB1(6)") << 6 << "Шрифт" << sans << 8.25 << OleColor::ScrollBar << OleColor::Black
                            << QSize(17, 17) << QPoint(3, 3);
}

void TestToolbarButtons::buttons() {
    QFETCH(int, index);
    QFETCH(QString, toolTip);
    QFETCH(QString, fontName);
    QFETCH(double, fontSize);
    QFETCH(quint32, backColor);
    QFETCH(quint32, textColor);
    QFETCH(QSize, iconSize);
    QFETCH(QPoint, iconAt);

    QWidget Picture1;
    ButtonArray* CB1 = ToolbarButtons::create(&Picture1);
    BriskoCoolButton* button = (*CB1)(index);
    QVERIFY(button);
    QCOMPARE(button->objectName(), QStringLiteral("CB1(%1)").arg(index));
    // Finding the button by name from Picture1 proves that it is a descendant of that widget, and
    // that the name leads to this button and no other.
    QCOMPARE(Picture1.findChild<BriskoCoolButton*>(button->objectName()), button);
    QCOMPARE(button->toolTip(), toolTip);
    // Assistive technology sees a push button named by the tool tip, reachable with Tab.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(iface->role(), QAccessible::Button);
    // The caption is empty, so the name has to come from the tool tip.
    QCOMPARE(iface->text(QAccessible::Name), toolTip);
    QVERIFY(iface->state().focusable);
    QCOMPARE(button->CaptionTitle(), QString());
    QCOMPARE(button->FONT().family(), fontName);
    QCOMPARE(button->FONT().pointSizeF(), fontSize);
    QCOMPARE(button->ButtonBackColor(), backColor);
    QCOMPARE(button->ButtonTextColor(), textColor);
    QVERIFY(button->UseBorders());
    QVERIFY(button->Enabled());
    QVERIFY(button->ButtonIcon_MouseMove().isNull());
    QVERIFY(button->MouseIcon().isNull());
    QVERIFY(button->Picture().isNull());
    QCOMPARE(button->ButtonIcon().size(), iconSize);
    QCOMPARE(button->iconPositionPixels(), iconAt);

    // The face shows the picture where it lies, on the face colour.
    const QImage face = button->grab().toImage();
    // value() throws when a value names no colour, so a row's back colour must be one that
    // toColor() can resolve.
    const QColor faceColour = OleColor::toColor(backColor, button->palette()).value();
    // The pixel just left of the icon's upper-left corner must still be face, so a picture drawn
    // too far left fails here.
    QCOMPARE(face.pixelColor(iconAt.x() - 1, iconAt.y()), faceColour);
    const QImage icon = button->ButtonIcon().toImage();
    // One opaque icon pixel found at its expected place on the face is enough, and both loops then
    // stop. Translucent pixels are skipped because they blend with the face and would not match.
    // An icon with no opaque pixel leaves this false and fails the test.
    bool drawn = false;
    for (int y = 0; y < icon.height() && !drawn; ++y) {
        for (int x = 0; x < icon.width() && !drawn; ++x) {
            if (icon.pixelColor(x, y).alpha() == 255)
                drawn = face.pixelColor(iconAt.x() + x, iconAt.y() + y) == icon.pixelColor(x, y);
        }
    }
    QVERIFY(drawn);
}

void TestToolbarButtons::placement_data() {
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("geometry");

    // A twip is 1/1440 inch, so 96 dpi makes 15 twips a pixel: 350 twips are 23.3 pixels and 345
    // are 23, both giving 23.
    QTest::newRow("96 dpi, CB1(0), 350 twips") << 96.0 << 0 << QRect(8, 0, 23, 23);
    QTest::newRow("96 dpi, CB1(1), 345 twips") << 96.0 << 1 << QRect(32, 0, 23, 23);
    QTest::newRow("96 dpi, CB1(6)") << 96.0 << 6 << QRect(171, 0, 23, 23);
    // At 120 dpi a pixel is 12 twips, so 350 twips are 29.2 pixels, giving 29.
    QTest::newRow("120 dpi, CB1(0)") << 120.0 << 0 << QRect(10, 0, 29, 29);
    QTest::newRow("120 dpi, CB1(3)") << 120.0 << 3 << QRect(108, 0, 29, 29);
}

void TestToolbarButtons::placement() {
    QFETCH(double, dpi);
    QFETCH(int, index);
    QFETCH(QRect, geometry);

    QWidget Picture1;
    // The scale is passed in, so the 120 dpi rows do not depend on the screen the test runs on.
    ButtonArray* CB1 = ToolbarButtons::create(&Picture1, TwipScale(dpi, dpi));
    QCOMPARE(CB1->count(), ToolbarButtons::Count);
    BriskoCoolButton* button = CB1->at(index);
    QCOMPARE(button->geometry(), geometry);
    // The icon stays 45 twips from the left at any scale.
    QCOMPARE(button->iconPositionPixels().x(), TwipScale(dpi, dpi).toPixelsX(45));
}

// Needs the source tree at run time, because the files are read from the directory the build names
// in VOCALIBRUM_SOURCE_DIR. That macro must be a string literal, as it is joined to the path after
// it.
void TestToolbarButtons::picturesAreTheFilesInResources() {
    for (int index = 0; index < ToolbarPictures::Count; ++index) {
        const QString path = QStringLiteral(VOCALIBRUM_SOURCE_DIR "/resources/icons/") +
                             QString::fromLatin1(ToolbarPictures::fileName(index));
        QFile file(path);
        // The path is the failure message, so a failing run names the picture concerned.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // The program carries the file itself.
        const QByteArray png = file.readAll();
        QVERIFY2(png == ToolbarPictures::data(index), qPrintable(path));
        // What the program shows is the file decoded, pixel for pixel, with its transparency.
        const QImage decoded = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
        // QImage counts images of different formats as unequal, so the decoded file is brought to
        // ARGB32 before this comparison.
        QVERIFY2(ToolbarPictures::image(index) == decoded, qPrintable(path));
        // A pixmap may store its pixels in another format, so the expected image takes the same
        // way through QPixmap and back.
        QVERIFY2(ToolbarPictures::load(index).toImage() == QPixmap::fromImage(decoded).toImage(),
                 qPrintable(path));
    }
    QCOMPARE(ToolbarButtons::windowIcon().size(), QSize(32, 32));
    // Count is one past the last index and must give a null pixmap.
    QVERIFY(ToolbarPictures::load(ToolbarPictures::Count).isNull());
}

void TestToolbarButtons::clickArrivesWithTheIndex() {
    QWidget window;
    window.resize(300, 60);
    window.move(40, 40);
    ButtonArray* CB1 = ToolbarButtons::create(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both spies listen to the array, not to a button, because the index is added there as the
    // first argument.
    QSignalSpy clicked(CB1, &ButtonArray::CLICKED);
    QSignalSpy left(CB1, &ButtonArray::OnMouseLeave);

    PointerDriver pointer(CB1->at(4));
    // Begins outside the button so that the next move enters it, which the later leave signal
    // depends on.
    pointer.moveTo({150, 40});
    pointer.moveTo({10, 10});
    pointer.press(Qt::LeftButton);
    pointer.release(Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 4);

    pointer.moveTo({-30, 10}); // over CB1(3)
    // The leave signal may arrive after the move has returned, so the test waits for it.
    QTRY_COMPARE(left.count(), 1);
    QCOMPARE(left.at(0).at(0).toInt(), 4);
    QVERIFY(CB1->at(3)->IsHovering());
}

void TestToolbarButtons::deletedButtonLeavesItsSlotEmpty() {
    QWidget Picture1;
    ButtonArray* CB1 = ToolbarButtons::create(&Picture1);
    // Deleted behind the array's back, so the array has to notice by itself; otherwise at(1) would
    // return a dangling pointer.
    delete CB1->at(1);
    QCOMPARE(CB1->at(1), nullptr);
    QCOMPARE(CB1->count(), ToolbarButtons::Count - 1);
    // UBound() is the highest index, not the number of elements, so a gap in the middle lowers
    // count() and leaves this at 6.
    QCOMPARE(CB1->UBound(), 6);
    // Loading the index again gives a new element under the same name.
    QCOMPARE(CB1->load(1, &Picture1)->objectName(), QStringLiteral("CB1(1)"));
    // Loading an index that is already taken returns the element there and does not make a second
    // one.
    QCOMPARE(CB1->load(2, &Picture1), CB1->at(2));
}

QTEST_MAIN(TestToolbarButtons)
#include "tst_toolbar_buttons.moc"
