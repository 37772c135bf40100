// The main window's stored rectangle, whatever it holds, gives a window the user can see and reach, and
// that sane rectangle is what the next close stores.
#include "mainwindow/form1.h"
#include "mainwindow/settings_store.h"
#include "mainwindow/window_geometry.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {

const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");

// Two screens side by side, the right one lower and with a panel along its top.
const QRect Left(0, 0, 1920, 1080);
// It covers x 1920 to 3199 and y 300 to 1293, so an 800 pixel wide frame fits with its left edge
// at 2400 at most.
const QRect Right(1920, 300, 1280, 994);

} // namespace

// Works on two levels: usableFrame feeds invented screens to the calculation alone, while
// storedRectangle sends text through the settings, a real window and its closing. The first can
// cover several screens, which the offscreen platform here does not offer.
class TestWindowGeometry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void usableFrame_data();
    void usableFrame();
    void storedRectangle_data();
    void storedRectangle();

private:
    std::unique_ptr<TemporaryConfig> config_;
    QString startFolder_;
};

// The rows below hold literal pixel results, so the screen they rely on is checked first. If a
// check fails here, the framework runs none of the test functions, instead of reporting many
// misleading differences.
void TestWindowGeometry::initTestCase() {
    startFolder_ = QDir::currentPath();
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // The stored cases count 15 twips to the pixel, on the offscreen platform's one 800 x 800 screen.
    QCOMPARE(screen->logicalDotsPerInchX(), 96.0);
    QCOMPARE(screen->logicalDotsPerInchY(), 96.0);
    QCOMPARE(QGuiApplication::screens().size(), 1);
    QCOMPARE(screen->availableGeometry(), QRect(0, 0, 800, 800));
}

// Runs before each data row too, so a rectangle stored by one row cannot leak into the next.
void TestWindowGeometry::init() {
    config_ = std::make_unique<TemporaryConfig>();
}

void TestWindowGeometry::cleanup() {
    QDir::setCurrent(startFolder_);
    config_.reset();
}

// The rows fix these rules: the size is brought between 320 x 240 and the size of one screen, then
// the frame is moved by the least that makes it reachable. Sideways it must fit completely;
// downwards it may hang off the screen as long as its title bar is on it.
void TestWindowGeometry::usableFrame_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("usable");

    const QList<QRect> one{Left};
    const QList<QRect> two{Left, Right};
    QTest::newRow("on the screen") << QRect(100, 50, 800, 600) << one << QRect(100, 50, 800, 600);
    QTest::newRow("at the smallest") << QRect(10, 10, 320, 240) << one << QRect(10, 10, 320, 240);
    QTest::newRow("a pixel") << QRect(10, 10, 1, 1) << one << QRect(10, 10, 320, 240);
    QTest::newRow("narrow only") << QRect(10, 10, 100, 700) << one << QRect(10, 10, 320, 700);
    QTest::newRow("larger than the screen") << QRect(0, 0, 5000, 4000) << one << QRect(0, 0, 1920, 1080);
    // The width is cut to 1920, which leaves 0 as the one fitting left edge; the height already
    // fits, so the top stays at 100.
    QTest::newRow("wider than the screen, further right")
        << QRect(300, 100, 3000, 500) << one << QRect(0, 100, 1920, 500);
    QTest::newRow("far off to the left") << QRect(-90000, 100, 800, 600) << one << QRect(0, 100, 800, 600);
    // The right edge is brought to the screen's: 1920 - 800 = 1120.
    QTest::newRow("far off to the right") << QRect(90000, 100, 800, 600) << one << QRect(1120, 100, 800, 600);
    QTest::newRow("far above") << QRect(100, -90000, 800, 600) << one << QRect(100, 0, 800, 600);
    // The title bar is off the screen here, so the frame is lifted until it fits completely: 1080
    // - 600 = 480.
    QTest::newRow("far below") << QRect(100, 90000, 800, 600) << one << QRect(100, 480, 800, 600);
    QTest::newRow("at the far limit both ways")
        << QRect(1 << 24, 1 << 24, 800, 600) << one << QRect(1120, 480, 800, 600);
    QTest::newRow("title bar just above the screen")
        << QRect(100, -10, 800, 600) << one << QRect(100, 0, 800, 600);
    // The top at 1000 is still above 1080, so the frame stays although its body reaches down to
    // 1599.
    QTest::newRow("body hanging below, title bar on the screen")
        << QRect(100, 1000, 800, 600) << one << QRect(100, 1000, 800, 600);
    QTest::newRow("partly off to the right")
        << QRect(1500, 100, 800, 600) << one << QRect(1120, 100, 800, 600);
    QTest::newRow("on the right screen") << QRect(2000, 400, 800, 600) << two << QRect(2000, 400, 800, 600);
    // The frame spans x 1500 to 2299 over the seam at 1920, and its top at 400 lies within both
    // screens, so nothing has to move.
    QTest::newRow("across both screens") << QRect(1500, 400, 800, 600) << two << QRect(1500, 400, 800, 600);
    QTest::newRow("in the right screen's panel")
        << QRect(2000, 290, 800, 600) << two << QRect(2000, 300, 800, 600);
    // The limits come from the right screen, not from the larger left one, and the cut frame fills
    // it exactly.
    QTest::newRow("larger than its screen, the right one")
        << QRect(2000, 400, 1900, 1200) << two << QRect(1920, 300, 1280, 994);
    QTest::newRow("the right screen gone") << QRect(2000, 400, 800, 600) << one << QRect(1120, 400, 800, 600);
    // 3200 - 800 = 2400 is the last left edge that fits; the top at 500 is within the screen and
    // is kept.
    QTest::newRow("beyond the right screen")
        << QRect(9000, 500, 800, 600) << two << QRect(2400, 500, 800, 600);
    QTest::newRow("nearer the left screen") << QRect(-5000, 2000, 800, 600) << two << QRect(0, 480, 800, 600);
    // With nothing to measure against, the frame comes back unchanged, even below the smallest
    // size.
    QTest::newRow("no screens at all")
        << QRect(-5000, 2000, 1, 1) << QList<QRect>() << QRect(-5000, 2000, 1, 1);
}

