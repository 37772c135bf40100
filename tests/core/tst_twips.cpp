/*
 * Checks TwipScale, which converts between pixels and twips (1440 to the inch) with a separate
 * scale for each axis. The tables cover the factor for several resolutions, rounding to the nearer
 * pixel, and the clamping of stored values too large for an int.
 */
#include "core/twips.h"

#include <QTest>
#include <limits>

class TestTwips : public QObject {
    Q_OBJECT
private slots:
    void scale_data();
    void scale();
    void rectRoundTrip();
    void storedValuesNeverOverflow_data();
    void storedValuesNeverOverflow();
};

void TestTwips::scale_data() {
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("perPixel");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("twips");

    // 1440 / 96 = 15 twips per pixel, and 640 * 15 = 9600.
    QTest::newRow("96 dpi") << 96.0 << 15.0 << 640 << 9600.0;
    QTest::newRow("120 dpi") << 120.0 << 12.0 << 100 << 1200.0;
    QTest::newRow("144 dpi") << 144.0 << 10.0 << -3 << -30.0;
    // A resolution of 0 would mean a division by zero; the scale of 96 dpi is expected in its
    // place.
    QTest::newRow("no resolution reported") << 0.0 << 15.0 << 2 << 30.0;
}

void TestTwips::scale() {
    QFETCH(double, dpi);
    QFETCH(double, perPixel);
    QFETCH(int, pixels);
    QFETCH(double, twips);

    const TwipScale scale(dpi, dpi);
    QCOMPARE(scale.twipsPerPixelX(), perPixel);
    QCOMPARE(scale.twipsPerPixelY(), perPixel);
    QCOMPARE(scale.toTwipsX(pixels), twips);
    QCOMPARE(scale.toPixelsY(twips), pixels);
    // A stored value between two pixels goes to the nearer one.
    QCOMPARE(scale.toPixelsX(twips + perPixel * 0.4), pixels);
    // Rounding must also hold below zero: for -3 pixels at 10 twips, -30 + 6 = -24 is -2.4 pixels
    // and goes to -2.
    QCOMPARE(scale.toPixelsX(twips + perPixel * 0.6), pixels + 1);
}

void TestTwips::rectRoundTrip() {
    // Different resolutions for the two axes make a mix-up visible: x uses 15 twips per pixel (10
    // becomes 150), y uses 12 (20 becomes 240).
    const TwipScale scale(96.0, 120.0);
    const QRect pixels(10, 20, 800, 600);
    const QRectF twips = scale.toTwips(pixels);
    QCOMPARE(twips, QRectF(150, 240, 12000, 7200));
    QCOMPARE(scale.toPixels(twips), pixels);
}

void TestTwips::storedValuesNeverOverflow_data() {
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");

    constexpr int largest = TwipScale::LargestPixels;
    QTest::newRow("on a screen") << 9000.0 << 600;
    QTest::newRow("negative") << -4500.0 << -300;
    QTest::newRow("largest") << 15.0 * largest << largest;
    QTest::newRow("just past the largest") << 15.0 * largest + 15.0 << largest;
    // 2147483647 / 15 is about 143 million, which still fits an int, so the clamp is at
    // LargestPixels and not at the integer range.
    QTest::newRow("32-bit integer maximum") << 2147483647.0 << largest;
    QTest::newRow("past a 32-bit integer in pixels") << 15.0 * 2147483648.0 << largest;
    // Converting a double to an integer type that cannot hold it is undefined in C++, so the limit
    // has to be applied before the cast.
    QTest::newRow("past a 64-bit integer in pixels") << 1e30 << largest;
    QTest::newRow("single-precision maximum") << double(std::numeric_limits<float>::max()) << largest;
    QTest::newRow("negative past any integer") << -1e30 << -largest;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << largest;
    QTest::newRow("negative infinite") << -std::numeric_limits<double>::infinity() << -largest;
    // NaN compares false with every number and slips through a plain range check, so it needs its
    // own result.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestTwips::storedValuesNeverOverflow() {
    QFETCH(double, twips);
    QFETCH(int, pixels);

    const TwipScale scale(96.0, 96.0);
    QCOMPARE(scale.toPixelsX(twips), pixels);
    QCOMPARE(scale.toPixelsY(twips), pixels);
}

QTEST_GUILESS_MAIN(TestTwips)
#include "tst_twips.moc"
