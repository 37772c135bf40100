/*
 * Compares the icons that DeferredIconStyle hands out with those of a plain Fusion style, then
 * checks when the style beneath it is asked for one. The comparison covers null state, sizes,
 * modes, pixel ratio and painting, so a deferred icon cannot be told from the real one. For the
 * timing, a CountingStyle is wrapped and installed for the application, and its counter is read
 * before and after a menu bar overflows.
 */
#include "controls/deferred_icon_style.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>

#include <map>
#include <memory>

namespace {

// Fusion, counting which icons it was asked for.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    // Counts the request and passes it on, so the icon is still Fusion's own.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        ++asked[icon];
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    // Mutable because standardIcon() is const. Reading an icon that was not asked for inserts a 0,
    // so the test can compare it directly.
    mutable std::map<StandardPixmap, int> asked;
};

// The image is cleared first because a new QImage holds undefined pixels, which would make two
// equal drawings differ.
QImage painted(const QIcon& icon, const QSize& size, QIcon::Mode mode) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect(), Qt::AlignCenter, mode);
    return image;
}

} // namespace

class TestDeferredIconStyle : public QObject {
    Q_OBJECT
private slots:
    void sameIconAsTheStyle_data();
    void sameIconAsTheStyle();
    void menuBarReadsItsIconWhenItShows();
};

void TestDeferredIconStyle::sameIconAsTheStyle_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("rightToLeft");

    QTest::newRow("horizontal extension") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false;
    QTest::newRow("horizontal extension, right to left")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true;
    QTest::newRow("vertical extension") << int(QStyle::SP_ToolBarVerticalExtensionButton) << false;
    QTest::newRow("another icon, passed through") << int(QStyle::SP_ArrowUp) << false;
}

void TestDeferredIconStyle::sameIconAsTheStyle() {
    QFETCH(int, icon);
    QFETCH(bool, rightToLeft);
    const auto pixmap = QStyle::StandardPixmap(icon);
    QStyleOption option;
    option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    // Two separate Fusion instances are used, so the reference icon does not pass through the
    // style under test.
    DeferredIconStyle deferred(QStyleFactory::create(QStringLiteral("Fusion")));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon given = deferred.standardIcon(pixmap, &option);
    const QIcon expected = fusion->standardIcon(pixmap, &option);

    QCOMPARE(given.isNull(), expected.isNull());
    QCOMPARE(given.availableSizes(), expected.availableSizes());
    // The 13 by 40 size is not square, so it also checks how an icon is fitted and centred in a
    // space of another shape.
    for (const QSize size : {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(13, 40)}) {
        QCOMPARE(given.actualSize(size), expected.actualSize(size));
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
            QCOMPARE(given.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage());
            // With a pixel ratio of 2.0, a 16 by 16 request may return up to 32 by 32 pixels.
            QCOMPARE(given.pixmap(size, 2.0, mode).toImage(), expected.pixmap(size, 2.0, mode).toImage());
            QCOMPARE(painted(given, size, mode), painted(expected, size, mode));
        }
    }
    // A copy that is changed is an icon of its own.
    QIcon changed = given;
    // QIcon shares its data until a copy is written to. If the copy did not get an engine of its
    // own here, the 64 by 64 size would appear in `given` too.
    changed.addPixmap(QPixmap(QSize(64, 64)));
    QCOMPARE(given.availableSizes(), expected.availableSizes());
}

void TestDeferredIconStyle::menuBarReadsItsIconWhenItShows() {
    constexpr QStyle::StandardPixmap extensionIcon = QStyle::SP_ToolBarHorizontalExtensionButton;
    auto* counting = new CountingStyle;
    // Installed before the window exists, so the menu bar is built with this style. The
    // application takes the style over, and `counting` must stay alive beneath it for the counter
    // to be read.
    QApplication::setStyle(new DeferredIconStyle(counting));
    QMainWindow window;
    for (const char* title : {"Файл", " Read", "Помощь", "Ещё одно меню", "И ещё одно"})
        window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("Пункт"));
    window.resize(800, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Painting the wide window as well shows that drawing the bar without overflow does not ask
    // for the icon.
    window.grab();
    QCOMPARE(counting->asked[extensionIcon], 0);

    // Narrowed, the bar overflows: its extension button shows the style's own icon.
    window.resize(60, 300);
    auto* extension = window.menuBar()->findChild<QToolButton*>();
    QVERIFY(extension);
    // The bar may lay itself out some time after resize(), so the test waits for the button to
    // appear.
    QTRY_VERIFY(extension->isVisible());
    extension->grab();
    // One request covers showing and painting. The icon compared below comes from a separate
    // Fusion style and does not add to this counter.
    QCOMPARE(counting->asked[extensionIcon], 1);
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QCOMPARE(extension->icon().pixmap(16).toImage(),
             fusion->standardIcon(extensionIcon).pixmap(16).toImage());
}

QTEST_MAIN(TestDeferredIconStyle)
#include "tst_deferred_icon_style.moc"
