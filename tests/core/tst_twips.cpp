#include "core/twips.h"

#include <QTest>

class TestTwips : public QObject {
    Q_OBJECT
private slots:
    void scale_data();
    void scale();
    void rectRoundTrip();
};

void TestTwips::scale_data() {
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("perPixel");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("twips");

    QTest::newRow("96 dpi") << 96.0 << 15.0 << 640 << 9600.0;
    QTest::newRow("120 dpi") << 120.0 << 12.0 << 100 << 1200.0;
    QTest::newRow("144 dpi") << 144.0 << 10.0 << -3 << -30.0;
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
    QCOMPARE(scale.toPixelsX(twips + perPixel * 0.6), pixels + 1);
}

void TestTwips::rectRoundTrip() {
    const TwipScale scale(96.0, 120.0);
    const QRect pixels(10, 20, 800, 600);
    const QRectF twips = scale.toTwips(pixels);
    QCOMPARE(twips, QRectF(150, 240, 12000, 7200));
    QCOMPARE(scale.toPixels(twips), pixels);
}

QTEST_GUILESS_MAIN(TestTwips)
#include "tst_twips.moc"