void TestWindowGeometry::usableFrame() {
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, usable);
    QCOMPARE(WindowGeometry::usableFrame(frame, screens), usable);
}

// The strings are stored top first while QRect takes left first: in the normal row 1500 and 3000
// become y 100 and x 200, and 6000 x 4500 becomes 400 x 300.
void TestWindowGeometry::storedRectangle_data() {
    QTest::addColumn<QStringList>("stored"); // Top, Left, Width, Height
    QTest::addColumn<QRect>("window");       // its outer rectangle in pixels after startup

    // The screen is 800 x 800 pixels, 12000 x 12000 twips.
    QTest::newRow("normal") << QStringList{"1500", "3000", "6000", "4500"} << QRect(200, 100, 400, 300);
    QTest::newRow("the whole screen") << QStringList{"0", "0", "12000", "12000"} << QRect(0, 0, 800, 800);
    // A negative size is raised to the minimum; its sign is not dropped, which would give 400 x
    // 300.
    QTest::newRow("negative sizes") << QStringList{"1500", "3000", "-6000", "-4500"}
                                    << QRect(200, 100, 320, 240);
    QTest::newRow("zero sizes") << QStringList{"1500", "3000", "0", "0"} << QRect(200, 100, 320, 240);
    QTest::newRow("tiny sizes") << QStringList{"1500", "3000", "15", "15"} << QRect(200, 100, 320, 240);
    // Both numbers still fit in single precision, whose limit is about 3.4e38, so they convert and
    // are then cut to the screen.
    QTest::newRow("huge sizes") << QStringList{"0", "0", "1e30", "3e38"} << QRect(0, 0, 800, 800);
    QTest::newRow("32-bit maximum sizes")
        << QStringList{"0", "0", "2147483647", "2147483647"} << QRect(0, 0, 800, 800);
    // The edges end at 800 - 400 = 400 and 800 - 300 = 500, so the conversion to pixels must not
    // wrap round.
    QTest::newRow("32-bit maximum edges")
        << QStringList{"2147483647", "2147483647", "6000", "4500"} << QRect(400, 500, 400, 300);
    QTest::newRow("32-bit minimum edges")
        << QStringList{"-2147483648", "-2147483648", "6000", "4500"} << QRect(0, 0, 400, 300);
    QTest::newRow("huge negative edges")
        << QStringList{"-1e30", "-1e30", "6000", "4500"} << QRect(0, 0, 400, 300);
    QTest::newRow("off to the left") << QStringList{"1500", "-150000", "6000", "4500"}
                                     << QRect(0, 100, 400, 300);
    QTest::newRow("off to the right")
        << QStringList{"1500", "150000", "6000", "4500"} << QRect(400, 100, 400, 300);
    QTest::newRow("off the top") << QStringList{"-150000", "3000", "6000", "4500"} << QRect(200, 0, 400, 300);
    QTest::newRow("off the bottom") << QStringList{"150000", "3000", "6000", "4500"}
                                    << QRect(200, 500, 400, 300);
    // A size beyond single precision does not convert: the window keeps its design width, 8100 twips.
    QTest::newRow("width past single precision")
        << QStringList{"1500", "3000", "1e39", "4500"} << QRect(200, 100, 540, 300);
}

void TestWindowGeometry::storedRectangle() {
    QFETCH(QStringList, stored);
    QFETCH(QRect, window);

    // The same order as the stored column and the twips list below, because one index runs through
    // all three.
    const QStringList keys{"Top", "Left", "Width", "Height"};
    for (int i = 0; i < keys.size(); ++i)
        SaveSetting(App, Section, keys[i], stored[i]);
    ProgramFolder folder;
    // Declared outside the block so that it outlives the form, which is gone before the settings
    // are read back.
    QRect closedAt;
    {
        StartedForm form(folder.path());
        QVERIFY(form.load());
        // Compared before the window is shown, while the window system has not yet added a frame
        // around it.
        QCOMPARE(form->frameGeometry(), window);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.form.get()));
        // Shown, the window may have gained a frame; it stays usable.
        closedAt = form->frameGeometry();
        // The top left corner alone is compared, as a frame may enlarge the window. The next check
        // wants usableFrame to return the rectangle unchanged, meaning it needs no further
        // correction.
        QCOMPARE(closedAt.topLeft(), window.topLeft());
        QCOMPARE(
            WindowGeometry::usableFrame(closedAt, {QGuiApplication::primaryScreen()->availableGeometry()}),
            closedAt);
        form->close();
    }
    // The next start finds the sane rectangle.
    const QList<int> twips{closedAt.y() * 15, closedAt.x() * 15, closedAt.width() * 15,
                           closedAt.height() * 15};
    // Whole pixels times 15 give whole twips, so the texts can be compared exactly: a left edge of
    // 200 must be stored as "3000".
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(GetSetting(App, Section, keys[i]), QString::number(twips[i]));
}

QTEST_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
